#pragma once
// Small shared types of the grid base: cell coordinates, cell blocks, the
// drawing state handed to DrawCell, the mouse modes, the option set and the
// grid's exception class.
#include <cstdint>
#include <stdexcept>
#include <string>

struct CellCoord {
  int32_t X = 0;  // column
  int32_t Y = 0;  // row
  friend bool operator==(const CellCoord&, const CellCoord&) = default;
};

// A block of cells, inclusive on all sides.
struct CellSpan {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  friend bool operator==(const CellSpan&, const CellSpan&) = default;
};

// The normalised block spanned by two cells.
inline CellSpan BlockOf(CellCoord a, CellCoord b) {
  return {a.X < b.X ? a.X : b.X, a.Y < b.Y ? a.Y : b.Y, a.X < b.X ? b.X : a.X, a.Y < b.Y ? b.Y : a.Y};
}

inline bool CellInBlock(CellCoord c, const CellSpan& s) {
  return c.X >= s.Left && c.X <= s.Right && c.Y >= s.Top && c.Y <= s.Bottom;
}

// The state handed to DrawCell (a set of these bits).
using DrawState = uint8_t;
inline constexpr DrawState dsSelected = 1 << 0;  // the cell lies in the selection
inline constexpr DrawState dsFocused = 1 << 1;   // the current cell of the active grid
inline constexpr DrawState dsFixed = 1 << 2;     // a title cell

enum MouseState : uint8_t {
  msNormal = 0,
  msSelecting = 1,
  msRowSizing = 2,
  msColSizing = 3,
  msRowMoving = 4,
  msColMoving = 5,
};

// The grid's options, a set of bits held in 16 bits.
using TGridOption = uint16_t;
using TGridOptions = uint16_t;
inline constexpr TGridOption goFixedVertLine = 1 << 0;
inline constexpr TGridOption goFixedHorzLine = 1 << 1;
inline constexpr TGridOption goVertLine = 1 << 2;
inline constexpr TGridOption goHorzLine = 1 << 3;
inline constexpr TGridOption goRangeSelect = 1 << 4;
inline constexpr TGridOption goDrawFocusSelected = 1 << 5;
inline constexpr TGridOption goRowSizing = 1 << 6;
inline constexpr TGridOption goColSizing = 1 << 7;
inline constexpr TGridOption goRowMoving = 1 << 8;
inline constexpr TGridOption goColMoving = 1 << 9;
inline constexpr TGridOption goEditing = 1 << 10;
inline constexpr TGridOption goTabs = 1 << 11;
inline constexpr TGridOption goRowSelect = 1 << 12;
inline constexpr TGridOption goAlwaysShowEditor = 1 << 13;
inline constexpr TGridOption goThumbTracking = 1 << 14;
inline constexpr TGridOptions DefaultGridOptions = 0x1F;

// Misuse of the grid (bad indexes, bad fixed counts, impossible sizes).
class EInvalidGridOperation : public std::runtime_error {
 public:
  explicit EInvalidGridOperation(const std::string& message) : std::runtime_error(message) {}
};

// The grid's failure texts.
inline constexpr const char* SGridIndexOutOfRange = "Grid index out of range";
inline constexpr const char* STooManyDeleted = "Too many rows or columns deleted";
inline constexpr const char* SGridTooLarge = "Grid too large for operation";
inline constexpr const char* SFixedColTooBig = "Fixed column count must be less than column count";
inline constexpr const char* SFixedRowTooBig = "Fixed row count must be less than row count";

// A rectangle in client pixels with an exclusive right and bottom edge.
struct GridRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const GridRect&, const GridRect&) = default;
};
