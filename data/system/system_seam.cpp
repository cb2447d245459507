#include "data/system/system_seam.h"

#include "data/system/message_form.h"
#include "data/system/meter_form.h"
#include "platform/ui/box_owner.h"
#include "platform/ui/run_box.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class MeterProgress final : public ui::Progress {
 public:
  MeterProgress(const QString& caption, long long maximum) {
    form_.setWindowTitle(caption);
    form_.setMaxValue(maximum);
    form_.show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  void setCaption(const QString& caption) override { form_.setWindowTitle(caption); }
  void setMaximum(long long maximum) override { form_.setMaxValue(maximum); }
  void setPosition(long long position) override { form_.setUserValue(position); }
  // The form stays on top of every window; while a box is up it is hidden.
  void setAside(bool aside) override {
    form_.setVisible(!aside);
    if (!aside) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }

 private:
  TMeterForm form_;
};

}  // namespace

void SystemMessageSeam::beep() { QApplication::beep(); }

// Every box is owned by the window the operator was working in and run
// there (ui::runBox): above the program's windows, and read only when it did
// not go with that window while it was up.
void SystemMessageSeam::information(const QString& caption, const QString& text) {
  auto* form = new TMessageForm(ui::boxOwner());
  form->setWindowTitle(caption);
  form->setSingleButton();
  form->messageText = text;
  ui::runBox(form);
}

bool SystemMessageSeam::question(const QString& caption, const QString& text,
                                 const QString& firstButton, const QString& secondButton) {
  auto* form = new TMessageForm(ui::boxOwner());
  form->setWindowTitle(caption);
  form->setButtonCaptions(firstButton, secondButton);
  form->messageText = text;
  return ui::runBox(form, [](TMessageForm& closed) { return closed.answer == 1; });
}

void SystemMessageSeam::systemError(const QString& caption, const QString& text) {
  ui::runBox(new QMessageBox(QMessageBox::Critical, caption, text, QMessageBox::Ok, ui::boxOwner()));
}

std::unique_ptr<ui::Progress> SystemMessageSeam::openProgress(const QString& caption,
                                                              long long maximum) {
  return std::make_unique<MeterProgress>(caption, maximum);
}

SystemMessageSeam& systemSeam() {
  static SystemMessageSeam s;
  return s;
}
