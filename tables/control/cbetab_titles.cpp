// The head and stub beside an embedded record grid. The grid scrolls by
// itself; the column heads above it and the stub cells left of it are the
// layout's, drawn shifted by the grid's horizontal scroll (heads) and its
// first shown data row (stub). Drawing happens in renderTo; the operations
// here fit the grid window and ask for the areas to be painted again.
#include "data/grid/cb_grid.h"
#include "tables/control/cbetab.h"

#include <QMetaObject>
#include <QPainter>
#include <algorithm>

namespace {

bx shiftedBy(const bx& c, std::int32_t dx, std::int32_t dy) {
  bx s = c;
  s.left += dx;
  s.right += dx;
  s.top += dy;
  s.bottom += dy;
  return s;
}

}  // namespace

TCBGrid* TCBETAB::embeddedGrid() const {
  bx g;
  if (!readVMMCell(gridCell, g)) return nullptr;
  return g.grid;
}

int TCBETAB::SetGridCol(TCBGrid* grid) {
  if (!grid || !firstLine) return -1;
  bx head;
  if (!readVMMCell(firstLine->firstBelow, head) || !head.bottomLine) return -1;
  // The label row: the first cell under the stub head's bottom line ("甲"),
  // then two steps along its bottom line to the first data column's label.
  std::int32_t slot = head.bottomLine->firstBelow;
  for (int step = 0; step < 2 && slot != noSlot; ++step) {
    bx c;
    if (!readVMMCell(slot, c)) return -1;
    slot = c.nextBottom;
  }
  const int guard = pool().slotCount();
  for (std::int32_t k = 1; slot != noSlot && k < grid->ColCount() && k <= guard; ++k) {
    bx c;
    if (!readVMMCell(slot, c)) break;
    grid->SetColWidths(k, std::max(0, c.right - c.left - 1));
    slot = c.nextBottom;
  }
  return -1;
}

std::int32_t TCBETAB::hiddenWidth() const {
  const TCBGrid* g = embeddedGrid();
  if (!g) return 0;
  std::int32_t h = 0;
  for (std::int32_t i = g->FixedCols(); i < g->LeftCol() && i < g->ColCount(); ++i) h += g->GetColWidths(i) + 1;
  return h;
}

std::int32_t TCBETAB::shownWidth() const {
  const TCBGrid* g = embeddedGrid();
  if (!g) return 0;
  std::int32_t s = 0;
  for (std::int32_t i = g->LeftCol(); i < g->ColCount(); ++i) s += g->GetColWidths(i) + 1;
  return s;
}

std::int32_t TCBETAB::firstShownRow() const {
  const TCBGrid* g = embeddedGrid();
  if (!g) return 0;
  return std::max(0, g->rowWindow().topPosition() - 1);
}

void TCBETAB::TitleMoveFunc(int, int) {
  // The grid tells before its LeftCol or TopRow changes: fit and repaint
  // once the event has run its course.
  if (fitQueued_) return;
  fitQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        fitQueued_ = false;
        DrawTitleCol();
      },
      Qt::QueuedConnection);
}

void TCBETAB::GridFitBounds() {
  TCBGrid* g = embeddedGrid();
  bx c;
  if (!g || !readVMMCell(gridCell, c)) return;
  const QRect client = clientArea();
  const std::int32_t clientRight = client.x() + client.width();
  const std::int32_t clientBottom = client.y() + client.height();
  std::int32_t h = std::max(0, g->recordCount - firstShownRow()) * rowHeight;
  std::int32_t w = shownWidth();
  const std::int32_t x = c.left + originX, y = c.top + originY;
  if (clientRight < x + w) w = clientRight - x + 1;
  if (clientBottom < y + h) h = clientBottom - y + 1;
  g->setGeometry(x, y, std::max(0, w), std::max(0, h));
  g->update();
  update();
}

QRect TCBETAB::headArea() const {
  bx head;
  if (!firstLine || !readVMMCell(firstLine->firstBelow, head) || !head.bottomLine) return {};
  bx label;
  std::int32_t bottom = head.bottom;
  if (readVMMCell(head.bottomLine->firstBelow, label)) bottom = label.bottom;
  const QRect client = clientArea();
  const int left = head.right + originX;
  const int top = firstLine->y + originY - 1;
  return QRect(QPoint(left, top), QPoint(client.x() + client.width() - 1, bottom + originY));
}

void TCBETAB::DrawTitleCol() {
  if (TCBGrid* g = embeddedGrid()) {
    const QRect area = headArea();
    if (g->geometry().right() < area.right() || g->width() != std::max(0, shownWidth())) GridFitBounds();
  }
  update(headArea());
}

