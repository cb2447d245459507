// Widening and narrowing the layout at a vertical edge, for column packing:
// every cell across the edge (or ending on it) changes its width, every cell
// right of it moves, and the lines take their extents from the cells again.
#include "tables/control/cbetab.h"

#include <limits>

void TCBETAB::lineExtentsFromCells() {
  if (!firstLine) return;
  hx* last = firstLine;
  for (hx* l = firstLine->next; l; l = l->next) {
    last = l;
    bool first = true;
    walkBottomChain(l->firstAbove, [&](std::int32_t s) {
      bx c;
      if (!readVMMCell(s, c)) return;
      if (first) l->left = c.left;
      first = false;
      l->right = c.right;
    });
  }
  if (last != firstLine) firstLine->right = last->right;
}

bool TCBETAB::widenAt(std::int32_t b, std::int32_t d) {
  if (!firstLine || d <= 0) return false;
  for (hx* l = firstLine; l; l = l->next) {
    walkBottomChain(l->firstAbove, [&](std::int32_t s) {
      bx c;
      if (!readVMMCell(s, c)) return;
      if (c.left < b && b <= c.right) c.right += d;
      else if (c.left >= b && c.right > b) {
        c.left += d;
        c.right += d;
      } else return;
      saveVMMCell(s, c);
    });
  }
  lineExtentsFromCells();
  changed = modified = 1;
  return true;
}

bool TCBETAB::narrowAt(std::int32_t b, std::int32_t d) {
  if (!firstLine || d <= 0) return false;
  // The nearest edge left of b: a cell's right, or the left of a cell that
  // would shrink. Every cell keeps some width.
  std::int32_t m = std::numeric_limits<std::int32_t>::min();
  for (hx* l = firstLine; l; l = l->next) {
    walkBottomChain(l->firstAbove, [&](std::int32_t s) {
      bx c;
      if (!readVMMCell(s, c)) return;
      if (c.right < b) m = std::max(m, c.right);
      if (c.left < b && b <= c.right) m = std::max(m, c.left);
    });
  }
  if (m >= b - d) return false;
  for (hx* l = firstLine; l; l = l->next) {
    walkBottomChain(l->firstAbove, [&](std::int32_t s) {
      bx c;
      if (!readVMMCell(s, c)) return;
      if (c.right == b || (c.left < b && b < c.right)) c.right -= d;
      else if (c.left >= b) {
        c.left -= d;
        c.right -= d;
      } else return;
      saveVMMCell(s, c);
    });
  }
  lineExtentsFromCells();
  changed = modified = 1;
  return true;
}
