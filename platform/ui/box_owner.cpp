#include "platform/ui/box_owner.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace ui {

namespace {

// The windows that had the keyboard, in the order they last had it (the
// latest last): where the operator was working. The window manager raises
// a window as it gives it the keyboard, so, always-on-top windows apart,
// this is also how they lie over one another.
class WorkedInWindows final : public QObject {
 public:
  explicit WorkedInWindows(QObject* parent) : QObject(parent) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate)
      if (QWidget* w = QApplication::activeWindow()) note(w);
    return false;
  }

  // Latest first.
  std::vector<QWidget*> latestFirst() const {
    std::vector<QWidget*> out;
    for (auto it = order_.rbegin(); it != order_.rend(); ++it)
      if (*it) out.push_back(*it);
    return out;
  }

 private:
  void note(QWidget* w) {
    std::erase_if(order_, [w](const QPointer<QWidget>& p) { return !p || p == w; });
    order_.emplace_back(w);
  }

  std::vector<QPointer<QWidget>> order_;
};

// This module's watcher (a control loaded into a host program carries its
// own copy of this code, and its own watcher), made on first need.
WorkedInWindows* watcher() {
  static QPointer<WorkedInWindows> mine;
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return nullptr;
  if (!mine) {
    mine = new WorkedInWindows(app);
    app->installEventFilter(mine);
  }
  return mine;
}

// Watching starts with the application, so that the first box already
// knows where the operator has been.
void startWatching() { watcher(); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startWatching)

namespace {

// w is owner or one of the windows it owns (at any depth).
bool owns(const QWidget* owner, const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (w == owner) return true;
  return false;
}

// A real window (no menu or tip) shown on the screen, not minimised.
bool shownWindow(const QWidget* w) {
  if (!w || !w->isWindow() || !w->isVisible() || w->isMinimized()) return false;
  switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
      return false;
    default:
      return true;
  }
}

}  // namespace

bool workableWindow(const QWidget* w) {
  if (!shownWindow(w)) return false;
  const QWidget* modal = QApplication::activeModalWidget();
  return !modal || owns(modal, w);
}

QWidget* boxOwner() {
  QWidget* active = QApplication::activeWindow();
  if (active && active->isVisible()) return active;
  if (WorkedInWindows* w = watcher())
    for (QWidget* window : w->latestFirst())
      if (workableWindow(window)) return window;
  if (QWidget* modal = QApplication::activeModalWidget(); workableWindow(modal)) return modal;
  QWidget* any = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!workableWindow(window)) continue;
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return window;
    if (!any) any = window;
  }
  return any;
}

namespace {

// w or a window owning it asks to stay on top: the window manager keeps it
// in the layer above the normal windows.
bool inTopLayer(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (w->isWindow() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return true;
  return false;
}

// An always-on-top window of the program up on the screen (not box): a
// real, shown, not minimised window that asks to stay on top.
bool onTopAndUp(const QWidget* w, const QWidget* box) {
  return w != box && shownWindow(w) && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// The always-on-top window of the program a box should stand on: the one
// the operator worked in last (the window manager raised it then), else
// the first one up; null when none is up.
QWidget* topWindowUp(const QWidget* box) {
  if (WorkedInWindows* w = watcher())
    for (QWidget* window : w->latestFirst())
      if (onTopAndUp(window, box)) return window;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (onTopAndUp(window, box)) return window;
  return nullptr;
}

}  // namespace

void keepAboveProgramWindows(QWidget* box) {
  if (!box) return;
  // A box owned by an always-on-top window, or by one such a window owns,
  // is in that window's layer already, and shown over it.
  if (inTopLayer(box->parentWidget())) return;
  QWidget* top = topWindowUp(box);
  if (!top) return;
  box->createWinId();
  top->createWinId();
  if (QWindow* handle = box->windowHandle()) handle->setTransientParent(top->windowHandle());
}

}  // namespace ui
