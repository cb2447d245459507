/*
 * Flags acceptance before accept(), so canClose lets the dialog close.
 */
#include "platform/ui/values_dialog.h"

namespace ui {

void ValuesDialog::acceptValues() {
  accepted_ = true;
  accept();
}

}  // namespace ui
