#include "platform/ui/close_path_dialog.h"

#include "platform/ui/leave_step.h"

#include <QAbstractButton>
#include <QCloseEvent>

namespace ui {

void ClosePathDialog::setCloseButton(QAbstractButton* button) { closeButton_ = button; }

void ClosePathDialog::reject() {
  if (leaving_) {
    QDialog::reject();
    return;
  }
  // The field being typed in is left before the close button does its work.
  if (!leaveFocusedField(this, LeaveFor::Close)) return;
  // A close button that itself rejects comes back here and closes.
  if (closeButton_ && !pressing_ && closeButton_->isEnabled()) {
    pressing_ = true;
    closeButton_->click();
    pressing_ = false;
    return;
  }
  close();
}

void ClosePathDialog::closeEvent(QCloseEvent* e) {
  if (!canClose()) {
    e->ignore();
    return;
  }
  closing();
  // QDialog's own close event rejects a visible dialog, which lands in
  // reject() above and hides it with the rejected result.
  leaving_ = true;
  QDialog::closeEvent(e);
  leaving_ = false;
}

}  // namespace ui
