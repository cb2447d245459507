#pragma once
// A dialog with one way out: its close button, the title bar's close, Esc
// and reject() from any caller all take the close event's path, so the check
// that may keep the dialog open (canClose) and the work done on leaving
// (closing) run however the operator leaves it. A window whose close button
// does more than close (saves, asks, copies) names that button: Esc and
// reject() then press it, as the close button's own work is the window's way
// out. accept() and done() stay direct: a dialog's own OK has done its work
// before it calls them. The field being typed in is left first, however the
// dialog is left (leave_step.h).
#include <QDialog>
#include <QPointer>

class QAbstractButton;
class QCloseEvent;

namespace ui {

class ClosePathDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ClosePathDialog(QWidget* owner = nullptr, Qt::WindowFlags flags = {}) : QDialog(owner, flags) {}

  // Leaves the dialog as its close button does (Esc lands here).
  void reject() override;
  // The button Esc and reject() press; none: they close the dialog.
  void setCloseButton(QAbstractButton* button);

 protected:
  // Whether the dialog may close now; may ask the operator. Yes by default.
  virtual bool canClose() { return true; }
  // Runs once closing is decided, before the dialog hides.
  virtual void closing() {}
  void closeEvent(QCloseEvent* e) override;

 private:
  QPointer<QAbstractButton> closeButton_;
  bool pressing_ = false;  // inside the close button's click
  bool leaving_ = false;   // inside the close event: reject() then really hides
};

}  // namespace ui
