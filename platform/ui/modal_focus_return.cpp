/*
 * An application-wide filter watches modal windows being hidden and puts the keyboard right once
 * the event loop runs again. Each hide notes the window owning the dialog; only the first hide of
 * a batch queues settle, and later ones just count. settle acts only when two or more dialogs
 * closed together, and picks the topmost modal dialog still open, else the noted owner window.
 */
#include "platform/ui/modal_focus_return.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

// Object name by which installModalFocusReturn finds a filter already installed, also one
// installed by another module's copy.
constexpr const char* kFilterName = "ui.modalFocusReturn";

// w is owner or one of the windows it owns (at any depth).
bool owns(const QWidget* owner, const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (w == owner) return true;
  return false;
}

class ModalFocusReturn final : public QObject {
 public:
  explicit ModalFocusReturn(QObject* parent) : QObject(parent) { setObjectName(kFilterName); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Hide || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || !w->isModal()) return false;
    if (QWidget* owner = w->parentWidget()) below_ = owner->window();
    // The dialogs that close before the event loop runs again close in one go.
    if (closed_++ == 0) QMetaObject::invokeMethod(this, &ModalFocusReturn::settle, Qt::QueuedConnection);
    return false;
  }

 private:
  void settle() {
    const int closed = closed_;
    closed_ = 0;
    QWidget* target = QApplication::activeModalWidget();
    if (!target) target = below_;
    below_ = nullptr;
    // A single closing is left to the window manager, and a hidden or minimized window is never
    // activated.
    if (closed < 2 || !target || !target->isVisible() || target->isMinimized()) return;
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible() && owns(target, active)) return;
    target->activateWindow();
  }

  // A QPointer, so an owner window destroyed before settle runs reads as null.
  QPointer<QWidget> below_;
  int closed_ = 0;
};

}  // namespace

void installModalFocusReturn() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || app->findChild<QObject*>(kFilterName, Qt::FindDirectChildrenOnly)) return;
  app->installEventFilter(new ModalFocusReturn(app));
}

}  // namespace ui
