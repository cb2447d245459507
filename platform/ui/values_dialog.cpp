#include "analysis/transcription/values_dialog.h"

namespace quelvora {

void ValuesDialog::acceptValues() {
  accepted_ = true;
  accept();
}

}  // namespace quelvora
