// Vertical lines and merging. A vertical line is no record of its own: it is
// the common edge of two neighbouring cells, so drawing one splits a cell
// into a left and a right part that share both its lines, and merging a
// block erases the lines inside it. Every operation checks what it needs (a
// free slot for each split, a block its cells fill exactly) before it
// changes anything; a merge that still cannot end in one cell gives back
// the layout it started from.
#include "tables/layout/layout_model.h"

#include "data/system/messages.h"
#include "platform/ui/message_seam.h"
#include "tables/layout/layout_zoom.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace {

using layoutzoom::clampInt;

int unscaleX(int p, double zoom, std::int32_t origin) { return layoutzoom::unscale(p, zoom, origin); }
std::int64_t scaledX(std::int32_t m, double zoom, std::int32_t origin) {
  return layoutzoom::scaled(m, zoom, origin);
}

void poolFull() {
  ui::errorBeep();
  showInfo(QStringLiteral("单元数超过限制"));
}

}  // namespace

// --- splitting ----------------------------------------------------------------

std::int32_t TCBETABModel::splitAtX(std::int32_t x) {
  const std::int32_t ps = curSlot;
  bx* p = pool_->at(ps);
  const std::int32_t qs = pool_->alloc();
  bx* q = pool_->at(qs);
  *q = bx{};
  q->left = x;
  q->top = p->top;
  q->right = p->right;
  q->bottom = p->bottom;
  q->topLine = p->topLine;
  q->bottomLine = p->bottomLine;
  q->topType = p->topType;
  q->bottomType = p->bottomType;
  q->rightType = p->rightType;  // the new line between them is thin
  q->nextTop = p->nextTop;
  q->nextBottom = p->nextBottom;
  if (bx* c = usedCell(q->nextTop)) c->prevTop = qs;
  if (bx* c = usedCell(q->nextBottom)) c->prevBottom = qs;
  q->prevTop = q->prevBottom = ps;
  p->right = x;
  p->nextTop = p->nextBottom = qs;
  return qs;
}

void TCBETABModel::InsertShortVolLine(int x) {
  const bx* p = usedCell(curSlot);
  if (!p) return;
  const std::int64_t m = static_cast<std::int64_t>(unscaleX(x, zoom, zoomOriginX)) - originX;
  if (!(p->left < m && m < p->right)) return;
  if (pool_->freeCount() == 0) {
    poolFull();
    return;
  }
  splitAtX(static_cast<std::int32_t>(m));
  changed = 1;
  readVMMCell(curSlot, curCell);
}

void TCBETABModel::bInsertShortVolLine(int x) {
  const bx* cur = usedCell(curSlot);
  if (!cur) return;
  const std::int32_t freeBefore = pool_->freeCount();
  if (!cur->selected) {
    InsertShortVolLine(x);
    if (pool_->freeCount() < freeBefore) modified = 1;
    return;
  }
  if (x == 0) return;
  const std::int64_t d = static_cast<std::int64_t>(x) - scaledX(cur->left, zoom, zoomOriginX);
  std::vector<std::int32_t> chosen;
  int guard = lineCount();
  for (hx* l = firstLine; l && guard-- > 0; l = l->next)
    walkBottomChain(l->firstAbove, [&](std::int32_t s) {
      if (pool_->at(s)->selected || s == curSlot) chosen.push_back(s);
    });
  // Each cell is split at the same on-screen distance right of its left.
  auto splitX = [&](const bx& c) { return clampInt(static_cast<double>(scaledX(c.left, zoom, zoomOriginX) + d)); };
  std::int32_t splits = 0;
  for (std::int32_t s : chosen) {
    const bx& c = *pool_->at(s);
    const std::int64_t m = static_cast<std::int64_t>(unscaleX(splitX(c), zoom, zoomOriginX)) - originX;
    if (c.left < m && m < c.right) ++splits;
  }
  if (splits > freeBefore) {
    poolFull();
    return;
  }
  for (std::int32_t s : chosen) {
    pool_->at(s)->selected = 0;
    curSlot = s;
    InsertShortVolLine(splitX(*pool_->at(s)));
  }
  if (splits > 0) modified = 1;
  readVMMCell(curSlot, curCell);
}

