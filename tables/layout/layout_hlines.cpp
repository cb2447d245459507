// Horizontal line segments: splitting cells with a new segment (short,
// across the selected cells, or across the table) and erasing the segment
// under a cell by merging it with the cell below. Every operation checks
// what it needs (a free slot for each split, the cell below for a merge)
// before it changes anything, so a refused operation leaves the layout as
// it was.
#include "tables/layout/layout_model.h"

#include "platform/ui/message_seam.h"
#include "tables/layout/layout_zoom.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

using layoutzoom::clampInt;

int unscaleY(int p, double zoom, std::int32_t origin) { return layoutzoom::unscale(p, zoom, origin); }
std::int64_t scaledY(std::int32_t m, double zoom, std::int32_t origin) {
  return layoutzoom::scaled(m, zoom, origin);
}

hx* segmentEndingAt(hx* first, std::int32_t y, std::int32_t x) {
  for (hx* l = first; l; l = l->next)
    if (l->y == y && l->right == x) return l;
  return nullptr;
}

hx* segmentStartingAt(hx* first, std::int32_t y, std::int32_t x) {
  for (hx* l = first; l; l = l->next)
    if (l->y == y && l->left == x) return l;
  return nullptr;
}

}  // namespace

bool TCBETABModel::canSplitAt(int y, std::int32_t& modelY) {
  if (lineInserted) return false;
  const bx* p = usedCell(curSlot);
  if (!p || !p->bottomLine) return false;
  const std::int64_t m = static_cast<std::int64_t>(y) - originY;
  if (!(p->top < m && m < p->bottom)) return false;
  if (pool_->freeCount() == 0) {
    ui::errorBeep();
    return false;
  }
  modelY = static_cast<std::int32_t>(m);
  return true;
}

// The part common to every split: the new cell q below model y takes p's
// bottom, its side and bottom types, its text and its place among the cells
// standing on p's bottom line; p stands on `segment` and q hangs from it.
// The caller links both into the segment's chains.
std::int32_t TCBETABModel::splitCell(std::int32_t y, hx* segment) {
  const std::int32_t ps = curSlot;
  bx* p = pool_->at(ps);
  const std::int32_t qs = pool_->alloc();
  bx* q = pool_->at(qs);
  *q = bx{};
  q->left = p->left;
  q->top = y;
  q->right = p->right;
  q->bottom = p->bottom;
  q->leftType = p->leftType;
  q->rightType = p->rightType;
  q->bottomType = p->bottomType;
  hx* old = p->bottomLine;
  q->bottomLine = old;
  q->topLine = segment;
  q->prevBottom = p->prevBottom;
  q->nextBottom = p->nextBottom;
  if (bx* b = usedCell(q->prevBottom)) b->nextBottom = qs;
  if (bx* a = usedCell(q->nextBottom)) a->prevBottom = qs;
  if (old->firstAbove == ps) old->firstAbove = qs;
  q->text = std::move(p->text);
  p->text.clear();
  p->bottom = y;
  p->bottomLine = segment;
  return qs;
}

namespace {

std::int32_t lastOfChain(const TCBETABModel& m, std::int32_t first, bool topChain) {
  std::int32_t last = noSlot;
  auto keep = [&](std::int32_t s) { last = s; };
  if (topChain) m.walkTopChain(first, keep);
  else m.walkBottomChain(first, keep);
  return last;
}

}  // namespace

void TCBETABModel::insert_heng0(int y) {
  std::int32_t Y = 0;
  if (!canSplitAt(y, Y)) return;
  const std::int32_t ps = curSlot;
  const bx* p = pool_->at(ps);
  if (segmentEndingAt(firstLine, Y, p->left) || segmentStartingAt(firstLine, Y, p->right)) return;
  // The new segment goes after every segment above it and every segment
  // at its height left of the cell.
  hx* before = nullptr;
  for (hx* l = firstLine; l; l = l->next)
    if (l->y < Y || (l->y == Y && l->left < p->left)) before = l;
  if (!before) return;
  hx* n = Inithx();
  n->left = p->left;
  n->y = Y;
  n->right = p->right;
  n->next = before->next;
  before->next = n;
  const std::int32_t qs = splitCell(Y, n);
  bx* pc = pool_->at(ps);
  bx* q = pool_->at(qs);
  pc->prevBottom = pc->nextBottom = noSlot;
  q->prevTop = q->nextTop = noSlot;
  n->firstAbove = ps;
  n->firstBelow = qs;
  lineInserted = 1;
}

