/*
 * Wraps a QZEditCore in a Qt widget: key presses, committed input-method text and mouse presses
 * become core operations, and apply() turns each operation's result into a repaint, a message to
 * the layout control through onParentMessage, or a beep with a dialog. Typed text is first encoded
 * to GB2312 and then fed byte by byte through insertChar. Painting lends the widget's QPainter to
 * the core's layout only for the length of Draw. Mouse events move the caret locally first and are
 * then handed on in parent coordinates through onParentMouse, but only while the current layout
 * has an active cell.
 */
#include "tables/control/qz_edit.h"

#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/layout/layout_model.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The frame's thickness: clientRect shrinks by it on each side, painting and mouse points are
// shifted by it, and the caret rectangle given to the input method adds it back.
constexpr int border = 1;  // the editor's one-pixel frame
constexpr int caretWidth = 2;
constexpr int msgGotFocus = 2024;
constexpr int msgLostFocus = 2025;
}  // namespace

TQZEDIT::TQZEDIT(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setContentsMargins(border, border, border, border);
  setCursor(Qt::IBeamCursor);
  // Moves without a button are handed on too: over the open cell the layout
  // control's edge cursors and states are those of the cell's inside.
  setMouseTracking(true);
}

TQZEDIT::~TQZEDIT() = default;

LayoutRect TQZEDIT::clientRect() const {
  // Clamped so a widget smaller than its frame gets an empty area, e.g. a 100 x 30 widget gives
  // {0, 0, 98, 28} and a 1 x 1 widget gives {0, 0, 0, 0}.
  return {0, 0, std::max(0, width() - 2 * border), std::max(0, height() - 2 * border)};
}

void TQZEDIT::SetEditText(const bx& cell, int, int) {
  if (!cell.fontName.empty()) font_.face = cell.fontName;
  font_.pixelHeight = cell.fontHeight;
  core.load(clientRect(), static_cast<std::uint8_t>(cell.align), cell.text, font_);
  update();
}

void TQZEDIT::SetFont(const ui::FontSpec& font) {
  font_.face = font.face;
  font_.pixelHeight = font.pixelHeight;
}

void TQZEDIT::EditInit(const ui::FontSpec* font) {
  if (font) SetFont(*font);
  // An empty text, centred both ways, regardless of any alignment the previous layout had.
  core.load(clientRect(), alignCentre | alignVCentre, {}, font_);
  update();
}

void TQZEDIT::SetCanvas() {
  // Passes no painter: the layout is bound to a canvas only inside paintEvent.
  if (core.info) core.info->SetCanvasRect(nullptr, clientRect());
}

void TQZEDIT::draw() { update(); }

void TQZEDIT::SetCursorPos() {
  core.SetCursorPos();
  update();
}

void TQZEDIT::apply(QZEditResult r) {
  switch (r.kind) {
    case QZEditResult::Changed:
    case QZEditResult::CaretMoved: update(); break;
    case QZEditResult::ToParent:
      if (onParentMessage) onParentMessage(r.message);
      break;
    case QZEditResult::TooManyLines:
      ui::errorBeep();
      ui::seam().question(QString(), QStringLiteral("行数太多"), QStringLiteral("确定"),
                          QStringLiteral("取消"));
      break;
    case QZEditResult::Refused: ui::errorBeep(); break;
    case QZEditResult::Nothing: break;
  }
}

int TQZEDIT::insertChar(unsigned char ch) {
  // Returns 1 when the byte went into the line (a lead byte still waiting for its trail counts)
  // and 0 when it was refused, its trail was dropped, or there is no layout; the caret's line is
  // not changed by insertChar, so both reads see the same slot.
  const std::size_t before = core.info ? core.info->lines[static_cast<std::size_t>(core.line)].size() : 0;
  apply(core.insertChar(ch));
  return core.info && core.info->lines[static_cast<std::size_t>(core.line)].size() != before ? 1 : 0;
}
void TQZEDIT::OnKeyEnter() { apply(core.OnKeyEnter()); }
void TQZEDIT::OnKeyLeft() { apply(core.OnKeyLeft()); }
void TQZEDIT::OnKeyRight() { apply(core.OnKeyRight()); }
void TQZEDIT::OnKeyUp() { apply(core.OnKeyUp()); }
void TQZEDIT::OnKeyDown() { apply(core.OnKeyDown()); }
void TQZEDIT::deleteChar() { apply(core.deleteChar()); }
void TQZEDIT::replaceText(std::string_view text) { apply(core.replaceText(text)); }
void TQZEDIT::backChar() { apply(core.backChar()); }

