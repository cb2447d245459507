#pragma once
// What the layout control's mouse decides, worked out on the model alone so
// it can be tested without a window: which cell lies under a point, which
// cursor a hovering pointer gets, which action a press starts, how far a
// block selection reaches and which cells it marks, and which way a
// selection that left the window scrolls it. The widget (cbetab_mouse.cpp)
// applies the answers and draws.
//
// Points are client coordinates (table coordinates plus the origin) unless
// a function says otherwise.
#include "tables/layout/layout_model.h"

#include <cstdint>
#include <vector>

namespace layoutmouse {

// A table coordinate on the screen under the control's zoom: with zoom 100
// v + origin; otherwise zoomOrigin + (v - zoomOrigin) x zoom / 100 plus
// origin x zoom / 100, each product truncated towards zero.
std::int32_t zoomedX(const TCBETABModel& m, std::int32_t v);
std::int32_t zoomedY(const TCBETABModel& m, std::int32_t v);
// A cell's rectangle on the screen: with `zoomed` through the zoom mapping
// above, else simply shifted by the origin.
LayoutRect clientRect(const TCBETABModel& m, const LayoutRect& r, bool zoomed);

// The slot of the first cell (lines from the top, each line's cells left to
// right) whose screen rectangle strictly contains (x, y); -1 when none or
// when there is no layout. A point on a border line lies in no cell.
std::int32_t cellAt(const TCBETABModel& m, int x, int y, bool zoomed);

// The cursor a pointer hovering at (x, y) in edit mode gets.
enum class CursorZone {
  Default,
  Hand,        // over the table while the move tool is chosen
  RightEdge,   // within a pixel of the active cell's right edge (hitState 2)
  BottomEdge,  // within a pixel of its bottom edge (hitState 3)
};
struct Hover {
  CursorZone zone = CursorZone::Default;
  int hitState = 0;
  // Where the pointer is put: onto the edge it is within a pixel of.
  int snapX = 0, snapY = 0;
};
// Nothing in display mode (the cursor is left alone there; zone Default).
Hover hoverAt(const TCBETABModel& m, int x, int y);

// The action a press at (x, y) starts, by mode and what lies there.
enum class PressAction {
  None,                  // display mode: outside every item box
  ItemClick,             // display mode: on item box `box`
  MoveTable,             // tool 7
  InsertVerticalLine,    // tool 5 (cell -1: the press found no cell)
  InsertHorizontalLine,  // tool 6
  EditTextBox,           // on text box `box`
  EditItemBox,           // on item box `box` (edit mode)
  SelectBlock,           // on cell `cell`, or -1: the active cell closes
  DragRightEdge,         // hitState 2
  DragBottomEdge,        // hitState 3
};
struct Press {
  PressAction action = PressAction::None;
  int box = -1;
  std::int32_t cell = noSlot;
};
Press pressAt(const TCBETABModel& m, int x, int y);

// The first box of a list whose screen rectangle (shifted by the origin)
// holds the point, left and top inclusive; -1 when none.
int boxAt(const TCBETABModel& m, const std::vector<std::unique_ptr<bx>>& boxes, int x, int y);

// The auto-scroll bits for a pointer at (x, y) during a block selection,
// client area 0..width x 0..height: 1 at or beyond the right edge, else 4 at
// or left of the left edge; plus 2 at or below the bottom, else plus 8 at or
// above the top.
int autoScrollBits(int x, int y, int width, int height);

// The two corners (table coordinates) of the block a selection anchored at
// `anchor` (the cell it started on) reaches with the pointer at table point
// `to`: from just inside the anchor's top-left corner to the pointer; above
// the anchor the block keeps the anchor's whole height, and above and left
// of it the block runs from the pointer to just inside the anchor's
// bottom-right corner.
struct Block {
  LayoutPoint from, to;
};
Block blockFor(const LayoutRect& anchor, LayoutPoint to);

// Marks the cells meeting the rectangle between the corners (table
// coordinates; zoom applied to the corners and the cells when not 100) as
// selected and unmarks the others, as a block selection does. The active
// cell joins only when the block reaches another cell or beyond its bottom
// or right, so a block inside it selects nothing. Nothing without an active
// cell. Returns the slots whose mark changed (to be redrawn).
std::vector<std::int32_t> searchBlock(TCBETABModel& m, int x0, int y0, int x1, int y1);

// The selected cells, lines from the top and each line's cells left to
// right.
std::vector<std::int32_t> selectedCells(const TCBETABModel& m);

}  // namespace layoutmouse