void TCBETABModel::InsertLongVolLine(int x) {
  if (!firstLine) return;
  const std::int64_t m = static_cast<std::int64_t>(unscaleX(x, zoom, zoomOriginX)) - originX;
  // Collected whole first: a line may cross any number of cells.
  std::vector<std::int32_t> crossed;
  int guard = lineCount();
  for (hx* l = firstLine; l && guard-- > 0; l = l->next)
    walkTopChain(l->firstBelow, [&](std::int32_t s) {
      const bx* c = pool_->at(s);
      if (c->left < m && m < c->right) crossed.push_back(s);
    });
  if (crossed.empty()) return;
  if (static_cast<std::int64_t>(crossed.size()) > pool_->freeCount()) {
    poolFull();
    return;
  }
  for (std::int32_t s : crossed) {
    curSlot = s;
    InsertShortVolLine(x);
  }
  changed = 1;
  modified = 1;
}

void TCBETABModel::insertOneCol(std::int32_t cell, int w) {
  const bx* c = usedCell(cell);
  if (!c || w <= 0 || !firstLine) return;
  const std::int32_t L = c->left, T = c->top;
  const std::int64_t edge = c->right;  // L + W
  // On each line the cell of the column from c down: the one whose left is
  // L. Those reaching the edge grow with the column and are split there.
  auto columnCell = [&](const hx* l) {
    std::int32_t found = noSlot;
    walkTopChain(l->firstBelow, [&](std::int32_t s) {
      const bx* x = pool_->at(s);
      if (found == noSlot && x->left == L && x->top >= T) found = s;
    });
    return found;
  };
  std::int32_t splits = 0;
  int guard = lineCount();
  for (hx* l = firstLine; l && guard-- > 0; l = l->next) {
    const std::int32_t s = columnCell(l);
    if (s != noSlot && pool_->at(s)->right >= edge) ++splits;
  }
  if (splits > pool_->freeCount()) {
    poolFull();
    return;
  }
  stepWidth = w;
  curSlot = cell;
  if (!stepResize(true, true)) return;
  guard = lineCount();
  for (hx* l = firstLine; l && guard-- > 0; l = l->next) {
    const std::int32_t s = columnCell(l);
    const bx* x = usedCell(s);
    if (!x || !(x->left < edge && edge < x->right)) continue;
    curSlot = s;
    splitAtX(static_cast<std::int32_t>(edge));
  }
  changed = 1;
  modified = 1;
  curSlot = cell;
  readVMMCell(cell, curCell);
}

void TCBETABModel::blockCol() {
  std::vector<std::int32_t> chosen;
  std::vector<const hx*> lineOf;
  int guard = lineCount();
  for (hx* l = firstLine; l && guard-- > 0; l = l->next)
    walkBottomChain(l->firstAbove, [&](std::int32_t s) {
      if (pool_->at(s)->selected || s == curSlot || s == activeCell) {
        chosen.push_back(s);
        lineOf.push_back(l);
      }
    });
  if (chosen.empty()) return;
  // The chosen cells on the first line met are widened by their own widths.
  std::int64_t growth = 0, farthest = 0;
  for (std::size_t i = 0; i < chosen.size() && lineOf[i] == lineOf.front(); ++i) {
    const bx* c = pool_->at(chosen[i]);
    growth += static_cast<std::int64_t>(c->right) - c->left;
  }
  for (hx* l = firstLine; l; l = l->next) farthest = std::max<std::int64_t>(farthest, l->right);
  if (farthest + growth > std::numeric_limits<std::int32_t>::max()) {
    ui::errorBeep();
    return;
  }
  if (static_cast<std::int64_t>(chosen.size()) > pool_->freeCount()) {
    poolFull();
    return;
  }
  for (std::int32_t s : chosen) pool_->at(s)->selected = 0;
  for (std::size_t i = 0; i < chosen.size() && lineOf[i] == lineOf.front(); ++i) {
    const bx* c = pool_->at(chosen[i]);
    shiftEdges(true, c->right, c->right - c->left);
  }
  const double f = layoutzoom::scales(zoom) ? zoom * 0.01 : 1.0;
  for (std::int32_t s : chosen) {
    const bx& c = *pool_->at(s);
    curSlot = s;
    InsertShortVolLine(clampInt(std::trunc(zoomOriginX + (static_cast<double>(c.left) - zoomOriginX + originX) * f +
                                           (static_cast<double>(c.right) - c.left) * f * 0.5)));
  }
  GetRect();
  changed = 1;
  modified = 1;
  readVMMCell(curSlot, curCell);
}

