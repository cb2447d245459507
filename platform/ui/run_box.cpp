#include "platform/ui/run_box.h"

#include "platform/ui/box_owner.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <QPointer>

namespace ui::detail {

namespace {

// The window the operator was working in as box opens: the active one, else
// (none active: a dialog has just closed) the window box belongs to.
QWidget* windowWorkedIn(const QDialog* box) {
  QWidget* active = QApplication::activeWindow();
  if (active && active != box && active->isVisible()) return active;
  QWidget* owner = box->parentWidget();
  return owner ? owner->window() : nullptr;
}

// Hands the keyboard back to window once the box has gone. The window
// manager gives it to the window the box was transient for, and a box
// standing on an always-on-top window of the program is transient for that
// one: left to the window manager, the keys would go to it (a viewer beside
// the window worked in) and not to the field the operator was typing in.
// The request follows the box's closing on the same connection, so the
// window manager reads it after the closing and the window keeps the
// keyboard, with the widget that had the focus in it.
void giveKeysBack(QWidget* window) {
  if (workableWindow(window)) window->activateWindow();
}

// As the box closes it becomes transient for the window worked in: the
// window manager hands the keyboard back to the window a closing box was
// transient for, and a box standing on an always-on-top window was
// transient for that one. The close is heard by the application's filter,
// before the box hides (a dialog's done() keeps its own close event from
// the box's own filters).
class ClosingOwner final : public QObject {
 public:
  ClosingOwner(QDialog* box, QWidget* workedIn) : box_(box), workedIn_(workedIn) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~ClosingOwner() override { QCoreApplication::instance()->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Close && watched == box_ && workedIn_) {
      QWindow* box = box_->windowHandle();
      QWindow* owner = workedIn_->windowHandle();
      if (box && owner && box != owner) box->setTransientParent(owner);
    }
    return false;
  }

 private:
  QPointer<QDialog> box_;
  QPointer<QWidget> workedIn_;
};

}  // namespace

bool runBox(QDialog* box, const std::function<bool(QDialog&)>& chosen) {
  QPointer<QDialog> up = box;
  const QPointer<QWidget> workedIn = windowWorkedIn(box);
  keepAboveProgramWindows(box);
  {
    const ClosingOwner owner(box, workedIn);
    box->exec();
  }
  giveKeysBack(workedIn);
  if (!up) return false;
  const bool first = chosen && chosen(*box);
  delete box;
  return first;
}

}  // namespace ui::detail
