#pragma once
// The mouse as an operator moves it over a window: each event goes to the
// widget that lies under the point (a child such as an editor laid over a
// cell, else the window itself), and from a press to its release to the
// widget that took the press, as the windowing system's implicit grab does.
// Points are in the window's coordinates.
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

namespace testsupport {

class Pointer {
 public:
  explicit Pointer(QWidget& window) : window_(window) {}

  // The widget a press at `p` reaches.
  QWidget* under(QPoint p) const {
    QWidget* child = window_.childAt(p);
    return child ? child : &window_;
  }

  void press(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    grab_ = under(p);
    held_ |= button;
    send(grab_, QEvent::MouseButtonPress, p, button);
  }
  // With a button held the move goes to the widget that took the press;
  // without one (a hover) to the widget under the point.
  void move(QPoint p) { send(held_ ? grab_.data() : under(p), QEvent::MouseMove, p, Qt::NoButton); }
  void release(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* to = grab_ ? grab_.data() : under(p);
    held_ &= ~button;
    send(to, QEvent::MouseButtonRelease, p, button);
    if (!held_) grab_.clear();
  }
  // The button comes up where the window does not hear it (another
  // application took the release): nothing is sent, later moves are hovers.
  void releaseUnheard() {
    held_ = Qt::NoButton;
    grab_.clear();
  }
  void click(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    press(p, button);
    release(p, button);
  }
  // A double click comes through the window as the windowing system
  // delivers it: a click, then a second press that the window hears and
  // the widget under the point gets as the double click, and its release.
  void doubleClick(QPoint p) {
    QWidget* top = window_.window();
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, window_.mapTo(top, p));
  }
  // Pressed at `from`, moved in a few steps to `to` and released there.
  void drag(QPoint from, QPoint to, int steps = 4) {
    press(from);
    for (int i = 1; i <= steps; ++i) move(from + (to - from) * i / steps);
    release(to);
  }
  // Notches of the wheel (positive: away from the operator) over `p`: to the
  // widget under the point, and on to its parents while none takes it.
  void wheel(QPoint p, int notches = 1) {
    QWidget* to = under(p);
    const QPoint local = to->mapFrom(&window_, p);
    QWheelEvent e(QPointF(local), QPointF(to->mapToGlobal(local)), QPoint(), QPoint(0, 120 * notches), held_,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::instance()->notify(to, &e);
  }

 private:
  void send(QWidget* to, QEvent::Type type, QPoint p, Qt::MouseButton button) {
    if (!to) return;
    const QPoint local = to->mapFrom(&window_, p);
    QMouseEvent e(type, QPointF(local), QPointF(to->mapToGlobal(local)), button, held_, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::instance()->notify(to, &e);
  }

  QWidget& window_;
  QPointer<QWidget> grab_;
  Qt::MouseButtons held_;
};

// Where a part of a scroll bar lies (SC_ScrollBarAddLine, SubLine, AddPage,
// SubPage, Slider), in the bar's coordinates, as its style draws it now.
inline QRect barPart(const QScrollBar* bar, QStyle::SubControl part) {
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.subControls = QStyle::SC_All;
  opt.orientation = bar->orientation();
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.pageStep = bar->pageStep();
  opt.singleStep = bar->singleStep();
  opt.sliderPosition = bar->sliderPosition();
  opt.sliderValue = bar->value();
  opt.upsideDown = bar->invertedAppearance();
  if (bar->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
}

}  // namespace testsupport
