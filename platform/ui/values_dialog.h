#pragma once
// A set-up dialog that closes only once its OK has accepted the values: the
// title bar's close, Esc and reject() from anywhere do nothing before that.
#include "platform/ui/close_path_dialog.h"

namespace ui {

class ValuesDialog : public ClosePathDialog {
  Q_OBJECT

 public:
  explicit ValuesDialog(QWidget* owner) : ClosePathDialog(owner) {}
  bool accepted() const { return accepted_; }

 protected:
  // Marks the values accepted and closes the dialog.
  void acceptValues();
  bool canClose() override { return accepted_; }

 private:
  bool accepted_ = false;
};

}  // namespace ui
