/*
 * Finds the data area of a layout being edited, and its page bands, from cell geometry alone.
 * locateDataArea collects the cells by walking each line's top chain, takes their bounding box,
 * and uses uncrossed to find on each axis the lines no cell crosses. The top and left of the
 * corner are chosen among the interior ones through a chain of fallbacks. bands then cuts the
 * columns right of the corner and the rows below it at the lines their own cells leave uncrossed.
 */
#include "tables/layout/layout_data_area.h"

#include "platform/text/gb2312.h"
#include "tables/layout/label_marker.h"
#include "tables/layout/layout_model.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// The lines through the edges of some cells that none of the cells crosses:
// for each cell (from, to), the edges from and to are candidates, and every
// candidate strictly between from and to is crossed.
std::vector<std::int32_t> uncrossed(const std::vector<LayoutSpan>& cells) {
  std::vector<std::int32_t> at;
  for (const LayoutSpan& c : cells) {
    at.push_back(c.from);
    at.push_back(c.to);
  }
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  // This is a difference array over the sorted candidates: each cell adds one just after its from
  // and removes one at its to. Example: cells (0,10), (10,20) and (0,20) give candidates 0, 10 and
  // 20; only (0,20) covers 10, so the result is 0 and 20.
  std::vector<int> crossings(at.size() + 1, 0);
  auto index = [&](std::int32_t v) { return std::lower_bound(at.begin(), at.end(), v) - at.begin(); };
  for (const LayoutSpan& c : cells) {
    const auto a = index(c.from) + 1, b = index(c.to);  // candidates a .. b - 1 lie inside
    if (a < b) {
      ++crossings[static_cast<std::size_t>(a)];
      --crossings[static_cast<std::size_t>(b)];
    }
  }
  std::vector<std::int32_t> out;
  int inside = 0;
  for (std::size_t i = 0; i < at.size(); ++i) {
    inside += crossings[i];
    if (inside == 0) out.push_back(at[i]);
  }
  return out;
}

bool contains(const std::vector<std::int32_t>& sorted, std::int32_t v) {
  return std::binary_search(sorted.begin(), sorted.end(), v);
}

// Consecutive uncrossed lines as bands; one band over the whole range when
// there are no cells to cut by.
std::vector<LayoutSpan> bands(const std::vector<LayoutSpan>& cells, std::int32_t from, std::int32_t to) {
  std::vector<LayoutSpan> out;
  const std::vector<std::int32_t> cuts = uncrossed(cells);
  for (std::size_t i = 1; i < cuts.size(); ++i) out.push_back({cuts[i - 1], cuts[i]});
  // Fewer than two cuts give no band, so the fallback band spans from to max(from, to) and is
  // never inverted.
  if (out.empty()) out.push_back({from, std::max(from, to)});
  return out;
}

}  // namespace

LayoutDataArea locateDataArea(const TCBETABModel& m) {
  LayoutDataArea a;
  std::vector<const bx*> cells;
  const int guard = m.pool().slotCount();
  int lines = 0;
  // The walk stops after slotCount lines, so a line list that loops back still ends.
  for (const hx* l = m.firstLine; l && lines <= guard; l = l->next, ++lines)
    m.walkTopChain(l->firstBelow, [&](std::int32_t s) {
      if (const bx* c = m.pool().at(s)) cells.push_back(c);
    });
  if (cells.empty()) return a;

  // These sentinels are always replaced, since cells is not empty here.
  a.tableLeft = a.tableTop = std::numeric_limits<std::int32_t>::max();
  a.tableRight = a.tableBottom = std::numeric_limits<std::int32_t>::min();
  std::vector<LayoutSpan> xs, ys;
  for (const bx* c : cells) {
    a.tableLeft = std::min(a.tableLeft, c->left);
    a.tableTop = std::min(a.tableTop, c->top);
    a.tableRight = std::max(a.tableRight, c->right);
    a.tableBottom = std::max(a.tableBottom, c->bottom);
    xs.push_back({c->left, c->right});
    ys.push_back({c->top, c->bottom});
  }
  const std::vector<std::int32_t> freeX = uncrossed(xs), freeY = uncrossed(ys);
  // The strict bounds drop the table's own border lines, leaving only interior splits.
  auto inner = [](const std::vector<std::int32_t>& v, std::int32_t lo, std::int32_t hi) {
    std::vector<std::int32_t> out;
    for (std::int32_t x : v)
      if (lo < x && x < hi) out.push_back(x);
    return out;
  };
  const std::vector<std::int32_t> splitX = inner(freeX, a.tableLeft, a.tableRight);
  const std::vector<std::int32_t> splitY = inner(freeY, a.tableTop, a.tableBottom);

  // The label row's marker, the first in file order.
  const std::int32_t markerSlot = findLabelMarker(m);
  const bx* marker = markerSlot == noSlot ? nullptr : m.pool().at(markerSlot);
  std::optional<std::int32_t> top;
  if (marker && contains(splitY, marker->bottom)) top = marker->bottom;
  if (!top) {
    bx topLeft, label;
    if (m.firstLine && m.readVMMCell(m.firstLine->firstBelow, topLeft) && topLeft.bottomLine &&
        m.readVMMCell(topLeft.bottomLine->firstBelow, label) && label.bottomLine &&
        contains(splitY, label.bottomLine->y))
      top = label.bottomLine->y;
  }
  // splitY is sorted ascending, so back() is the largest interior y.
  if (!top && !splitY.empty()) top = splitY.back();
  a.top = top.value_or(a.tableBottom);

  std::optional<std::int32_t> left;
  for (const bx* c : cells)
    if (c->bottom == a.top && text::trim(c->text) == "1" && contains(splitX, c->left)) {
      left = c->left;
      break;
    }
  if (!left && !splitX.empty()) left = splitX.front();
  a.left = left.value_or(a.tableRight);

  std::vector<LayoutSpan> dataX, belowY;
  for (const bx* c : cells) {
    // Cells starting above top are skipped. Stub cells below top still shape the rows, while only
    // cells at or right of left shape the columns.
    if (c->top < a.top) continue;
    belowY.push_back({c->top, c->bottom});
    if (c->left >= a.left) dataX.push_back({c->left, c->right});
  }
  a.columns = bands(dataX, a.left, a.tableRight);
  a.rows = bands(belowY, a.top, a.tableBottom);
  return a;
}
