#include "platform/ui/message_seam.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressDialog>
#include <algorithm>
#include <QPushButton>

namespace ui {
namespace {

MessageSeam* installed = nullptr;

class QtProgress final : public Progress {
 public:
  QtProgress(const QString& caption, long long maximum) {
    dialog_.setWindowTitle(caption);
    dialog_.setLabelText(caption);
    dialog_.setCancelButton(nullptr);
    dialog_.setMinimumDuration(0);
    setMaximum(maximum);
    dialog_.setValue(0);
    dialog_.show();
  }
  void setCaption(const QString& caption) override {
    dialog_.setWindowTitle(caption);
    dialog_.setLabelText(caption);
  }
  void setMaximum(long long maximum) override {
    // A maximum of 0 shows an empty bar, never a busy indicator.
    max_ = maximum;
    dialog_.setRange(0, 1000);
    shown_ = -1;
    update();
  }
  void setPosition(long long position) override {
    pos_ = position;
    update();
  }

 private:
  // The bar moves in thousandths: a position that leaves it where it is
  // changes nothing on the screen, and a new one is drawn at most every
  // 40 ms (and always at the end), so a loop reporting every record does
  // not pay for a redraw and an event round per record.
  void update() {
    int v = 0;
    if (max_ > 0) v = static_cast<int>(std::clamp(pos_, 0LL, max_) * 1000 / max_);
    if (v == shown_) return;
    if (shown_ >= 0 && v != 1000 && drawn_.isValid() && drawn_.elapsed() < 40) return;
    shown_ = v;
    dialog_.setValue(v);
    QApplication::processEvents();
    drawn_.start();
  }
  QProgressDialog dialog_;
  long long max_ = 0;
  long long pos_ = 0;
  int shown_ = -1;  // the bar's value last set (-1: none yet)
  QElapsedTimer drawn_;  // since the bar was last drawn
};

class QtSeam final : public MessageSeam {
 public:
  void beep() override { QApplication::beep(); }
  void information(const QString& caption, const QString& text) override {
    QMessageBox::information(QApplication::activeWindow(), caption, text);
  }
  bool question(const QString& caption, const QString& text, const QString& firstButton,
                const QString& secondButton) override {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton* first = box.addButton(firstButton, QMessageBox::AcceptRole);
    box.addButton(secondButton, QMessageBox::RejectRole);
    box.setDefaultButton(first);
    box.exec();
    return box.clickedButton() == first;
  }
  void systemError(const QString& caption, const QString& text) override {
    QMessageBox::critical(QApplication::activeWindow(), caption, text);
  }
  std::unique_ptr<Progress> openProgress(const QString& caption, long long maximum) override {
    return std::make_unique<QtProgress>(caption, maximum);
  }
};

}  // namespace

MessageSeam& qtSeam() {
  static QtSeam s;
  return s;
}

MessageSeam& seam() { return installed ? *installed : qtSeam(); }

void installSeam(MessageSeam* s) { installed = s; }

void errorBeep() { seam().beep(); }

ScopedSeam::ScopedSeam(MessageSeam& s) : previous_(installed) { installed = &s; }
ScopedSeam::~ScopedSeam() { installed = previous_; }

}  // namespace ui
