#pragma once
// Where the data area of a layout being edited lies, found from the shape of
// its cells, and the bands it can be cut into for printing. The editing
// operations can split, merge and add cells anywhere (a stub cell split in
// two, the stub head split at the unit row, a data cell merged into the label
// above it), so nothing here walks a fixed number of cells along a chain.
//
// The data area's top-left corner (left, top):
// - top is the bottom of the label-row cell "甲" when no cell crosses that
//   height; else the bottom line of the cell under the top-left cell, when no
//   cell crosses it; else the lowest height no cell crosses; else the table's
//   bottom (no data rows);
// - left is the left of the label-row cell "1" (standing on top) when no cell
//   crosses it; else the leftmost vertical line no cell crosses; else the
//   table's right (no data columns).
// The stub head, the 甲 and 序号 columns and the head rows lie outside it.
//
// Columns are cut at the vertical lines that no data-area cell crosses;
// rows at the horizontal lines that no cell below `top` (stub or data)
// crosses. So a page band never cuts a data cell or a stub cell, and every
// cell of the layout is on a page.
#include <cstdint>
#include <vector>

class TCBETABModel;

struct LayoutSpan {
  std::int32_t from = 0, to = 0;
  bool operator==(const LayoutSpan&) const = default;
};

struct LayoutDataArea {
  std::int32_t left = 0, top = 0;
  std::int32_t tableLeft = 0, tableTop = 0, tableRight = 0, tableBottom = 0;
  std::vector<LayoutSpan> columns;  // left to right, from `left` to the table's right
  std::vector<LayoutSpan> rows;     // top to bottom, from `top` to the table's bottom
};

// The data area of the layout; all zero for a layout without cells.
LayoutDataArea locateDataArea(const TCBETABModel& layout);
