#include "tables/control/cbetab.h"

#include "data/grid/grid_scroll_codes.h"
#include "platform/ui/stretch_handle.h"

#include <algorithm>

namespace {
// The new position for a scroll code; other codes (a dragged thumb among
// them) leave it where it is.
int scrolled(int pos, int code, int thumb, int line, int page) {
  switch (code) {
    case scLineUp: return pos - line;
    case scLineDown: return pos + line;
    case scPageUp: return pos - page;
    case scPageDown: return pos + page;
    case scThumbPosition: return thumb;
    default: return pos;
  }
}
}  // namespace

void TCBETAB::closeFramedBox() {
  // Handles framing a box would no longer lie over it once the view moves.
  if (stretchHandle && stretchHandle->Attached()) {
    stretchHandle->Detach();
    UnActiveEditBox();
  }
}

void TCBETAB::WMHScroll(int code, int pos) {
  closeFramedBox();
  const int now = std::clamp(scrolled(hPos, code, pos, 20, 50), 0, std::max(0, hMax));
  if (now == hPos) return;
  const int d = hPos - now;  // how far the contents move right
  originX += d;
  hPos = now;
  const QRect c = clientArea();
  const int w = std::min(std::abs(d), c.width());
  const QRect uncovered = d > 0 ? QRect(c.left(), c.top(), w, c.height())
                                : QRect(c.right() + 1 - w, c.top(), w, c.height());
  scrollRect = {uncovered.left(), uncovered.top(), uncovered.right() + 1, uncovered.bottom() + 1};
  scrollBarsChanged();
  update();
}

void TCBETAB::WMVScroll(int code, int pos) {
  closeFramedBox();
  const int now = std::clamp(scrolled(vPos, code, pos, 50, 50), 0, std::max(0, vMax));
  if (now == vPos) return;
  const int d = now - vPos;  // how far the contents move up
  originY -= d;
  vPos = now;
  const QRect c = clientArea();
  const int h = std::min(std::abs(d), c.height());
  const QRect uncovered = d > 0 ? QRect(c.left(), c.bottom() + 1 - h, c.width(), h)
                                : QRect(c.left(), c.top(), c.width(), h);
  scrollRect = {uncovered.left(), uncovered.top(), uncovered.right() + 1, uncovered.bottom() + 1};
  if (displayMode && d > 0) scrollRect.top = std::max(0, scrollRect.top - d);
  scrollBarsChanged();
  update();
}