void TCBETABModel::insert_heng1(int y) {
  std::int32_t Y = 0;
  if (!canSplitAt(y, Y)) return;
  const std::int32_t ps = curSlot;
  hx* s = segmentStartingAt(firstLine, Y, pool_->at(ps)->right);
  if (!s) return;
  const std::int32_t qs = splitCell(Y, s);
  bx* p = pool_->at(ps);
  bx* q = pool_->at(qs);
  s->left = p->left;
  p->prevBottom = noSlot;
  p->nextBottom = s->firstAbove;
  if (bx* c = usedCell(s->firstAbove)) c->prevBottom = ps;
  s->firstAbove = ps;
  q->prevTop = noSlot;
  q->nextTop = s->firstBelow;
  if (bx* c = usedCell(s->firstBelow)) c->prevTop = qs;
  s->firstBelow = qs;
  lineInserted = 1;
}

// Splits curSlot's cell and appends both halves to the segment that ends at
// its left, which then reaches its right.
std::int32_t TCBETABModel::appendSplit(hx* a, std::int32_t y) {
  const std::int32_t ps = curSlot;
  const std::int32_t lastAbove = lastOfChain(*this, a->firstAbove, false);
  const std::int32_t lastBelow = lastOfChain(*this, a->firstBelow, true);
  const std::int32_t qs = splitCell(y, a);
  bx* p = pool_->at(ps);
  bx* q = pool_->at(qs);
  if (bx* c = usedCell(lastAbove)) c->nextBottom = ps;
  p->prevBottom = lastAbove;
  p->nextBottom = noSlot;
  if (bx* c = usedCell(lastBelow)) c->nextTop = qs;
  q->prevTop = lastBelow;
  q->nextTop = noSlot;
  a->right = p->right;
  lineInserted = 1;
  return qs;
}

void TCBETABModel::insert_heng2(int y) {
  std::int32_t Y = 0;
  if (!canSplitAt(y, Y)) return;
  hx* s = segmentEndingAt(firstLine, Y, pool_->at(curSlot)->left);
  if (!s) return;
  appendSplit(s, Y);
}

void TCBETABModel::insert_heng3(int y) {
  std::int32_t Y = 0;
  if (!canSplitAt(y, Y)) return;
  const std::int32_t ps = curSlot;
  const bx* p = pool_->at(ps);
  hx* a = segmentEndingAt(firstLine, Y, p->left);
  hx* b = segmentStartingAt(firstLine, Y, p->right);
  if (!a || !b) return;
  const std::int32_t qs = appendSplit(a, Y);
  if (a->next != b) return;  // not neighbours in the list: a is extended only
  // b's cells join a's chains behind the two halves, and b goes.
  bx* pc = pool_->at(ps);
  bx* q = pool_->at(qs);
  pc->nextBottom = b->firstAbove;
  if (bx* c = usedCell(b->firstAbove)) c->prevBottom = ps;
  q->nextTop = b->firstBelow;
  if (bx* c = usedCell(b->firstBelow)) c->prevTop = qs;
  walkBottomChain(b->firstAbove, [&](std::int32_t s) { pool_->at(s)->bottomLine = a; });
  walkTopChain(b->firstBelow, [&](std::int32_t s) { pool_->at(s)->topLine = a; });
  a->right = b->right;
  a->next = b->next;
  deleteLine(b);
}

void TCBETABModel::InsertShorthx(int y) {
  const bx* p = usedCell(curSlot);
  if (!p) return;
  const int u = unscaleY(y, zoom, zoomOriginY);
  const std::int64_t m = static_cast<std::int64_t>(u) - originY;
  if (!(p->top < m && m < p->bottom)) return;
  if (pool_->freeCount() == 0) {
    ui::errorBeep();
    return;
  }
  lineInserted = 0;
  insert_heng3(u);
  insert_heng1(u);
  insert_heng2(u);
  insert_heng0(u);
  lineInserted = 1;
  changed = 1;
  readVMMCell(curSlot, curCell);
}

void TCBETABModel::bInsertShorthx(int y) {
  const bx* cur = usedCell(curSlot);
  if (!cur) return;
  const std::int32_t freeBefore = pool_->freeCount();
  if (!cur->selected) {
    InsertShorthx(y);
    if (pool_->freeCount() < freeBefore) modified = 1;
    return;
  }
  if (y == 0) return;
  const std::int64_t d = static_cast<std::int64_t>(y) - scaledY(cur->top, zoom, zoomOriginY);
  std::vector<std::int32_t> chosen;
  int guard = lineCount();
  for (hx* l = firstLine; l && guard-- > 0; l = l->next)
    walkBottomChain(l->firstAbove, [&](std::int32_t s) {
      if (pool_->at(s)->selected || s == curSlot) chosen.push_back(s);
    });
  // Each cell is split at the same on-screen distance below its top.
  auto splitY = [&](const bx& c) {
    return clampInt(static_cast<double>(scaledY(c.top, zoom, zoomOriginY) + d));
  };
  std::int32_t splits = 0;
  for (std::int32_t s : chosen) {
    const bx& c = *pool_->at(s);
    const std::int64_t m = static_cast<std::int64_t>(unscaleY(splitY(c), zoom, zoomOriginY)) - originY;
    if (c.top < m && m < c.bottom) ++splits;
  }
  if (splits > freeBefore) {
    ui::errorBeep();
    return;
  }
  for (std::int32_t s : chosen) {
    pool_->at(s)->selected = 0;
    curSlot = s;
    InsertShorthx(splitY(*pool_->at(s)));
  }
  if (splits > 0) modified = 1;
  readVMMCell(curSlot, curCell);
}

