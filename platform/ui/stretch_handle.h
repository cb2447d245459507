#pragma once
// `TStretchHandle`: sizing handles around a widget. Attached to a target
// (a sibling in the same parent), the handle widget lies over it, a frame a
// few pixels larger, with eight grip squares on its corners and edges.
// Dragging a grip sizes the frame, dragging anywhere else inside it moves
// the frame; the target itself stays where it is. When the button is
// released, OnMouseUp tells the owner, who reads the frame (geometry(), in
// the parent's coordinates) and moves or sizes what the target stands for.
//
// A drag never takes the frame out of the confining rectangle (the parent's
// whole area unless set), or further out than it already was, and never
// leaves it smaller than the minimum size; a click without moving leaves it
// exactly as it was.
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>

class TStretchHandle : public QWidget {
 public:
  // Grips, also the hit-test results of gripAt (None: inside, not on a grip).
  enum Grip { None, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

  explicit TStretchHandle(QWidget* parent);

  // Lays the handles over `target` (a child of the same parent) and shows
  // them; a previous target is let go first.
  void Attach(QWidget* target);
  // Hides the handles and lets the target go; nothing when not attached.
  void Detach();
  // True while attached to a target that still exists.
  bool Attached() const { return !target_.isNull(); }
  QWidget* target() const { return target_.data(); }

  // How far the frame reaches beyond the target on each side.
  void setFrameMargins(const QMargins& m) { margins_ = m; }
  QMargins frameMargins() const { return margins_; }
  // The rectangle (parent coordinates) the frame must stay within; a null
  // rectangle confines it to the parent's area.
  void setConfine(const QRect& r) { confine_ = r; }
  // The smallest frame a drag can leave.
  void setMinimumFrame(const QSize& s) { minFrame_ = s; }
  QSize minimumFrame() const { return minFrame_; }

  // The grip under a point in the handle's own coordinates.
  Grip gripAt(const QPoint& p) const;
  // Side of a grip square in pixels.
  static constexpr int gripSize = 6;

  // Released after a move or a size (or a plain click): button, modifiers
  // and the point in the handle's own coordinates.
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseUp;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  QRect gripRect(Grip g) const;
  QRect confinement() const;
  // The frame for the drag so far: the start frame moved, or one or two of
  // its edges moved, by the mouse's travel, confined and at least minimal.
  QRect dragged(const QPoint& travel) const;

  QPointer<QWidget> target_;
  QMargins margins_{3, 3, 3, 3};
  QRect confine_;
  QSize minFrame_{12, 10};
  Grip grip_ = None;
  bool pressed_ = false;
  QPoint pressAt_;   // parent coordinates
  QRect startFrame_; // parent coordinates
};
