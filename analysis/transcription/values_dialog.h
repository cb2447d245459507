#pragma once
// A set-up dialog that closes only once its OK has accepted the values: the
// title bar's close and Esc do nothing before that.
#include <QDialog>

class QCloseEvent;

namespace quelvora {

class ValuesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ValuesDialog(QWidget* owner) : QDialog(owner) {}
  bool accepted() const { return accepted_; }

 protected:
  // Marks the values accepted and closes the dialog.
  void acceptValues();
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  bool accepted_ = false;
};

}  // namespace quelvora
