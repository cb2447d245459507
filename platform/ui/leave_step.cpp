#include "platform/ui/leave_step.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QShortcutEvent>
#include <QStyle>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include <algorithm>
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

// A button that acts on a click without taking the focus (a tool bar's
// buttons, a button set to take none): the click leaves no field by itself.
// A tool button that only drops its menu down does nothing yet: the item
// chosen from the menu acts.
bool actsWithoutFocus(const QWidget* w, const QMouseEvent* e) {
  const auto* button = qobject_cast<const QAbstractButton*>(w);
  if (!button || e->button() != Qt::LeftButton || !button->isEnabled()) return false;
  if (button->focusPolicy() & Qt::ClickFocus) return false;
  if (const auto* tool = qobject_cast<const QToolButton*>(button)) {
    const bool hasMenu = tool->menu() || (tool->defaultAction() && tool->defaultAction()->menu());
    if (hasMenu && tool->popupMode() == QToolButton::InstantPopup) return false;
  }
  return button->rect().contains(e->position().toPoint());
}

// A scroll bar of a list, a grid or any scrolled view only moves the view.
bool scrollsAnArea(const QAbstractSlider* slider) {
  for (QWidget* w = slider->parentWidget(); w; w = w->parentWidget()) {
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w))
      return area->horizontalScrollBar() == slider || area->verticalScrollBar() == slider;
    if (w->isWindow()) break;
  }
  return false;
}

// The control whose value the wheel over w turns: a drop-down, a spin box
// or a slider (w itself or the control it is part of, as the edit of a spin
// box).
QWidget* turnedByWheel(QWidget* w) {
  for (; w; w = w->parentWidget()) {
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) return w;
    if (const auto* slider = qobject_cast<QAbstractSlider*>(w)) return scrollsAnArea(slider) ? nullptr : w;
    if (w->isWindow()) break;
  }
  return nullptr;
}

// An action's or a shortcut's key that belongs to the field itself (set on
// the field or on a widget inside it) is the field's own, as its pop-up is.
bool ownedByField(const QWidget* field, const QObject* target) {
  for (const QObject* o = target->parent(); o; o = o->parent()) {
    if (o->isWidgetType()) {
      if (inside(field, static_cast<const QWidget*>(o))) return true;
      break;
    }
  }
  if (const auto* action = qobject_cast<const QAction*>(target)) {
    for (const QObject* o : action->associatedObjects())
      if (o->isWidgetType() && inside(field, static_cast<const QWidget*>(o))) return true;
  }
  return false;
}

// An item a menu can trigger: enabled, no separator, no submenu.
bool triggers(const QAction* a) { return a && a->isEnabled() && !a->isSeparator() && !a->menu(); }

// The widget a menu drops from (a menu bar, a button, a window), past the
// menus it is a submenu of; none for a menu of no widget.
QWidget* menuOwner(QWidget* menu) {
  QWidget* w = menu;
  while (w && w->isWindow() && w->windowType() == Qt::Popup) w = w->parentWidget();
  return w;
}

// The text a key types: something printable (a letter, a digit, a space).
bool typesText(const QKeyEvent* key) {
  const QString t = key->text();
  return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isPrint(); });
}

// The result a dialog had when it was shown (0 when exec() or open() showed
// it), kept on the dialog.
constexpr char kResultShown[] = "_leave_step_result_shown";

class LeaveSteps final : public QObject {
 public:
  explicit LeaveSteps(QObject* parent) : QObject(parent) {}

