// Edge moves and the deletion of short vertical lines. An edge move shifts
// every cell edge at or beyond the moved grid line by the same distance, so
// the chains keep touching and the lines keep their order; it is checked
// whole before anything changes.
#include "tables/layout/layout_model.h"

#include "platform/ui/message_seam.h"

#include <algorithm>
#include <limits>

namespace {
constexpr std::int64_t coordMax = std::numeric_limits<std::int32_t>::max();
}  // namespace

void TCBETABModel::shiftEdges(bool vertical, std::int32_t from, std::int32_t d) {
  int guard = lineCount();
  for (hx* l = firstLine; l && guard-- > 0; l = l->next)
    walkBottomChain(l->firstAbove, [&](std::int32_t s) {
      bx* c = pool_->at(s);
      std::int32_t& lo = vertical ? c->left : c->top;
      std::int32_t& hi = vertical ? c->right : c->bottom;
      if (hi >= from) hi += d;
      if (lo >= from) lo += d;
    });
}

// Moves the edge through the cell's right (vertical) or bottom edge to the
// client coordinate `to`; false when nothing changed.
bool TCBETABModel::moveEdge(bool vertical, int to, std::int32_t cell) {
  const bx* c = usedCell(cell);
  if (!c || !firstLine) return false;
  const std::int32_t edge = vertical ? c->right : c->bottom;
  const std::int32_t nearSide = vertical ? c->left : c->top;
  const std::int64_t target = static_cast<std::int64_t>(to) - (vertical ? originX : originY);
  if (target == edge) return false;
  const std::int64_t d = target - edge;

  // The nearest parallel edge before the moved one, and the farthest edge.
  std::int64_t previous = vertical ? firstLine->left : firstLine->y;
  std::int64_t farthest = edge;
  int guard = lineCount();
  for (hx* l = firstLine; l && guard-- > 0; l = l->next)
    walkBottomChain(l->firstAbove, [&](std::int32_t s) {
      const bx* x = pool_->at(s);
      const std::int32_t hi = vertical ? x->right : x->bottom;
      if (hi < edge && hi > previous) previous = hi;
      farthest = std::max<std::int64_t>(farthest, hi);
    });
  if (target <= previous || farthest + d > coordMax) {
    ui::errorBeep();
    return false;
  }
  shiftEdges(vertical, edge, static_cast<std::int32_t>(d));
  GetRect();
  if (vertical) invalidateClient(nearSide + originX, 0);
  else invalidateClient(0, nearSide + originY);
  modified = 1;
  return true;
}

void TCBETABModel::rightExtend(int x, std::int32_t cell) { moveEdge(true, x, cell); }
void TCBETABModel::rightPack(int x, std::int32_t cell) { moveEdge(true, x, cell); }
void TCBETABModel::downExtend(int y, std::int32_t cell) { moveEdge(false, y, cell); }
void TCBETABModel::downPack(int y, std::int32_t cell) { moveEdge(false, y, cell); }

void TCBETABModel::DeleteShortVolLine() {
  const std::int32_t s = curSlot;
  bx* c = usedCell(s);
  if (!c) return;
  const std::int32_t n = c->nextTop;
  bx* right = usedCell(n);
  if (!right || c->nextBottom != n) {
    c->selected = 0;
    readVMMCell(s, curCell);
    return;
  }
  c->right = right->right;
  c->rightType = right->rightType;
  c->nextTop = right->nextTop;
  if (bx* after = usedCell(c->nextTop)) after->prevTop = s;
  c->nextBottom = right->nextBottom;
  if (bx* after = usedCell(c->nextBottom)) after->prevBottom = s;
  dropCell(n);
  changed = 1;
  modified = 1;
  curSlot = s;
  readVMMCell(s, curCell);
}

void TCBETABModel::DeleteShortVx() {
  if (const bx* a = usedCell(activeCell)) {
    const bx* left = usedCell(a->prevTop);
    const bx* right = usedCell(a->nextTop);
    if (!(left && left->selected) && !(right && right->selected)) {
      // No line right of the last cell of a row: nothing to delete.
      if (!right) {
        ui::errorBeep();
        return;
      }
      curSlot = activeCell;
      DeleteShortVolLine();
      ClearBlock();
      modified = 1;
      return;
    }
  }
  // Each round merges a pair (one cell fewer) or unselects a cell that
  // cannot merge, so the rounds end.
  for (;;) {
    std::int32_t found = noSlot;
    int guard = lineCount();
    for (hx* l = firstLine; l && found == noSlot && guard-- > 0; l = l->next)
      walkBottomChain(l->firstAbove, [&](std::int32_t s) {
        if (found != noSlot) return;
        const bx* c = pool_->at(s);
        const bx* next = usedCell(c->nextBottom);
        if (c->selected && next && next->selected) found = s;
      });
    if (found == noSlot) break;
    curSlot = found;
    DeleteShortVolLine();
  }
  ClearBlock();
  modified = 1;
}
