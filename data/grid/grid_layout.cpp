/*
 * Lays out one axis at a time. ComputeFixedLayout must run first: it stores the extent callback
 * and sums the title cells into FixedBoundary. ComputeScrollingLayout then walks from
 * FirstGridCell to find the last whole cell. LocateCell, LastTopLeftFor, CellLinePos,
 * BlockToScreen and SizingHitTest only read the filled AxisLayout, asking GetExtent for each
 * cell's size. Every cell occupies its extent plus one effective line width.
 */
#include "data/grid/grid_layout.h"

#include <algorithm>

void ComputeFixedLayout(AxisLayout& a, int32_t effectiveLineWidth, int32_t fixedCount,
                        int32_t firstCell, int32_t cellCount, std::function<int32_t(int32_t)> extent) {
  a.EffectiveLineWidth = effectiveLineWidth;
  a.GetExtent = std::move(extent);
  a.FixedCellCount = fixedCount;
  a.FirstGridCell = firstCell;
  a.GridCellCount = cellCount;
  int32_t boundary = 0;
  // Example: two title cells of 20 with a line width of 1 give a FixedBoundary of 42.
  for (int32_t i = 0; i < fixedCount; ++i) boundary += a.Extent(i) + effectiveLineWidth;
  a.FixedBoundary = boundary;
}

void ComputeScrollingLayout(AxisLayout& a, int32_t gridExtent) {
  a.GridExtent = gridExtent;
  a.GridBoundary = a.FixedBoundary;
  a.FullVisBoundary = a.FixedBoundary;
  // If no scrolling cell fits, LastFullVisibleCell still names FirstGridCell.
  a.LastFullVisibleCell = a.FirstGridCell;
  const int32_t w = a.EffectiveLineWidth;
  for (int32_t i = a.FirstGridCell; i < a.GridCellCount; ++i) {
    a.GridBoundary += a.Extent(i) + w;
    // A cell counts as whole if only its trailing line hangs past the edge (hence + w). Example:
    // extent 100, w 1, no title cells, cells of 30: the boundaries run 31, 62, 93, then 124 > 101.
    // The third cell is the last whole one, and GridBoundary becomes 100.
    if (a.GridBoundary > gridExtent + w) {
      a.GridBoundary = gridExtent;
      break;
    }
    a.LastFullVisibleCell = i;
    a.FullVisBoundary = a.GridBoundary;
  }
}

int32_t LocateCell(const AxisLayout& a, int32_t pos) {
  int32_t start, first, stop;
  // Pixels before FixedBoundary search the title cells from 0; all others search from
  // FirstGridCell, so a scrolled-out cell is never returned.
  if (pos < a.FixedBoundary) {
    start = 0;
    first = 0;
    stop = a.FixedCellCount;
  } else {
    start = a.FixedBoundary;
    first = a.FirstGridCell;
    stop = a.GridCellCount;
  }
  for (int32_t i = first; i < stop; ++i) {
    start += a.Extent(i) + a.EffectiveLineWidth;
    // A pixel on a cell's trailing line belongs to that cell.
    if (start > pos) return i;
  }
  return -1;
}

int32_t LastTopLeftFor(const AxisLayout& a, int32_t cell) {
  int32_t result = cell;
  // Walks back from cell, spending the client extent plus one hanging line on each cell, and stops
  // once the rest cannot cover the title cells. Example: GridExtent 100, w 1, FixedBoundary 21,
  // cells 30 wide: the budget goes 101, 70, 39, then 8 < 21, so the result is cell - 1.
  int32_t budget = a.GridExtent + a.EffectiveLineWidth;
  for (int32_t i = cell; i >= a.FixedCellCount; --i) {
    budget -= a.Extent(i) + a.EffectiveLineWidth;
    if (budget < a.FixedBoundary) break;
    result = i;
  }
  return result;
}

int32_t CellLinePos(const AxisLayout& a, int32_t cell) {
  if (cell == 0) return 0;
  int32_t pos, i;
  if (cell < a.FixedCellCount) {
    pos = 0;
    i = 0;
  } else {
    // A scrolling cell scrolled off the front gives 0.
    if (cell < a.FirstGridCell) return 0;
    pos = a.FixedBoundary;
    i = a.FirstGridCell;
  }
  for (; i < cell; ++i) {
    pos += a.Extent(i) + a.EffectiveLineWidth;
    // An edge beyond GridExtent also gives 0, so 0 stands for both cell 0 and a cell not on
    // screen.
    if (pos > a.GridExtent) return 0;
  }
  return pos;
}

