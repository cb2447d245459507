#include "platform/ui/keyboard_conventions.h"

#include "platform/ui/confirming_button.h"
#include "platform/ui/modal_focus_return.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace ui {

namespace {

constexpr const char* kFilterName = "ui.keyboardConventions";

class KeyboardConventions final : public QObject {
 public:
  explicit KeyboardConventions(QObject* parent) : QObject(parent) { setObjectName(kFilterName); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Polished before it is first shown, so before a dialog looks for an
    // auto-default button to make its default: no push button is one. An
    // explicit default (setDefault) is unaffected.
    if (event->type() == QEvent::Polish) {
      if (auto* push = qobject_cast<QPushButton*>(watched)) push->setAutoDefault(false);
      return false;
    }
    // Shown: a dialog's confirming button becomes its default, before the
    // dialog gives the focus to its first field.
    if (event->type() == QEvent::Show) {
      if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow()) defaultToConfirming(dialog);
      return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // Push and tool buttons alike (the arrows that move between units are
    // tool buttons in the Tab order); check boxes and radio buttons keep
    // Return for the dialog's default button.
    QAbstractButton* button = qobject_cast<QPushButton*>(watched);
    if (!button) button = qobject_cast<QToolButton*>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible()) return false;
    button->click();
    return true;
  }
};

}  // namespace

void installKeyboardConventions() {
  installModalFocusReturn();
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || app->findChild<QObject*>(kFilterName, Qt::FindDirectChildrenOnly)) return;
  app->installEventFilter(new KeyboardConventions(app));
}

}  // namespace ui
