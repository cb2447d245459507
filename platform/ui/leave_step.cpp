#include "platform/ui/leave_step.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <utility>
#include <vector>

namespace ui {

namespace {

// The step a field declared, kept as a child of the field so that it goes
// with it. Found by its class, so a module (a control loaded into a host
// program) only ever runs the steps of its own fields.
class StepHolder final : public QObject {
  Q_OBJECT

 public:
  StepHolder(QWidget* field, LeaveStep s, ReturnKey r) : QObject(field), step(std::move(s)), returnKey(r) {}

  LeaveStep step;
  ReturnKey returnKey;
};

// A window that closes without asking its fields, and the button that
// closes it.
class FreeExit final : public QObject {
  Q_OBJECT

 public:
  FreeExit(QWidget* window, QAbstractButton* button) : QObject(window), closeButton(button) {}
  QPointer<QAbstractButton> closeButton;
};

template <class T>
T* holderOf(const QWidget* w) {
  return w ? w->findChild<T*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The field w belongs to: w itself or the nearest widget around it in its
// window that declared a step (the edit inside a spin box, the in-place
// editor of a grid).
QWidget* fieldOf(QWidget* w) {
  for (; w; w = w->parentWidget()) {
    if (holderOf<StepHolder>(w)) return w;
    if (w->isWindow()) break;
  }
  return nullptr;
}

bool inside(const QWidget* outer, const QWidget* w) { return w && (w == outer || outer->isAncestorOf(w)); }

bool closesFreely(const QWidget* window) { return holderOf<FreeExit>(window) != nullptr; }

bool isFreeCloseButton(const QWidget* window, const QObject* w) {
  const FreeExit* free = holderOf<FreeExit>(window);
  return free && free->closeButton && free->closeButton == w;
}

// A field that can be left now: shown and open to the operator. A field the
// program itself disables or hides while it holds the focus is not left by
// the operator.
bool leavable(const QWidget* field, const QWidget* focused) {
  return field->isVisible() && field->isEnabled() && (!focused || (focused->isVisible() && focused->isEnabled()));
}

QPushButton* defaultButtonOf(const QWidget* window) {
  const auto* dialog = qobject_cast<const QDialog*>(window);
  if (!dialog) return nullptr;
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->window() == dialog && b->isDefault() && b->isVisible() && b->isEnabled()) return b;
  return nullptr;
}

class LeaveSteps final : public QObject {
 public:
  explicit LeaveSteps(QObject* parent) : QObject(parent) {}

  // Runs field's step unless it passed already for the event being handled.
  bool run(QWidget* field) {
    StepHolder* holder = holderOf<StepHolder>(field);
    if (!holder || !holder->step || passed_ == field || stepRunningIn(field->window())) return true;
    QPointer<QWidget> guard(field);
    QPointer<QWidget> window(field->window());
    running_.push_back(window);
    bool ok = false;
    try {
      ok = holder->step();
    } catch (...) {
      ok = false;  // a step that fails keeps the field, as a refusal does
    }
    running_.pop_back();
    if (ok && guard) markPassed(field);
    return ok;
  }

  // A step of a field of this window is running: what it does to the focus
  // (a message, its own setFocus) leaves no other field of the window. The
  // windows it opens have fields and steps of their own.
  bool stepRunningIn(const QWidget* window) const {
    for (const QPointer<QWidget>& w : running_)
      if (w == window) return true;
    return false;
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::FocusOut: return watched->isWidgetType() && focusOut(static_cast<QWidget*>(watched), e);
      case QEvent::Shortcut: return shortcut(watched, e);
      case QEvent::KeyPress: return watched->isWidgetType() && keyPress(static_cast<QWidget*>(watched), e);
      case QEvent::Close: return watched->isWidgetType() && close(static_cast<QWidget*>(watched), e);
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (!dropPress_ || !watched->isWidgetType()) return false;
        // The press that moved the focus out of a field that refused: the
        // control pressed does nothing, and its release neither.
        dropPress_ = false;
        dropRelease_ = true;
        e->accept();
        return true;
      case QEvent::MouseButtonRelease:
        if (!dropRelease_ || !watched->isWidgetType()) return false;
        dropRelease_ = false;
        e->accept();
        return true;
      default: return false;
    }
  }