void TCBETABModel::InsertLonghx(int y) {
  lineInserted = 0;
  if (!firstLine) return;
  const int u = unscaleY(y, zoom, zoomOriginY);
  const std::int64_t m = static_cast<std::int64_t>(u) - originY;
  int guard = lineCount();
  for (hx* l = firstLine; l; l = l->next)
    if (l->y == m) return;
  std::vector<std::int32_t> crossed;
  for (hx* l = firstLine; l && guard-- > 0; l = l->next)
    walkTopChain(l->firstBelow, [&](std::int32_t s) {
      const bx* c = pool_->at(s);
      if (c->top <= m && m <= c->bottom) crossed.push_back(s);
    });
  if (crossed.empty()) return;
  if (static_cast<std::int64_t>(crossed.size()) > pool_->freeCount()) {
    ui::errorBeep();
    return;
  }
  for (std::int32_t s : crossed) {
    lineInserted = 0;
    curSlot = s;
    insert_heng0(u);
    insert_heng3(u);
    insert_heng1(u);
    insert_heng2(u);
    lineInserted = 1;
  }
  changed = 1;
  readVMMCell(curSlot, curCell);
}

void TCBETABModel::blockRow() {
  std::vector<std::int32_t> chosen;
  hx* last = nullptr;
  int guard = lineCount();
  for (hx* l = firstLine; l && guard-- > 0; l = l->next) {
    last = l;
    walkBottomChain(l->firstAbove, [&](std::int32_t s) {
      if (pool_->at(s)->selected || s == curSlot || s == activeCell) chosen.push_back(s);
    });
  }
  if (chosen.empty()) return;
  const bx first = *pool_->at(chosen.front());
  const std::int64_t height = static_cast<std::int64_t>(first.bottom) - first.top;
  const std::int64_t deeper = static_cast<std::int64_t>(first.bottom) + height + originY;
  if (static_cast<std::int64_t>(chosen.size()) > pool_->freeCount() ||
      static_cast<std::int64_t>(last->y) + height > std::numeric_limits<std::int32_t>::max() ||
      deeper > std::numeric_limits<int>::max()) {
    ui::errorBeep();
    return;
  }
  for (std::int32_t s : chosen) pool_->at(s)->selected = 0;
  curSlot = chosen.front();
  downExtend(static_cast<int>(deeper), chosen.front());
  const double f = layoutzoom::scales(zoom) ? zoom * 0.01 : 1.0;
  for (std::int32_t s : chosen) {
    const bx& c = *pool_->at(s);
    curSlot = s;
    InsertShorthx(clampInt(std::trunc(zoomOriginY + (static_cast<double>(c.top) - zoomOriginY + originY) * f +
                                      (static_cast<double>(c.bottom) - c.top) * f * 0.5)));
  }
  GetRect();
  changed = 1;
  readVMMCell(curSlot, curCell);
}

// --- erasing ------------------------------------------------------------------

namespace {

// Which case of erasing applies to cell p on its bottom segment q: inside
// it (3), spanning it (0), starting it (1), ending it (2); -1 none.
int eraseCase(const bx& p, const hx& q) {
  if (p.prevBottom != noSlot && p.nextBottom != noSlot) return 3;
  if (p.left == q.left && p.right == q.right) return 0;
  if (p.left == q.left && p.right < q.right) return 1;
  if (q.left < p.left && p.right == q.right) return 2;
  return -1;
}

}  // namespace

