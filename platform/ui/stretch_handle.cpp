/*
 * Gives the sizing handle its behaviour. Attach lays the widget over its target, enlarged by the
 * margins. A press records the grip hit, the start frame and the press point. Each move or release
 * recomputes the frame in dragged() from the travel since the press. Hovering with no button held
 * only sets the cursor for the grip underneath. The release applies the last frame and clears the
 * pressed state before calling OnMouseUp, so the owner reads the finished geometry.
 */
#include "platform/ui/stretch_handle.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

TStretchHandle::TStretchHandle(QWidget* parent) : QWidget(parent) {
  // Transparent between the grips: the target shows through.
  setAutoFillBackground(false);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  setCursor(Qt::SizeAllCursor);
  hide();
}

void TStretchHandle::Attach(QWidget* target) {
  Detach();
  if (!target) return;
  target_ = target;
  pressed_ = false;
  // With the default 3-pixel margins, a 100×20 target at (10,10) gives a 106×26 frame at (7,7).
  setGeometry(target->geometry().marginsAdded(margins_));
  show();
  raise();
  update();
}

void TStretchHandle::Detach() {
  if (target_.isNull() && isHidden()) return;
  target_.clear();
  pressed_ = false;
  hide();
}

QRect TStretchHandle::gripRect(Grip g) const {
  const int w = width(), h = height(), s = gripSize;
  // cx and cy centre the edge grips, while rx and by put the grips flush with the far sides; for a
  // 106×26 frame: cx 50, cy 10, rx 100, by 20.
  const int cx = (w - s) / 2, cy = (h - s) / 2, rx = w - s, by = h - s;
  switch (g) {
    case TopLeft: return {0, 0, s, s};
    case Top: return {cx, 0, s, s};
    case TopRight: return {rx, 0, s, s};
    case Right: return {rx, cy, s, s};
    case BottomRight: return {rx, by, s, s};
    case Bottom: return {cx, by, s, s};
    case BottomLeft: return {0, by, s, s};
    case Left: return {0, cy, s, s};
    case None: break;
  }
  return {};
}

TStretchHandle::Grip TStretchHandle::gripAt(const QPoint& p) const {
  // Corners first: on a small frame the edge grips overlap them.
  for (Grip g : {TopLeft, TopRight, BottomRight, BottomLeft, Top, Right, Bottom, Left})
    if (gripRect(g).contains(p)) return g;
  return None;
}

QRect TStretchHandle::confinement() const {
  if (!confine_.isNull()) return confine_;
  return parentWidget() ? parentWidget()->rect() : QRect(QPoint(0, 0), size());
}

QRect TStretchHandle::dragged(const QPoint& travel) const {
  // A click without travel leaves the frame exactly as it was.
  if (travel.isNull()) return startFrame_;
  const QRect c = confinement();
  // Edges as far sides (right = left + width), in parent coordinates.
  const int cl = c.left(), ct = c.top(), cr = c.left() + c.width(), cb = c.top() + c.height();
  const int mw = minFrame_.width(), mh = minFrame_.height();
  const int l0 = startFrame_.left(), t0 = startFrame_.top();
  const int r0 = l0 + startFrame_.width(), b0 = t0 + startFrame_.height();

  if (grip_ == None) {
    // The frame goes no further out of the confining rectangle than it
    // already was (a frame partly outside is not pulled in by a move).
    const int dx = std::clamp(travel.x(), std::min(0, cl - l0), std::max(0, cr - r0));
    const int dy = std::clamp(travel.y(), std::min(0, ct - t0), std::max(0, cb - b0));
    return startFrame_.translated(dx, dy);
  }
  const bool moveLeft = grip_ == TopLeft || grip_ == Left || grip_ == BottomLeft;
  const bool moveRight = grip_ == TopRight || grip_ == Right || grip_ == BottomRight;
  const bool moveTop = grip_ == TopLeft || grip_ == Top || grip_ == TopRight;
  const bool moveBottom = grip_ == BottomLeft || grip_ == Bottom || grip_ == BottomRight;
  int l = l0, t = t0, r = r0, b = b0;
  // Left stays at least mw left of the right edge and goes no further out than the confinement or
  // its own start: l0 = 20, r = 120, mw = 12, cl = 0 and travel -50 give max(min(-30, 108), 0) =
  // 0.
  if (moveLeft) l = std::max(std::min(l0 + travel.x(), r - mw), std::min(l0, cl));
  if (moveRight) r = std::min(std::max(r0 + travel.x(), l + mw), std::max(r0, cr));
  if (moveTop) t = std::max(std::min(t0 + travel.y(), b - mh), std::min(t0, ct));
  if (moveBottom) b = std::min(std::max(b0 + travel.y(), t + mh), std::max(b0, cb));
  // Width and height are never less than one pixel, whatever the edges came to.
  return {l, t, std::max(1, r - l), std::max(1, b - t)};
}

void TStretchHandle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (pressed_) {
    // Where the frame will go.
    QPen pen(Qt::black, 1, Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  for (Grip g : {TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left})
    p.fillRect(gripRect(g), Qt::black);
}

void TStretchHandle::mousePressEvent(QMouseEvent* e) {
  // Ignored presses go on to the parent.
  if (e->button() != Qt::LeftButton || !Attached()) {
    e->ignore();
    return;
  }
  grip_ = gripAt(e->position().toPoint());
  pressed_ = true;
  // The press point and start frame are kept in parent coordinates because the handle itself moves
  // during the drag, shifting its local coordinates.
  pressAt_ = mapToParent(e->position().toPoint());
  startFrame_ = geometry();
  update();
}

void TStretchHandle::mouseMoveEvent(QMouseEvent* e) {
  const QPoint local = e->position().toPoint();
  if (!pressed_) {
    switch (gripAt(local)) {
      case TopLeft:
      case BottomRight: setCursor(Qt::SizeFDiagCursor); break;
      case TopRight:
      case BottomLeft: setCursor(Qt::SizeBDiagCursor); break;
      case Top:
      case Bottom: setCursor(Qt::SizeVerCursor); break;
      case Left:
      case Right: setCursor(Qt::SizeHorCursor); break;
      case None: setCursor(Qt::SizeAllCursor); break;
    }
    return;
  }
  // The travel is always measured from the press, so each move recomputes from startFrame_ rather
  // than adding up steps.
  const QRect r = dragged(mapToParent(local) - pressAt_);
  if (r != geometry()) setGeometry(r);
  update();
}

void TStretchHandle::mouseReleaseEvent(QMouseEvent* e) {
  if (!pressed_ || e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  const QRect r = dragged(mapToParent(e->position().toPoint()) - pressAt_);
  if (r != geometry()) setGeometry(r);
  pressed_ = false;
  update();
  // The point passed is in the handle's coordinates after the frame has been set.
  if (OnMouseUp) {
    const QPoint at = e->position().toPoint();
    OnMouseUp(e->button(), e->modifiers(), at.x(), at.y());
  }
}