void TQZEDIT::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(Qt::black);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  if (!core.info) return;
  // The layout works in client-area coordinates, so the painter is moved inside the frame before
  // Draw.
  p.translate(border, border);
  p.setBrush(Qt::white);
  // The painter lives only in this call, so the pointer is cleared straight after Draw.
  core.info->canvas = &p;
  core.info->Draw();
  core.info->canvas = nullptr;
  if (hasFocus()) {
    // The caret is drawn only while focused; focusOutEvent's repaint is what removes it.
    p.fillRect(QRect(core.caretX, core.caretY, caretWidth, core.info->lineHeight()), Qt::black);
  }
}

void TQZEDIT::resizeEvent(QResizeEvent*) {
  if (!core.info) return;
  core.resize(clientRect());
  update();
}

void TQZEDIT::focusInEvent(QFocusEvent*) {
  if (core.info) SetCursorPos();
  if (onParentMessage) onParentMessage(msgGotFocus);
}

void TQZEDIT::focusOutEvent(QFocusEvent*) {
  update();
  if (onParentMessage) onParentMessage(msgLostFocus);
}

void TQZEDIT::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Backspace: backChar(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: OnKeyEnter(); return;
    case Qt::Key_Left: OnKeyLeft(); return;
    case Qt::Key_Right: OnKeyRight(); return;
    case Qt::Key_Up: OnKeyUp(); return;
    case Qt::Key_Down: OnKeyDown(); return;
    case Qt::Key_Delete: deleteChar(); return;
    // Esc is not typed: it goes on to the window, as from the grids' cell
    // editors, and leaves it as the window's close button does.
    case Qt::Key_Escape: e->ignore(); return;
    default: break;
  }
  // Ctrl and Alt combinations are never typed; they go to QWidget's default handling.
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
    QWidget::keyPressEvent(e);
    return;
  }
  if (!e->text().isEmpty()) typeText(e->text());
  else QWidget::keyPressEvent(e);
}

void TQZEDIT::inputMethodEvent(QInputMethodEvent* e) {
  if (!e->commitString().isEmpty()) typeText(e->commitString());
  // Accepted even when nothing was committed, so preedit-only events stop here.
  e->accept();
}

QVariant TQZEDIT::inputMethodQuery(Qt::InputMethodQuery query) const {
  // caretX and caretY are inside the frame, so the border is added back for the input method's
  // window position.
  if (query == Qt::ImCursorRectangle && core.info)
    return QRect(core.caretX + border, core.caretY + border, caretWidth, core.info->lineHeight());
  return QWidget::inputMethodQuery(query);
}

void TQZEDIT::typeText(const QString& typed) {
  if (!core.info) return;
  QString bad;
  // On failure `bad` receives the character that has no GB2312 form, and nothing of the text is
  // typed.
  const auto gb = text::encode(typed, &bad);
  if (!gb) {
    ui::errorBeep();
    ui::seam().information(QStringLiteral("提示"),
                           QStringLiteral("字符“%1”不能保存，请改用其他字符!").arg(bad));
    return;
  }
  for (unsigned char b : *gb)
    if ((b >= 32 && b <= 126) || b >= 160) insertChar(b);
}

void TQZEDIT::forwardMouse(int message, const QMouseEvent& e) {
  // Only while the current layout edits a cell: the layout control then
  // takes the mouse over its editor as its own (block selection, cursor).
  if (!CurCBETAB || CurCBETAB->activeCell == noSlot) return;
  if (onParentMouse && parentWidget())
    onParentMouse(message, mapTo(parentWidget(), e.position().toPoint()), e.buttons());
}

void TQZEDIT::mousePressEvent(QMouseEvent* e) {
  if (!core.info) return;
  setFocus(Qt::MouseFocusReason);
  // The core's hit test works inside the frame, so the border is taken off first.
  const QPoint at = e->position().toPoint() - QPoint(border, border);
  core.hitTest(at.x(), at.y());
  update();
  forwardMouse(qzMouseDown, *e);
}

void TQZEDIT::mouseMoveEvent(QMouseEvent* e) {
  // With mouse tracking on, moves without a button reach here too and are forwarded the same way.
  if (core.info) forwardMouse(qzMouseMove, *e);
}

void TQZEDIT::mouseReleaseEvent(QMouseEvent* e) {
  if (core.info) forwardMouse(qzMouseUp, *e);
}

void TQZEDIT::mouseDoubleClickEvent(QMouseEvent* e) {
  // Without a handler the double click is left to QWidget.
  if (onDoubleClick) onDoubleClick();
  else QWidget::mouseDoubleClickEvent(e);
}
