#pragma once
// The record grid's row window: which stretch of the shown records is on the
// screen and where the current record sits in it. Plain arithmetic over four
// numbers, kept apart from the widget so that every move can be checked
// without a window or a file.
//
// recordPos counts from 1 in the shown order; windowRow counts from 0 inside
// the visible window; grid row r (from 1) shows the record at position
// recordPos - windowRow + r - 1.
#include <cstdint>

struct RowWindow {
  int32_t recordPos = 1;
  int32_t recordCount = 0;
  int32_t windowRow = 0;
  int32_t visibleRows = 1;

  // 0-based position in the shown order of the record on grid row r (r >= 1).
  int32_t indexOfRow(int32_t gridRow) const { return recordPos - windowRow + gridRow - 2; }
  // Position (from 1) of the first record in the window.
  int32_t topPosition() const { return recordPos - windowRow; }
};

// Rows of records that fit a client area below the title row; never below 1,
// so that a window not yet laid out still has a current row.
int32_t visibleRowsFor(int32_t clientHeight, int32_t titleHeight, int32_t rowHeight, int32_t lineWidth);

// The grid's RowCount for the window: the title row and the record rows
// shown, at least one (empty) record row.
int32_t rowCountFor(const RowWindow& w, bool bound);

// A planned move of the current record.
struct MovePlan {
  int32_t distance = 0;    // records to move (0: nothing moves)
  bool nextColumn = false; // kernel mode: Down on the unit's last row went back to
                           // the first row and the cursor moves one column right
};

// The first steps of MoveBy: how far the current record really moves.
// Forward moves stop at the last record; in kernel mode a move of one on the
// last row wraps to the unit's first row. Backward moves stop at the first.
MovePlan planMove(const RowWindow& w, int32_t distance, bool kernelMode);

// Applies a planned distance: recordPos moves by it, windowRow follows and is
// held inside the window. Returns how many rows the window's top moved (0
// when the window stayed).
int32_t applyMove(RowWindow& w, int32_t distance);

// Places the window after the file changed; recordPos must already be the
// position the file was brought to (see clampPosition). The current record
// keeps its screen row where it can, the window stays full at the end, and a
// window bigger than the file shows it from its first record.
void adjustWindow(RowWindow& w);

// recordPos held to 1..recordCount (1 for an empty file). True when it had to
// come down to the last record, which the caller then goes to directly.
bool clampPosition(RowWindow& w);

// The window at the last record.
void windowAtBottom(RowWindow& w);

// The vertical bar's range for the window.
struct RowBar {
  int32_t minimum = 1;
  int32_t maximum = 1;
  int32_t page = 1;
  int32_t position = 1;
  friend bool operator==(const RowBar&, const RowBar&) = default;
};
RowBar rowBarFor(const RowWindow& w);

// What an action on the vertical bar asks of the grid.
struct BarMove {
  enum Kind { None, First, Last, By } kind = None;
  int32_t distance = 0;
  friend bool operator==(const BarMove&, const BarMove&) = default;
};
enum class RowBarAction { LineUp, LineDown, PageUp, PageDown, Thumb, Top, Bottom, Tracking };
BarMove barMoveFor(const RowWindow& w, RowBarAction action, int32_t thumbPos);