namespace {

// One axis of BlockToScreen; false when the block is not visible on it.
bool AxisToScreen(const AxisLayout& a, int32_t first, int32_t last, bool withLine, int32_t& start,
                  int32_t& end) {
  // A block starting in the scrolled-out cells is cut to start at FirstGridCell, or is dropped if
  // it also ends there.
  if (first >= a.FixedCellCount && first < a.FirstGridCell) {
    if (last < a.FirstGridCell) return false;
    first = a.FirstGridCell;
  }
  // A block running past the last whole cell is cut to the next, partly shown cell if that cell's
  // edge lies on screen, else to the last whole cell.
  if (last > a.LastFullVisibleCell) {
    last = a.LastFullVisibleCell;
    if (last < a.GridCellCount - 1) {
      ++last;
      if (CellLinePos(a, last) == 0) --last;
    }
  }
  start = CellLinePos(a, first);
  const int32_t lastPos = CellLinePos(a, last);
  // When the last cell's edge is off screen (0), the end falls back to the first cell's extent;
  // either way the end is then cut to the client extent.
  end = lastPos == 0 ? start + a.Extent(first) : lastPos + a.Extent(last);
  end = std::min(end, a.GridExtent);
  if (withLine) end += a.EffectiveLineWidth;
  return true;
}

}  // namespace

GridRect BlockToScreen(const GridLayout& l, const CellSpan& block, bool withLine) {
  GridRect r;
  if (block.Left > block.Right || block.Top > block.Bottom) return r;
  // A block starting more than one cell past the last whole cell is off screen and gets the
  // all-zero rectangle.
  if (block.Left > l.Horz.LastFullVisibleCell + 1 || block.Top > l.Vert.LastFullVisibleCell + 1) return r;
  GridRect out;
  if (!AxisToScreen(l.Horz, block.Left, block.Right, withLine, out.Left, out.Right)) return r;
  if (!AxisToScreen(l.Vert, block.Top, block.Bottom, withLine, out.Top, out.Bottom)) return r;
  return out;
}

namespace {

bool AxisSizingHit(const AxisLayout& a, int32_t pos, SizingHit& hit) {
  const int32_t w = a.EffectiveLineWidth;
  int32_t range = w, back = 0;
  // Thin lines get a 7-pixel grab zone. With w 1, back is 3, so positions from line - 3 to line +
  // 4 count as hits.
  if (w < 7) {
    range = 7;
    back = (7 - w) / 2;
  }
  int32_t line = a.FixedBoundary;
  for (int32_t i = a.FirstGridCell; i < a.GridCellCount; ++i) {
    // Here line is the cell's end before its grid line; the line width is added only after the
    // test.
    line += a.Extent(i);
    if (line > a.GridBoundary) break;
    if (pos >= line - back && pos <= line - back + range) {
      hit.Index = i;
      hit.LinePos = line;
      hit.Offset = line - pos;
      return true;
    }
    line += w;
  }
  // The client edge also counts as a border when the grid fills the extent and a partly shown cell
  // follows the last whole one; that cell is the one sized.
  if (a.GridBoundary == a.GridExtent && pos >= a.GridExtent - back && pos <= a.GridExtent &&
      a.LastFullVisibleCell + 1 < a.GridCellCount) {
    hit.Index = a.LastFullVisibleCell + 1;
    hit.LinePos = a.GridExtent;
    hit.Offset = a.GridExtent - pos;
    return true;
  }
  return false;
}

}  // namespace

SizingHit SizingHitTest(const GridLayout& l, TGridOptions options, int32_t x, int32_t y) {
  SizingHit hit;
  if (!(options & (goColSizing | goRowSizing))) return hit;
  // Column borders are only sought in the title rows, and row borders only in the title columns.
  // Past the title columns with column sizing on, rows are not tested even when no column border
  // is found.
  if (x > l.Horz.FixedBoundary && (options & goColSizing)) {
    if (y < l.Vert.FixedBoundary && AxisSizingHit(l.Horz, x, hit)) hit.State = msColSizing;
  } else if (y > l.Vert.FixedBoundary && (options & goRowSizing)) {
    if (x < l.Horz.FixedBoundary && AxisSizingHit(l.Vert, y, hit)) hit.State = msRowSizing;
  }
  // A miss returns the default value.
  if (hit.State == msNormal) hit = SizingHit{};
  return hit;
}