// --- merging ------------------------------------------------------------------

int TCBETABModel::checkBlock(int& first, int& left, int& top, int& right, int& bottom) {
  int found = 0;
  int guard = lineCount();
  for (hx* l = firstLine; l && guard-- > 0; l = l->next)
    walkTopChain(l->firstBelow, [&](std::int32_t s) {
      bx* c = pool_->at(s);
      if (c->selected) {
        if (!found) {
          first = s;
          left = c->left;
          top = c->top;
          found = 1;
        }
        right = std::max(right, c->right);
        bottom = std::max(bottom, c->bottom);
      }
      c->selected = 0;
    });
  blockSelected = 0;
  return found;
}

std::unique_ptr<TCBETABModel::Snapshot> TCBETABModel::takeSnapshot() const {
  auto snap = std::make_unique<Snapshot>();
  std::map<const hx*, int> index;
  for (const hx* l = firstLine; l; l = l->next) {
    index[l] = static_cast<int>(snap->lines.size());
    snap->lines.push_back({l->firstAbove, l->firstBelow, l->left, l->y, l->right});
  }
  for (std::int32_t s = 0; s < pool_->slotCount(); ++s) {
    if (pool_->isFree(s)) continue;
    const bx* c = pool_->at(s);
    auto find = [&](const hx* l) {
      auto it = index.find(l);
      return it == index.end() ? -1 : it->second;
    };
    snap->cells.emplace_back(s, *c);
    snap->links.emplace_back(find(c->topLine), find(c->bottomLine));
  }
  snap->activeCell = activeCell;
  return snap;
}

void TCBETABModel::restoreSnapshot(const Snapshot& snap) {
  for (std::int32_t s = 0; s < pool_->slotCount(); ++s)
    if (!pool_->isFree(s)) pool_->write(s, bx{});
  pool_->reset();
  lineStore_.clear();
  curLine = nullptr;
  firstLine = nullptr;
  std::vector<hx*> made;
  for (const Snapshot::Line& v : snap.lines) {
    hx* l = Inithx();
    l->firstAbove = v.firstAbove;
    l->firstBelow = v.firstBelow;
    l->left = v.left;
    l->y = v.y;
    l->right = v.right;
    if (!made.empty()) made.back()->next = l;
    made.push_back(l);
  }
  firstLine = made.empty() ? nullptr : made.front();
  // The pool hands out the lowest free slot: take every slot up to the
  // highest one used and give back those that were free.
  std::int32_t highest = -1;
  for (const auto& [s, c] : snap.cells) highest = std::max(highest, s);
  std::vector<bool> used(static_cast<std::size_t>(highest + 1), false);
  for (const auto& [s, c] : snap.cells) used[static_cast<std::size_t>(s)] = true;
  for (std::int32_t s = 0; s <= highest; ++s) pool_->alloc();
  for (std::int32_t s = 0; s <= highest; ++s)
    if (!used[static_cast<std::size_t>(s)]) pool_->release(s);
  for (std::size_t i = 0; i < snap.cells.size(); ++i) {
    bx c = snap.cells[i].second;
    const auto [top, bottom] = snap.links[i];
    c.topLine = top < 0 ? nullptr : made[static_cast<std::size_t>(top)];
    c.bottomLine = bottom < 0 ? nullptr : made[static_cast<std::size_t>(bottom)];
    pool_->write(snap.cells[i].first, c);
  }
  activeCell = snap.activeCell;
}

