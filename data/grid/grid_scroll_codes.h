#pragma once
// Scroll-bar codes and the mapping between the first scrolling cell and a
// scroll bar's 0..127 position. Plain functions, usable without a window.
#include <cstdint>

enum ScrollCode : int32_t {
  scLineUp = 0,
  scLineDown = 1,
  scPageUp = 2,
  scPageDown = 3,
  scThumbPosition = 4,
  scThumbTrack = 5,
  scTop = 6,
  scBottom = 7,
  scEndScroll = 8,
};

// The range every scroll bar over cells uses.
inline constexpr int32_t ScrollBarMax = 127;

// What one axis knows when a scroll code arrives.
struct ScrollAxisState {
  int32_t Current = 0;          // first scrolling cell shown now
  int32_t Minimum = 0;          // FixedCols or FixedRows
  int32_t Maximum = 0;          // the greatest useful first scrolling cell
  int32_t LastFullVisible = 0;  // last fully visible cell now
  int32_t PageBackTopLeft = 0;  // the smallest first cell that still shows Current fully
  bool ThumbTracking = false;
};

// The new first scrolling cell for a code and thumb position, clamped to
// Minimum .. Maximum. Unknown codes leave it unchanged.
int32_t ScrollTarget(const ScrollAxisState& s, int32_t code, int32_t pos);

// The bar position (0..127, rounded) of a first scrolling cell; 0 when
// nothing needs scrolling (Maximum not above Minimum).
int32_t ScrollBarPosition(int32_t first, int32_t minimum, int32_t maximum);

// The new pixel offset of a single-column grid: columnWidth is the column's
// width, space the room right of the title columns, step the width of "0".
int32_t PixelScrollTarget(int32_t offset, int32_t code, int32_t pos, int32_t columnWidth, int32_t space,
                          int32_t step, bool thumbTracking);