  // Runs field's step unless it passed already for the event being handled.
  bool run(QWidget* field) {
    if (!wouldRun(field)) return true;
    StepHolder* holder = holderOf<StepHolder>(field);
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

  // The field has a step that has not passed for the event being handled,
  // and no step of its window is running (what a step does leaves nothing).
  bool wouldRun(QWidget* field) const {
    const StepHolder* holder = holderOf<StepHolder>(field);
    return holder && holder->step && passed_ != field && !stepRunningIn(field->window());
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
      case QEvent::KeyPress:
        return watched->isWidgetType() && keyPress(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(e));
      case QEvent::Close: return watched->isWidgetType() && close(static_cast<QWidget*>(watched), e);
      case QEvent::Show:
        if (watched->isWidgetType()) shown(static_cast<QWidget*>(watched));
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (watched->isWindowType()) {
          windowPress(static_cast<QWindow*>(watched), e);
          return false;
        }
        return watched->isWidgetType() && press(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(e));
      case QEvent::MouseMove:
        // A menu is chosen from by the release of a button pressed on it or
        // dragged onto it.
        if (auto* menu = qobject_cast<QMenu*>(watched); menu && static_cast<QMouseEvent*>(e)->buttons())
          menuDown_ = menu;
        return false;
      case QEvent::MouseButtonRelease:
        return watched->isWidgetType() && release(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(e));
      case QEvent::Wheel: return watched->isWidgetType() && wheel(static_cast<QWidget*>(watched), e);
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
    // The second click of a double click whose first click the field
    // refused: the refusal stands, told once.
    const bool refusedAlready = reason == Qt::MouseFocusReason && repeat_;
    if (!refusedAlready && run(field)) return false;
    if (reason == Qt::MouseFocusReason) {
      // The press (or the wheel) that moved the focus is dropped.
      dropPress_ = true;
      settleLater();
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

  // A double click reaches the window as a second press that no widget gets
  // and then the double click itself, which the widget under it gets (and
  // which gives the focus as a press does). After a click the field refused
  // it is the same gesture.
  void windowPress(QWindow* window, QEvent* e) {
    if (e->type() != QEvent::MouseButtonDblClick) return;
    repeat_ = refusedClick_ && refusedClick_->window()->windowHandle() == window;
    if (repeat_) settleLater();
  }

  bool press(QWidget* at, QMouseEvent* e) {
    const bool again = repeat_ && e->type() == QEvent::MouseButtonDblClick;
    repeat_ = false;
    if (dropPress_) {
      // The press that moved the focus out of a field that refused.
      dropPress_ = false;
      return dropClick(at, e);
    }
    // The double click on a button that takes no focus, after its first
    // click was refused.
    if (again) {
      settleLater();
      return dropClick(at, e);
    }
    refusedClick_ = nullptr;  // a new click
    menuDown_ = qobject_cast<QMenu*>(at);
    if (!actsWithoutFocus(at, e)) return false;
    QWidget* focused = at->window()->focusWidget();
    QWidget* field = fieldOf(focused);
    if (!field || inside(field, at) || !leavable(field, focused)) return false;
    if (isFreeCloseButton(field->window(), at)) return false;
    if (run(field)) return false;
    settleLater();
    return dropClick(at, e);
  }

  // The control pressed does nothing, and its release neither.
  bool dropClick(QWidget* at, QMouseEvent* e) {
    dropRelease_ = true;
    refusedClick_ = at;
    menuDown_ = nullptr;
    e->accept();
    return true;
  }

  bool release(QWidget* at, QMouseEvent* e) {
    QMenu* down = menuDown_;
    menuDown_ = nullptr;
    if (dropRelease_) {
      dropRelease_ = false;
      e->accept();
      return true;
    }
    // A menu item chosen by the release of the button (as QMenu does: on the
    // item made current by the press or the drag).
    auto* menu = qobject_cast<QMenu*>(at);
    if (!menu || menu != down) return false;
    QAction* item = menu->actionAt(e->position().toPoint());
    if (item != menu->activeAction() || !triggers(item)) return false;
    return chooseFromMenu(menu, item, e);
  }

  bool wheel(QWidget* at, QEvent* e) {
    if (dropPress_) {
      // The wheel that moved the focus out of a field that refused (a
      // control that takes the focus by the wheel) turns nothing.
      dropPress_ = false;
      e->accept();
      return true;
    }
    QWidget* control = turnedByWheel(at);
    if (!control || !control->isEnabled()) return false;
    QWidget* focused = control->window()->focusWidget();
    QWidget* field = fieldOf(focused);
    if (!field || inside(field, control) || !leavable(field, focused)) return false;
    if (run(field)) return false;
    e->accept();
    return true;
  }

  bool shortcut(QObject* target, QEvent* e) {
    QWidget* focused = QApplication::focusWidget();
    QWidget* field = fieldOf(focused);
    if (!field || !leavable(field, focused)) return false;
    if (target->isWidgetType()) {
      // A mnemonic of a control.
      auto* to = static_cast<QWidget*>(target);
      if (inside(field, to) || to->window() != field->window()) return false;
      if (isFreeCloseButton(field->window(), to)) return false;
    } else {
      // The key of an action (a menu's, a tool bar's) or of a shortcut: it
      // acts without moving the focus. An ambiguous key triggers nothing.
      if (!qobject_cast<QAction*>(target) && !qobject_cast<QShortcut*>(target)) return false;
      if (static_cast<QShortcutEvent*>(e)->isAmbiguous() || ownedByField(field, target)) return false;
    }
    if (run(field)) return false;
    e->accept();
    return true;
  }

  bool keyPress(QWidget* at, QKeyEvent* key) {
    // An Alt chord that reaches a widget was no mnemonic of the window: it
    // types nothing (Ctrl with Alt is AltGr on some layouts and types). A
    // menu takes its own letters with Alt as without.
    const Qt::KeyboardModifiers mods = key->modifiers();
    if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && typesText(key) &&
        !qobject_cast<QMenu*>(at) && !qobject_cast<QMenuBar*>(at)) {
      key->accept();
      return true;
    }
    if (auto* menu = qobject_cast<QMenu*>(at)) return menuKey(menu, key);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((mods & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // The key reaches the window's focused control first, then climbs.
    QWidget* field = fieldOf(at);
    if (!field || at != at->window()->focusWidget() || !leavable(field, at)) return false;
    const StepHolder* holder = holderOf<StepHolder>(field);
    if (holder->returnKey == ReturnKey::Kept || !defaultButtonOf(field->window())) return false;
    if (run(field)) return false;
    key->accept();
    return true;
  }

  // The keys that trigger a menu's current item, as QMenu takes them.
  bool menuKey(QMenu* menu, QKeyEvent* key) {
    const int k = key->key();
    const bool spaceChooses = menu->style()->styleHint(QStyle::SH_Menu_SpaceActivatesItem, nullptr, menu);
    const bool chooses = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Select ||
                         (k == Qt::Key_Space && spaceChooses);
    QAction* item = menu->activeAction();
    if (!chooses || !triggers(item)) return false;
    return chooseFromMenu(menu, item, key);
  }

  // An item chosen from a menu while the window under the menu has a field
  // with a step to run: the menus close first (as a chosen item closes them,
  // so that the step's message stands on the window alone), then the step
  // runs, and the item triggers only when it passed. The item's action
  // triggers itself: the menu's triggered() and what exec() returns do not
  // tell of it.
  bool chooseFromMenu(QMenu* menu, QAction* item, QEvent* e) {
    QWidget* owner = menuOwner(menu);
    QWidget* window = owner ? owner->window() : QApplication::activeWindow();
    if (!window) return false;
    QWidget* focused = window->focusWidget();
    QWidget* field = fieldOf(focused);
    if (!field || !leavable(field, focused) || (owner && inside(field, owner)) || !wouldRun(field)) return false;
    e->accept();
    QPointer<QAction> chosen(item);
    for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();
    if (run(field) && chosen) chosen->activate(QAction::Trigger);
    return true;
  }

  bool close(QWidget* window, QEvent* e) {
    if (!window->isWindow() || !window->isVisible() || closesFreely(window)) return false;
    auto* dialog = qobject_cast<QDialog*>(window);
    if (dialog) unmute(dialog);
    QWidget* focused = window->focusWidget();
    QWidget* field = fieldOf(focused);
    if (!field || !leavable(field, focused)) return false;
    if (run(field)) return false;
    e->ignore();
    if (dialog) keepOpen(dialog);
    return true;
  }

  void shown(QWidget* w) {
    if (!w->isWindow()) return;
    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->setProperty(kResultShown, dialog->result());
  }

  // QDialog::done() sets the result before it closes the dialog, and sends
  // accepted() or rejected() and finished() after the close, whether it
  // closed or not. A close the field refused changes nothing: the result
  // goes back to what it was when the dialog was shown, and the dialog's
  // signals are held until done() has returned (the next new close, or the
  // event loop, gives them back).
  void keepOpen(QDialog* dialog) {
    const QVariant shownResult = dialog->property(kResultShown);
    dialog->setResult(shownResult.isValid() ? shownResult.toInt() : 0);
    if (dialog->signalsBlocked()) return;  // the program holds them itself
    dialog->blockSignals(true);
    muted_.emplace_back(dialog);
    QMetaObject::invokeMethod(
        this,
        [this] {
          for (const QPointer<QDialog>& d : muted_)
            if (d) d->blockSignals(false);
          muted_.clear();
        },
        Qt::QueuedConnection);
  }

  void unmute(QDialog* dialog) {
    auto it = std::find(muted_.begin(), muted_.end(), dialog);
    if (it == muted_.end()) return;
    dialog->blockSignals(false);
    muted_.erase(it);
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

  void settleLater() { QMetaObject::invokeMethod(this, &LeaveSteps::settleDrop, Qt::QueuedConnection); }

  void settleDrop() {
    dropPress_ = false;
    repeat_ = false;
    if (QGuiApplication::mouseButtons() == Qt::NoButton) dropRelease_ = false;
  }

  std::vector<QPointer<QWidget>> running_;  // the windows whose field's step runs now
  QPointer<QWidget> passed_;  // the field whose step passed for the event being handled
  bool clearQueued_ = false;
  bool restoring_ = false;    // the focus is being given back to a field that refused
  bool dropPress_ = false;    // the press or wheel that moved the focus is dropped
  bool dropRelease_ = false;  // the release of a dropped press is dropped
  QPointer<QWidget> refusedClick_;  // the widget whose click the field refused last
  bool repeat_ = false;             // a double click after a refused click is being delivered
  QPointer<QMenu> menuDown_;        // the menu the button was pressed on or dragged onto
  std::vector<QPointer<QDialog>> muted_;  // dialogs whose refused done() is returning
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