 private:
  bool focusOut(QWidget* left, QEvent* e) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
    if (restoring_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
        reason == Qt::MenuBarFocusReason)
      return false;
    QWidget* field = fieldOf(left);
    if (!field) return false;
    // No control takes the focus: the program cleared it, or the field is
    // being destroyed. The operator leaves nothing.
    QWidget* next = QApplication::focusWidget();
    if (!next || inside(field, next)) return false;
    // The focus went to another window (a dialog of the field's own step).
    if (next->window() != field->window()) return false;
    if (!leavable(field, left)) return false;
    if ((reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason) &&
        isFreeCloseButton(field->window(), next))
      return false;
    QPointer<QWidget> back(left);
    QPointer<QWidget> taker(next);
    if (run(field)) return false;
    if (reason == Qt::MouseFocusReason) {
      dropPress_ = true;
      QMetaObject::invokeMethod(this, &LeaveSteps::settleDrop, Qt::QueuedConnection);
    }
    // The focus goes back to the field, unless the step itself put it
    // somewhere of its own choice.
    QWidget* now = QApplication::focusWidget();
    if (back && (now == taker || !now || !now->isVisible())) {
      restoring_ = true;
      back->setFocus(Qt::OtherFocusReason);
      restoring_ = false;
    }
    // The control that took the focus for a moment may have been drawn as
    // focused meanwhile (while the message was up); it is drawn again.
    if (taker) {
      taker->update();
      for (QWidget* part : taker->findChildren<QWidget*>()) part->update();
    }
    // The field's own handling of the loss (a grid closing its editor and
    // storing the text) does not run: the field is not left.
    return back != nullptr;
  }

  bool shortcut(QObject* target, QEvent* e) {
    if (!target->isWidgetType()) return false;
    auto* to = static_cast<QWidget*>(target);
    QWidget* focused = QApplication::focusWidget();
    QWidget* field = fieldOf(focused);
    if (!field || inside(field, to) || to->window() != field->window() || !leavable(field, focused)) return false;
    if (isFreeCloseButton(field->window(), to)) return false;
    if (run(field)) return false;
    e->accept();
    return true;
  }

  bool keyPress(QWidget* at, QEvent* e) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // The key reaches the window's focused control first, then climbs.
    QWidget* field = fieldOf(at);
    if (!field || at != at->window()->focusWidget() || !leavable(field, at)) return false;
    const StepHolder* holder = holderOf<StepHolder>(field);
    if (holder->returnKey == ReturnKey::Kept || !defaultButtonOf(field->window())) return false;
    if (run(field)) return false;
    e->accept();
    return true;
  }

  bool close(QWidget* window, QEvent* e) {
    if (!window->isWindow() || !window->isVisible() || closesFreely(window)) return false;
    QWidget* focused = window->focusWidget();
    QWidget* field = fieldOf(focused);
    if (!field || !leavable(field, focused)) return false;
    if (run(field)) return false;
    e->ignore();
    return true;
  }

  void markPassed(QWidget* field) {
    passed_ = field;
    if (!clearQueued_) {
      clearQueued_ = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            clearQueued_ = false;
            passed_ = nullptr;
          },
          Qt::QueuedConnection);
    }
  }

  void settleDrop() {
    dropPress_ = false;
    if (QGuiApplication::mouseButtons() == Qt::NoButton) dropRelease_ = false;
  }

  std::vector<QPointer<QWidget>> running_;  // the windows whose field's step runs now
  QPointer<QWidget> passed_;  // the field whose step passed for the event being handled
  bool clearQueued_ = false;
  bool restoring_ = false;    // the focus is being given back to a field that refused
  bool dropPress_ = false;
  bool dropRelease_ = false;
};

// This module's own filter (a host program may have one of its own).
LeaveSteps* steps() {
  static QPointer<LeaveSteps> filter;
  if (!filter) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return nullptr;
    filter = new LeaveSteps(app);
    app->installEventFilter(filter);
  }
  return filter;
}

}  // namespace

void setLeaveStep(QWidget* field, LeaveStep step, ReturnKey returnKey) {
  if (!field) return;
  delete holderOf<StepHolder>(field);
  if (!step) return;
  steps();
  new StepHolder(field, std::move(step), returnKey);
}

bool leaveFocusedField(QWidget* window, LeaveFor why) {
  if (!window) return true;
  window = window->window();
  if (why == LeaveFor::Close && closesFreely(window)) return true;
  QWidget* focused = window->focusWidget();
  QWidget* field = fieldOf(focused);
  if (!field || !leavable(field, focused)) return true;
  LeaveSteps* filter = steps();
  return !filter || filter->run(field);
}

void setCloseAlwaysAllowed(QWidget* window, QAbstractButton* closeButton) {
  if (!window) return;
  steps();
  delete holderOf<FreeExit>(window);
  new FreeExit(window, closeButton);
}

}  // namespace ui

#include "leave_step.moc"
