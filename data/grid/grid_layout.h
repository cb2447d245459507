#pragma once
// The grid's geometry, computed on demand from the sizes and never stored:
// where title and scrolling cells lie along each axis, which cell a pixel
// falls in, the screen rectangle of a block, the greatest useful top-left
// cell and the border under the mouse for sizing. Plain values and
// functions, usable without a window.
#include "data/grid/grid_types.h"

#include <functional>

struct AxisLayout {
  int32_t EffectiveLineWidth = 0;   // line width when the axis draws lines, else 0
  int32_t FixedBoundary = 0;        // pixel end of the title cells
  int32_t GridBoundary = 0;         // pixel end of the last cell drawn (at most GridExtent)
  int32_t GridExtent = 0;           // client width or height
  int32_t LastFullVisibleCell = 0;  // last scrolling cell shown whole
  int32_t FullVisBoundary = 0;      // pixel end of that cell
  int32_t FixedCellCount = 0;
  int32_t FirstGridCell = 0;  // LeftCol or TopRow
  int32_t GridCellCount = 0;  // ColCount or RowCount
  std::function<int32_t(int32_t)> GetExtent;
  int32_t Extent(int32_t i) const { return GetExtent(i); }
};

struct GridLayout {
  AxisLayout Horz;
  AxisLayout Vert;
};

// The fixed part of an axis (line width, title cells, first scrolling cell).
void ComputeFixedLayout(AxisLayout& a, int32_t effectiveLineWidth, int32_t fixedCount,
                        int32_t firstCell, int32_t cellCount, std::function<int32_t(int32_t)> extent);
// The scrolling part for a client extent (width or height).
void ComputeScrollingLayout(AxisLayout& a, int32_t gridExtent);

// The cell under a pixel along an axis, or -1.
int32_t LocateCell(const AxisLayout& a, int32_t pos);
// The smallest first scrolling cell that still shows cell fully.
int32_t LastTopLeftFor(const AxisLayout& a, int32_t cell);
// The position of a cell's leading edge; 0 for cell 0, for a scrolling cell
// scrolled out of view and for a cell starting beyond the grid extent.
int32_t CellLinePos(const AxisLayout& a, int32_t cell);

// The client rectangle of a block, with or without its trailing grid line;
// all zero when no part of it is visible.
GridRect BlockToScreen(const GridLayout& l, const CellSpan& block, bool withLine);

// The border found under the mouse for sizing.
struct SizingHit {
  MouseState State = msNormal;
  int32_t Index = -1;   // column or row whose end border was hit
  int32_t LinePos = 0;  // pixel position of the border line
  int32_t Offset = 0;   // line position minus mouse position
};
SizingHit SizingHitTest(const GridLayout& l, TGridOptions options, int32_t x, int32_t y);
