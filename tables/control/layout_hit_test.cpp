/*
 * Maps mouse positions on the layout to cells, boxes, hover zones and press actions, and marks the
 * cells that a dragged block meets. Cells are found by walking each line's chain of cells below
 * it. Positions are moved by the scroll origin and, when asked, scaled about the zoom origin.
 * hoverAt returns a hitState and snap point, while pressAt picks an edge drag from the model's own
 * hitState, which it does not set itself.
 */
#include "tables/control/layout_hit_test.h"

#include "tables/layout/layout_zoom.h"

#include <cmath>

namespace layoutmouse {
namespace {

using layoutzoom::clampInt;

// zoomOrigin + (v - zoomOrigin) x zoom / 100, truncated.
double scaled(std::int32_t v, std::int32_t zoomOrigin, double zoom) {
  // For v 301, zoom origin 100 and zoom 50: 100 + trunc(100.5) = 200.
  return static_cast<double>(zoomOrigin) +
         std::trunc((static_cast<double>(v) - zoomOrigin) * zoom / 100.0);
}

std::int32_t zoomed(const TCBETABModel& m, std::int32_t v, std::int32_t zoomOrigin, std::int32_t origin) {
  // A zoom that is not a positive finite number counts as 100 %, as for the
  // line tools.
  if (!layoutzoom::scales(m.zoom)) return clampInt(static_cast<double>(v) + origin);
  // The scroll origin is scaled and truncated apart from the position, so each one is truncated on
  // its own.
  return clampInt(scaled(v, zoomOrigin, m.zoom) + std::trunc(origin * m.zoom / 100.0));
}

// Calls fn(slot) for every cell, lines from the top and each line's cells
// below it left to right, until fn returns true. Bounded by the pool's size
// so a damaged list cannot hang.
template <class Fn>
void walkCells(const TCBETABModel& m, Fn&& fn) {
  int guard = m.pool().slotCount() + 1;
  for (const hx* l = m.firstLine; l && guard-- > 0; l = l->next) {
    bool stop = false;
    m.walkTopChain(l->firstBelow, [&](std::int32_t s) {
      // Once fn returns true, the rest of that line's chain is still walked, but fn is no longer
      // called.
      if (!stop && fn(s)) stop = true;
    });
    if (stop) return;
  }
}

}  // namespace

std::int32_t zoomedX(const TCBETABModel& m, std::int32_t v) { return zoomed(m, v, m.zoomOriginX, m.originX); }
std::int32_t zoomedY(const TCBETABModel& m, std::int32_t v) { return zoomed(m, v, m.zoomOriginY, m.originY); }

LayoutRect clientRect(const TCBETABModel& m, const LayoutRect& r, bool zoom) {
  // Zoomed rects also get the scaled scroll origin, while unzoomed ones only add the origin.
  if (zoom) return {zoomedX(m, r.left), zoomedY(m, r.top), zoomedX(m, r.right), zoomedY(m, r.bottom)};
  return {r.left + m.originX, r.top + m.originY, r.right + m.originX, r.bottom + m.originY};
}

std::int32_t cellAt(const TCBETABModel& m, int x, int y, bool zoom) {
  std::int32_t found = noSlot;
  walkCells(m, [&](std::int32_t s) {
    const bx* c = m.pool().at(s);
    if (!c) return false;
    const LayoutRect r = clientRect(m, c->rect(), zoom);
    // The comparisons are strict, so a point on a border line is in no cell. The first cell in
    // walk order wins.
    if (r.left < x && x < r.right && r.top < y && y < r.bottom) {
      found = s;
      return true;
    }
    return false;
  });
  return found;
}

Hover hoverAt(const TCBETABModel& m, int x, int y) {
  Hover h;
  h.snapX = x;
  h.snapY = y;
  // In display mode no zone is set, and the snap point stays at the mouse.
  if (m.displayMode) return h;
  if (m.editMode == 7) {
    const LayoutRect t = clientRect(m, m.tableRect, false);
    // Mode 7 shows the hand over the whole table, including its edges but not its top line.
    if (t.left <= x && x <= t.right && t.top < y && y <= t.bottom) {
      h.zone = CursorZone::Hand;
      return h;
    }
  }
  bx active;
  if (m.activeCell == noSlot || !m.readVMMCell(m.activeCell, active)) return h;
  const LayoutRect r = clientRect(m, active.rect(), true);
  // The right edge is a three-pixel band around the active cell's zoomed right side. It is tested
  // before the bottom edge, so the bottom right corner counts as the right edge.
  if (r.right - 1 <= x && x <= r.right + 1 && r.top < y && y <= r.bottom) {
    h.zone = CursorZone::RightEdge;
    h.hitState = 2;
    h.snapX = r.right;
  } else if (r.bottom - 1 <= y && y <= r.bottom + 1 && r.left < x && x <= r.right) {
    h.zone = CursorZone::BottomEdge;
    h.hitState = 3;
    h.snapY = r.bottom;
  }
  return h;
}

int boxAt(const TCBETABModel& m, const std::vector<std::unique_ptr<bx>>& boxes, int x, int y) {
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const LayoutRect r = clientRect(m, boxes[i]->rect(), false);
    // The test is half-open and boxes are not zoomed. Where boxes overlap, the earliest one in the
    // list wins.
    if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

Press pressAt(const TCBETABModel& m, int x, int y) {
  Press p;
  // In display mode only item boxes answer a press.
  if (m.displayMode) {
    p.box = boxAt(m, m.itemBoxes, x, y);
    if (p.box >= 0) p.action = PressAction::ItemClick;
    return p;
  }
  switch (m.editMode) {
    // Modes 7, 5 and 6 decide before any box is tried. The line modes take the cell under the
    // zoomed point.
    case 7: p.action = PressAction::MoveTable; return p;
    case 5:
      p.action = PressAction::InsertVerticalLine;
      p.cell = cellAt(m, x, y, true);
      return p;
    case 6:
      p.action = PressAction::InsertHorizontalLine;
      p.cell = cellAt(m, x, y, true);
      return p;
    default: break;
  }
  // Text boxes are tried before item boxes, and both before the active cell's edges.
  if ((p.box = boxAt(m, m.textBoxes, x, y)) >= 0) {
    p.action = PressAction::EditTextBox;
    return p;
  }
  if ((p.box = boxAt(m, m.itemBoxes, x, y)) >= 0) {
    p.action = PressAction::EditItemBox;
    return p;
  }
  // hitState 0 hit-tests unzoomed, unlike line insertion. Any other state leaves the press as it
  // was constructed.
  switch (m.hitState) {
    case 0:
      p.action = PressAction::SelectBlock;
      p.cell = cellAt(m, x, y, false);
      break;
    case 2: p.action = PressAction::DragRightEdge; break;
    case 3: p.action = PressAction::DragBottomEdge; break;
    default: break;
  }
  return p;
}

// The bits are 1 right of the area, 4 left, 2 below and 8 above. A point right of and above the
// area gives 9.
int autoScrollBits(int x, int y, int width, int height) {
  int bits = 0;
  if (x >= width) bits = 1;
  else if (x <= 0) bits = 4;
  if (y >= height) bits += 2;
  else if (y <= 0) bits += 8;
  return bits;
}

// The block starts just inside the anchor's top left. When dragging above the anchor, the start
// moves to its bottom left if the point is right of the anchor's left, or the block ends at the
// anchor's bottom right if the point is left of it.
Block blockFor(const LayoutRect& a, LayoutPoint to) {
  Block b{{a.left + 1, a.top + 1}, to};
  if (to.y < a.top) {
    if (to.x > a.left) {
      b.from = {a.left + 1, a.bottom - 1};
    } else if (to.x < a.left) {
      b.from = to;
      b.to = {a.right - 1, a.bottom - 1};
    }
  }
  return b;
}

std::vector<std::int32_t> searchBlock(TCBETABModel& m, int x0, int y0, int x1, int y1) {
  std::vector<std::int32_t> changed;
  // Without an active cell, no cell is marked or cleared.
  if (m.activeCell == noSlot) return changed;
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  // At zoom 100 the coordinates stay as given. Other zooms scale the block and each cell about the
  // zoom origins, without the scroll origin.
  auto zx = [&](std::int32_t v) { return m.zoom == 100.0 ? v : clampInt(scaled(v, m.zoomOriginX, m.zoom)); };
  auto zy = [&](std::int32_t v) { return m.zoom == 100.0 ? v : clampInt(scaled(v, m.zoomOriginY, m.zoom)); };
  x0 = zx(x0), x1 = zx(x1), y0 = zy(y0), y1 = zy(y1);
  int count = 0;
  walkCells(m, [&](std::int32_t s) {
    bx* c = m.pool().at(s);
    if (!c) return false;
    const std::int32_t l = zx(c->left), r = zx(c->right), t = zy(c->top), b = zy(c->bottom);
    // Cells that only touch the block's edges do not meet it.
    const bool meets = !(l >= x1 || r <= x0 || t >= y1 || b <= y0);
    auto mark = [&](std::uint8_t to) {
      if (c->selected != to) changed.push_back(s);
      c->selected = to;
    };
    if (!meets) {
      mark(0);
    } else if (s != m.activeCell) {
      mark(1);
      m.blockSelected = 1;
      ++count;
    } else if (count != 0 || b < y1 || r < x1) {
      mark(1);
      m.blockSelected = 1;
    }
    return false;
  });
  return changed;
}

// The cells come back in walk order: lines from the top, and each line's cells left to right.
std::vector<std::int32_t> selectedCells(const TCBETABModel& m) {
  std::vector<std::int32_t> out;
  walkCells(m, [&](std::int32_t s) {
    const bx* c = m.pool().at(s);
    if (c && c->selected) out.push_back(s);
    return false;
  });
  return out;
}

}  // namespace layoutmouse
