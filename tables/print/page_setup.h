#pragma once
// The process-wide page set-up of report tables: orientation, print zoom,
// paper, margins (centimetres), centring and the custom paper size. It starts
// from fixed defaults, is replaced by the set-up stored with a loaded layout
// and is changed by the page set-up form.
#include <array>
#include <cstdint>

// Windows paper codes with a meaning of their own here.
inline constexpr std::int32_t paperWideFanfold = 39;  // US standard fanfold, 37.78 x 27.94 cm
inline constexpr std::int32_t paperCustom = 256;      // the custom size

struct PageSetup {
  std::int32_t orientation = 0;  // 0 portrait (纵向打印), 1 landscape (转向打印)
  double zoom = 100.0;           // print zoom in percent
  std::int32_t paperCode = paperWideFanfold;
  // Top, bottom, left, right margin and two further distances (centimetres).
  std::array<float, 6> margins{1.0f, 1.0f, 0.75f, 0.75f, 0.5f, 0.5f};
  std::int32_t centring = 2;  // 0 none, 1 vertical, 2 horizontal, 3 both
  std::int32_t spare1 = 0;
  std::int32_t spare2 = 0;
  float customWidth = 34.0f;  // centimetres
  float customHeight = 28.0f;
  std::int32_t autoPackColumns = 0;  // 1: compress the data columns for printing
  bool operator==(const PageSetup&) const = default;
};

extern PageSetup pageSetup;

// Every field of pageSetup back to its default.
void resetPageSetup();
