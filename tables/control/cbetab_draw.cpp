/*
 * Paints the table control. paintEvent hands the client area to renderTo, which sets the painter
 * as canvas_ and then draws the cells, the boxes, the queued exclusive-or rectangles and any
 * line-drag feedback. USER_Line, drawCellText and invertRect draw only while canvas_ is set. Cells
 * and boxes are kept in table coordinates: edit mode shifts the painter by the origin, while
 * display mode and the boxes add the origin to each record. During painting, MoveEdit moves the
 * editor over the active cell or open box.
 */
#include "tables/control/cbetab.h"

#include "platform/ui/font_faces.h"
#include "platform/ui/qt_text_metrics.h"
#include "platform/ui/stretch_handle.h"
#include "tables/control/qz_edit.h"
#include "tables/control/qz_edit_info.h"
#include "tables/definition/disk_tab.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// Works on a copy, so the stored record keeps its table coordinates; left 10 and right 50 with dx
// 5 become 15 and 55.
bx shifted(bx c, int dx, int dy) {
  c.left += dx;
  c.right += dx;
  c.top += dy;
  c.bottom += dy;
  return c;
}

// Only cells whose bottom line is the last one draw a bottom edge; every other bottom is drawn as
// the top edge of a cell below.
bool onLastLine(const bx& c) { return c.bottomLine && c.bottomLine->next == nullptr; }

}  // namespace

void TCBETAB::draw() { update(); }

void TCBETAB::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The corner between the two scroll bars belongs to no child.
  const QRect c = clientArea();
  // The area right of and below the client rectangle is the scroll-bar corner; the overshoot past
  // the widget is clipped.
  if (c != rect()) p.fillRect(QRect(c.right() + 1, c.bottom() + 1, width(), height()), palette().window());
  renderTo(p, c);
}

void TCBETAB::renderTo(QPainter& p, const QRect& client) {
  // canvas_ is valid only until the end of this call; drawing helpers called at any other time do
  // nothing.
  canvas_ = &p;
  p.save();
  p.setClipRect(client);
  p.fillRect(client, Qt::white);
  p.setBrush(Qt::white);
  p.setPen(Qt::black);
  if (firstLine) {
    if (displayMode) {
      drawDisplayMode(client);
    } else {
      // Edit mode draws in table coordinates through a shifted origin.
      p.translate(originX, originY);
      drawEditMode(client);
      p.translate(-originX, -originY);
    }
    drawBoxes();
  }
  // Each queued rectangle is drawn as four exclusive-or lines.
  for (const QRect& r : xorRects_) {
    USER_Line(r.left(), r.top(), r.right(), r.top(), borderDragFeedback);
    USER_Line(r.left(), r.bottom(), r.right(), r.bottom(), borderDragFeedback);
    USER_Line(r.left(), r.top(), r.left(), r.bottom(), borderDragFeedback);
    USER_Line(r.right(), r.bottom(), r.right(), r.top(), borderDragFeedback);
  }
  if (dragShown_) {
    // A line drag's feedback: cyan in exclusive-or (so red over white).
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(QColor(0, 255, 255), 1, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(*dragShown_);
    p.restore();
  }
  p.restore();
  canvas_ = nullptr;
}

void TCBETAB::USER_Line(int x0, int y0, int x1, int y1, int type) {
  if (!canvas_) return;
  QPen pen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap);
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  switch (type) {
    case borderThick: pen.setWidth(2); break;
    case borderThin:
    case borderDoubleThin:
    case borderThinThick: break;
    case borderErase: pen.setColor(Qt::white); break;
    case borderDragFeedback:
      pen.setColor(QColor(255, 0, 0));
      mode = QPainter::RasterOp_SourceXorDestination;
      break;
    // An unknown type draws nothing.
    default: return;
  }
  QPainter& p = *canvas_;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setCompositionMode(mode);
  p.setPen(pen);
  p.drawLine(x0, y0, x1, y1);
  p.restore();
}

const ui::TextMetrics& TCBETAB::metricsFor(const ui::FontSpec& font) {
  // Metrics are built once per face and pixel height and then reused from the map for every later
  // cell in that font.
  auto& m = metrics_[{font.face, font.pixelHeight}];
  if (!m) m = std::make_unique<ui::QtTextMetrics>(ui::makeFont(font));
  return *m;
}

void TCBETAB::USER_DrawText(const bx& cell) { drawCellText(cell, true); }

void TCBETAB::drawCellText(const bx& cell, bool erase) {
  // The text is inset 3 pixels left and top and 2 right and bottom, so a cell 9 pixels wide or 7
  // high gets no text.
  if (!canvas_ || cell.right - cell.left <= 9 || cell.bottom - cell.top <= 7 || cell.text.empty())
    return;
  // A cell without a face name keeps the face of the previously drawn cell.
  if (!cell.fontName.empty()) canvasFont_.face = cell.fontName;
  canvasFont_.pixelHeight = cell.fontHeight;
  TQZ_EDITINFO info;
  info.InitInfo(canvas_, {cell.left + 3, cell.top + 3, cell.right - 2, cell.bottom - 2});
  info.flags = static_cast<std::uint8_t>(cell.align);
  info.SetText(cell.text);
  info.SetFont(canvasFont_, &metricsFor(canvasFont_));
  canvas_->save();
  // erase paints white behind the text; transparent leaves what lies under it, such as overlapping
  // boxes.
  canvas_->setBrush(erase ? QBrush(Qt::white) : QBrush(Qt::transparent));
  info.Draw();
  canvas_->restore();
}