bool TCBETABModel::mergeDown(int which) {
  const std::int32_t ps = curSlot;
  bx* p = usedCell(ps);
  if (!p || !p->bottomLine || !p->bottomLine->next) return false;
  hx* q = p->bottomLine;
  if (eraseCase(*p, *q) != which) return false;
  std::int32_t ss = noSlot;
  if (which <= 1) {
    ss = q->firstBelow;
  } else {
    walkTopChain(q->firstBelow, [&](std::int32_t s) {
      if (ss == noSlot && pool_->at(s)->left == p->left) ss = s;
    });
  }
  bx* s = usedCell(ss);
  if (!s || s->left != p->left || s->right != p->right || !s->bottomLine) {
    ui::errorBeep();
    return false;
  }
  // The neighbours of both cells along q, before the links change.
  const std::int32_t pPrev = p->prevBottom, pNext = p->nextBottom;
  const std::int32_t sPrev = s->prevTop, sNext = s->nextTop;

  // p takes s's bottom and its place among the cells on s's bottom line.
  // p keeps its own text; an empty p takes s's, so that erasing a line
  // just drawn (which moved the text into the lower part) gives it back.
  if (p->text.empty()) p->text = std::move(s->text);
  hx* below = s->bottomLine;
  p->bottom = s->bottom;
  p->bottomType = s->bottomType;
  p->bottomLine = below;
  p->prevBottom = s->prevBottom;
  p->nextBottom = s->nextBottom;
  if (bx* c = usedCell(p->prevBottom)) c->nextBottom = ps;
  if (bx* c = usedCell(p->nextBottom)) c->prevBottom = ps;
  if (below->firstAbove == ss) below->firstAbove = ps;

  switch (which) {
    case 0: {  // q held only these two cells: it goes
      for (hx* l = firstLine; l; l = l->next)
        if (l->next == q) {
          l->next = q->next;
          break;
        }
      deleteLine(q);
      break;
    }
    case 1:
      q->left = p->right;
      q->firstAbove = pNext;
      if (bx* c = usedCell(pNext)) c->prevBottom = noSlot;
      q->firstBelow = sNext;
      if (bx* c = usedCell(sNext)) c->prevTop = noSlot;
      break;
    case 2:
      q->right = p->left;
      if (bx* c = usedCell(pPrev)) c->nextBottom = noSlot;
      if (bx* c = usedCell(sPrev)) c->nextTop = noSlot;
      break;
    case 3: {  // q splits in two around the merged cell
      hx* n = Inithx();
      n->left = p->right;
      n->y = q->y;
      n->right = q->right;
      n->next = q->next;
      q->next = n;
      n->firstAbove = pNext;
      n->firstBelow = sNext;
      if (bx* c = usedCell(pNext)) c->prevBottom = noSlot;
      if (bx* c = usedCell(sNext)) c->prevTop = noSlot;
      if (bx* c = usedCell(pPrev)) c->nextBottom = noSlot;
      if (bx* c = usedCell(sPrev)) c->nextTop = noSlot;
      walkBottomChain(n->firstAbove, [&](std::int32_t c) { pool_->at(c)->bottomLine = n; });
      walkTopChain(n->firstBelow, [&](std::int32_t c) { pool_->at(c)->topLine = n; });
      q->right = p->left;
      break;
    }
    default: break;
  }
  dropCell(ss);
  curSlot = ps;
  readVMMCell(ps, curCell);
  return true;
}

bool TCBETABModel::delHengS() {
  const bx* p = usedCell(curSlot);
  if (!p || !p->bottomLine || !p->bottomLine->next) return false;
  const int which = eraseCase(*p, *p->bottomLine);
  return which >= 0 && mergeDown(which);
}

void TCBETABModel::DelHengS() { delHengS(); }
void TCBETABModel::del_heng0() { mergeDown(0); }
void TCBETABModel::del_heng1() { mergeDown(1); }
void TCBETABModel::del_heng2() { mergeDown(2); }
void TCBETABModel::del_heng3() { mergeDown(3); }

int TCBETABModel::DownCellBlockFlag(std::int32_t cell) const {
  const bx* c = pool_->at(cell);
  if (!c || pool_->isFree(cell) || !c->bottomLine) return 0;
  int flag = 0;
  walkTopChain(c->bottomLine->firstBelow, [&](std::int32_t s) {
    const bx* d = pool_->at(s);
    if (d->left == c->left && d->right == c->right && d->top == c->bottom && d->selected) flag = 1;
  });
  return flag;
}

void TCBETABModel::DeleteShorthx() {
  if (const bx* a = usedCell(activeCell)) {
    if (!a->selected && !DownCellBlockFlag(activeCell)) {
      curSlot = activeCell;
      if (delHengS()) modified = 1;
      ClearBlock();
      return;
    }
  }
  // Each round merges a pair (one cell fewer) or unselects a cell that
  // cannot merge, so the rounds end.
  for (;;) {
    std::int32_t found = noSlot;
    int guard = lineCount();
    for (hx* l = firstLine; l && l->next && found == noSlot && guard-- > 0; l = l->next)
      walkBottomChain(l->firstAbove, [&](std::int32_t s) {
        if (found == noSlot && pool_->at(s)->selected && DownCellBlockFlag(s)) found = s;
      });
    if (found == noSlot) break;
    curSlot = found;
    if (!delHengS()) pool_->at(found)->selected = 0;
  }
  ClearBlock();
  modified = 1;
}