bool TCBETAB::ScrollJL() {
  if (!embeddedGrid()) return true;
  changeGuoLuText();
  // The grid is in the middle of a move: it is refitted (its height follows
  // the rows left below its first one) once the move is done.
  TitleMoveFunc(0, 0);
  bx c;
  if (readVMMCell(gridCell, c) && firstLine) {
    const QRect client = clientArea();
    update(QRect(QPoint(firstLine->left + originX, c.top + originY),
                 QPoint(c.left + originX, client.bottom())));
  }
  return true;
}

void TCBETAB::GetTitleColCells() {
  bx head;
  if (!firstLine || !readVMMCell(firstLine->firstBelow, head)) return;
  std::vector<std::int32_t> cells;
  const int guard = pool().slotCount();
  int lines = 0;
  for (const hx* l = firstLine; l && lines <= guard; l = l->next, ++lines)
    walkTopChain(l->firstBelow, [&](std::int32_t s) {
      const bx* c = pool().at(s);
      if (c->left >= head.right && s != gridCell) cells.push_back(s);
    });
  headCells = std::move(cells);
}

void TCBETAB::drawHeadCells(const QRect& client) {
  if (headCells.empty() || !firstLine) return;
  const QRect area = headArea().intersected(client);
  if (area.isEmpty()) return;
  QPainter& p = *canvas_;
  p.save();
  p.fillRect(area, Qt::white);
  p.setClipRect(area);
  const std::int32_t H = hiddenWidth();
  const std::int32_t tableRight = firstLine->right;
  for (std::int32_t slot : headCells) {
    bx c;
    if (!readVMMCell(slot, c)) continue;
    const bx s = shiftedBy(c, originX - H, originY);
    USER_DrawText(s);
    USER_Line(s.left, s.top, s.right, s.top, s.topType);
    if (c.bottomLine && !c.bottomLine->next) USER_Line(s.left, s.bottom, s.right, s.bottom, s.bottomType);
    USER_Line(s.left, s.top, s.left, s.bottom, s.leftType);
    if (c.right == tableRight) USER_Line(s.right, s.top, s.right, s.bottom, s.rightType);
  }
  p.restore();
}

void TCBETAB::drawStubCells(const QRect&) {
  if (stubCells.empty() || !firstLine) return;
  const TCBGrid* g = embeddedGrid();
  const std::int32_t pairs = static_cast<std::int32_t>(stubCells.size() / 2);
  const std::int32_t f = std::min(firstShownRow(), pairs);
  const std::int32_t e = g ? std::min(f + g->visibleRows, pairs) : pairs;
  const bool rowLines = !g || g->showRowLines != 0;
  const std::int32_t dy = f * rowHeight;
  const std::int32_t tableRight = firstLine->right;
  for (std::int32_t i = f; i < e; ++i)
    for (std::int32_t k = 0; k < 2; ++k) {
      bx c;
      if (!readVMMCell(stubCells[static_cast<std::size_t>(2 * i + k)], c)) continue;
      const bx s = shiftedBy(c, originX, originY - dy);
      USER_DrawText(s);
      const bool onLast = c.bottomLine && !c.bottomLine->next;
      if (rowLines) {
        USER_Line(s.left, s.top, s.right, s.top, s.topType);
        USER_Line(s.left, s.bottom, s.right, s.bottom, s.bottomType);
      } else if (onLast) {
        USER_Line(s.left, s.bottom, s.right, s.bottom, s.bottomType);
      } else if (i == f) {
        USER_Line(s.left, s.top, s.right, s.top, s.topType);
      }
      USER_Line(s.left, s.top, s.left, s.bottom, s.leftType);
      if (c.right == tableRight) USER_Line(s.right, s.top, s.right, s.bottom, s.rightType);
    }
}

void TCBETAB::drawGridUnderline(const QRect& client) {
  const TCBGrid* g = embeddedGrid();
  bx c;
  if (!g || !readVMMCell(gridCell, c)) return;
  const std::int32_t y = c.top + (g->RowCount() - 1) * rowHeight + originY;
  const std::int32_t x0 = c.left + originX;
  const QRect strip(QPoint(x0, y), QPoint(client.right(), y));
  QPainter& p = *canvas_;
  p.save();
  p.fillRect(strip, Qt::white);
  p.setClipRect(strip.adjusted(0, 0, 1, 0));
  const std::int32_t right = c.right + originX - hiddenWidth();
  USER_Line(x0, y, right, y, borderThin);
  p.restore();
  // The table's right edge beside the grid's last column, when the grid
  // cell ends the table and that column is in view.
  if (firstLine && c.right == firstLine->right && right <= client.right())
    USER_Line(right, c.top + originY, right, y, c.rightType);
}