void TCBETAB::drawEdges(const bx& c, std::int32_t tableRight) {
  USER_Line(c.left, c.top, c.right, c.top, c.topType);
  if (onLastLine(c)) USER_Line(c.left, c.bottom, c.right, c.bottom, c.bottomType);
  USER_Line(c.left, c.top, c.left, c.bottom, c.leftType);
  // Inner right edges are skipped because they are the left edges of the neighbouring cells.
  if (tableRight) USER_Line(c.right, c.top, c.right, c.bottom, c.rightType);
}

void TCBETAB::invertRect(const LayoutRect& r) {
  if (!canvas_) return;
  QPainter& p = *canvas_;
  p.save();
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  // Exclusive-or with white inverts the area, and a second call restores it.
  p.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), Qt::white);
  p.restore();
}

void TCBETAB::drawDisplayMode(const QRect& client) {
  // Only the cells outside the data area; the data rows are the embedded
  // grid's, and a data area without a grid shows nothing.
  const std::int32_t tableRight = firstLine->right;
  for (std::int32_t slot : fixedCells) {
    bx c;
    if (!readVMMCell(slot, c)) continue;
    const bx s = shifted(c, originX, originY);
    USER_DrawText(s);
    USER_Line(s.left, s.top, s.right, s.top, s.topType);
    if (onLastLine(c)) USER_Line(s.left, s.bottom, s.right, s.bottom, s.bottomType);
    USER_Line(s.left, s.top, s.left, s.bottom, s.leftType);
    if (c.right == tableRight) USER_Line(s.right, s.top, s.right, s.bottom, s.rightType);
  }
  // The heads and the stub follow the grid's scroll.
  drawHeadCells(client);
  drawStubCells(client);
  drawGridUnderline(client);
}

void TCBETAB::drawEditMode(const QRect& client) {
  const std::int32_t tableRight = firstLine->right;
  // Both walks are capped by the slot count, so a chain that loops back on itself still ends.
  const int guard = pool().slotCount();
  int lines = 0;
  for (const hx* l = firstLine; l && l->y + originY < client.bottom() + 1 && lines <= guard;
       l = l->next, ++lines) {
    std::int32_t slot = l->firstBelow;
    for (int steps = 0; slot != noSlot && steps < guard; ++steps) {
      bx c;
      if (!readVMMCell(slot, c)) break;
      const std::int32_t next = c.nextTop;
      // A cell starting past the client's right edge ends this line's walk.
      if (c.left + originX > client.right()) break;
      if (c.right + originX >= client.left() && c.bottom + originY >= client.top()) {
        drawEdges(c, c.right == tableRight);
        // The active cell's text is shown by the editor and is not painted beneath it.
        if (slot != activeCell) USER_DrawText(c);
        if (c.selected == 1) invertRect(c.rect());
      }
      slot = next;
    }
  }
  bx active;
  if (activeCell != noSlot && readVMMCell(activeCell, active)) {
    // Keeps the editor over the active cell after a scroll changes the origin.
    MoveEdit(active);
    editor->update();
  }
}

void TCBETAB::drawBoxes() {
  // Boxes are kept in table coordinates and drawn with the origin added, in
  // both modes (the painter is not shifted here).
  auto drawBox = [&](const bx& box) {
    if (box.active) {
      // While the sizing handles frame it, the editor stays where the box
      // was until they are released.
      if (!stretchHandle || !stretchHandle->Attached()) {
        MoveEdit(box);
        editor->update();
      }
      return;
    }
    // Boxes may overlap (a note above the first item box, the up note
    // beside a long title): one box's text must not blank another's.
    drawCellText(shifted(box, originX, originY), false);
  };
  for (const auto& box : textBoxes) drawBox(*box);
  for (std::size_t j = 0; j < itemBoxes.size(); ++j) {
    bx& box = *itemBoxes[j];
    // In display mode, an item box that is not being edited takes fresh text from itemBoxText on
    // every paint.
    if (displayMode && !box.active) box.text = itemBoxText(static_cast<int>(j));
    drawBox(box);
  }
}

void TCBETAB::MoveEdit(const bx& r) {
  if (!editor) return;
  // A box from 0 to 100 gives an editor at 3 that is 95 wide, ending 2 pixels inside the right
  // edge.
  const QRect where(r.left + originX + 3, r.top + originY + 3, (r.right - r.left) - 5,
                    (r.bottom - r.top) - 5);
  // The geometry is set only when it changes, so painting does not keep moving the editor.
  if (editor->geometry() != where) editor->setGeometry(where);
}

void TCBETAB::DrawXORRect(int left, int top, int right, int bottom) {
  const QRect r(QPoint(left + originX, top + originY), QPoint(right + originX, bottom + originY));
  // Toggles the rectangle: a second call with the same coordinates removes it.
  auto it = std::find(xorRects_.begin(), xorRects_.end(), r);
  if (it != xorRects_.end()) xorRects_.erase(it);
  else xorRects_.push_back(r);
  update();
}
