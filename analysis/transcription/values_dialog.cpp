/*
 * acceptValues sets the flag before accept. closeEvent and reject refuse while the flag is unset,
 * so only the close that follows an OK goes through.
 */
#include "analysis/transcription/values_dialog.h"

#include <QCloseEvent>

namespace quelvora {

void ValuesDialog::acceptValues() {
  accepted_ = true;
  accept();
}

void ValuesDialog::closeEvent(QCloseEvent* e) {
  if (!accepted_) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void ValuesDialog::reject() {
  if (accepted_) QDialog::reject();
}

}  // namespace quelvora
