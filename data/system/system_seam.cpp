#include "data/system/system_seam.h"

#include "data/system/message_form.h"
#include "data/system/meter_form.h"
#include "platform/ui/box_owner.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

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

// A box is owned by the window the operator was working in, so that it
// stands in front of it; it may go with that window while it is up (the
// window closed from elsewhere), and is then neither read nor freed again.
void SystemMessageSeam::information(const QString& caption, const QString& text) {
  QPointer<TMessageForm> form = new TMessageForm(ui::boxOwner());
  form->setWindowTitle(caption);
  form->setSingleButton();
  form->messageText = text;
  form->exec();
  delete form;
}

bool SystemMessageSeam::question(const QString& caption, const QString& text,
                                 const QString& firstButton, const QString& secondButton) {
  QPointer<TMessageForm> form = new TMessageForm(ui::boxOwner());
  form->setWindowTitle(caption);
  form->setButtonCaptions(firstButton, secondButton);
  form->messageText = text;
  form->exec();
  const bool first = form && form->answer == 1;
  delete form;
  return first;
}

void SystemMessageSeam::systemError(const QString& caption, const QString& text) {
  QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Critical, caption, text, QMessageBox::Ok, ui::boxOwner());
  ui::standInFront(box);
  box->exec();
  delete box;
}

std::unique_ptr<ui::Progress> SystemMessageSeam::openProgress(const QString& caption,
                                                              long long maximum) {
  return std::make_unique<MeterProgress>(caption, maximum);
}

SystemMessageSeam& systemSeam() {
  static SystemMessageSeam s;
  return s;
}