void TCBETABModel::makeToOne() {
  finishEditing();
  int first = noSlot, left = 0, top = 0, right = 0, bottom = 0;
  const int found = checkBlock(first, left, top, right, bottom);
  changed = 1;
  auto done = [&] {
    ClearBlock();
    invalidateClient(0, 0);
  };
  if (!found || !firstLine) return done();
  // Only the head above its last row merges: the limit is the top of the
  // cell right of the top-left cell along that cell's bottom line.
  const bx* c0 = usedCell(firstLine->firstBelow);
  const bx* c1 = c0 ? usedCell(c0->nextBottom) : nullptr;
  if (!c1) return done();
  const std::int32_t limit = c1->top;
  bottom = std::min(bottom, limit);
  if (top >= limit) return done();

  // The cells inside the box, in drawing order, must fill it exactly.
  std::vector<std::int32_t> inside;
  std::int64_t area = 0;
  int guard = lineCount();
  for (hx* l = firstLine; l && guard-- > 0; l = l->next)
    walkTopChain(l->firstBelow, [&](std::int32_t s) {
      const bx* c = pool_->at(s);
      if (c->left >= left && c->right <= right && c->top >= top && c->bottom <= bottom) {
        inside.push_back(s);
        area += (static_cast<std::int64_t>(c->right) - c->left) * (static_cast<std::int64_t>(c->bottom) - c->top);
      }
    });
  const LayoutRect box{left, top, right, bottom};
  if (area != (static_cast<std::int64_t>(right) - left) * (static_cast<std::int64_t>(bottom) - top)) {
    ui::errorBeep();
    return done();
  }
  if (inside.size() == 1) return done();  // one cell: nothing to merge

  // The texts of the block, each line ending with CR LF but the last.
  std::string joined;
  for (std::int32_t s : inside) {
    const std::string& t = pool_->at(s)->text;
    if (t.empty()) continue;
    if (!joined.empty()) joined += "\r\n";
    joined += t;
  }

  const auto snapshot = takeSnapshot();
  // Erase the vertical lines, then the horizontal ones, in turn until the
  // box is one cell or a round merges nothing more.
  auto cellsInside = [&] {
    int n = 0;
    int g = lineCount();
    for (hx* l = firstLine; l && g-- > 0; l = l->next)
      walkTopChain(l->firstBelow, [&](std::int32_t s) {
        bx* c = pool_->at(s);
        if (c->left >= left && c->right <= right && c->top >= top && c->bottom <= bottom) {
          c->selected = 1;
          ++n;
        }
      });
    blockSelected = n > 0;
    return n;
  };
  int before = static_cast<int>(inside.size());
  int still = 0;
  for (int pass = 9;; --pass) {
    const int n = cellsInside();
    if (n == 1) break;
    if (pass % 2) DeleteShortVx();
    else DeleteShorthx();
    if (pass % 2 == 0) {
      // A pair of rounds that merged nothing: no further round will.
      const int now = cellsInside();
      ClearBlock();
      if (now == before) ++still;
      else still = 0;
      before = now;
      if (still > 0) break;
    }
  }
  ClearBlock();
  const bx* merged = usedCell(first);
  if (!merged || !(merged->rect() == box)) {
    restoreSnapshot(*snapshot);
    ui::errorBeep();
    return done();
  }
  pool_->at(first)->text = std::move(joined);
  curSlot = first;
  readVMMCell(first, curCell);
  modified = 1;
  done();
}
