#include "platform/ui/message_seam.h"

#include "platform/ui/box_owner.h"
#include "platform/ui/run_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>
#include <vector>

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
  // Only a dialog that was shown comes back (the bar closes itself when full).
  void setAside(bool aside) override {
    if (aside) {
      shownBeforeAside_ = dialog_.isVisible();
      dialog_.hide();
    } else if (shownBeforeAside_) {
      dialog_.show();
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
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
  bool shownBeforeAside_ = false;
};

// Shows a box of the given kind owned by the window the operator was
// working in, above the program's windows. True when its first button (a
// question's firstButton) was pressed; false for any other way it closed,
// also when it went with its owner while it was up.
bool runMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                   const QString& firstButton = QString(), const QString& secondButton = QString()) {
  auto* box = new QMessageBox(icon, caption, text, QMessageBox::NoButton, boxOwner());
  QAbstractButton* first = nullptr;
  if (firstButton.isEmpty()) {
    first = box->addButton(QMessageBox::Ok);
  } else {
    QPushButton* button = box->addButton(firstButton, QMessageBox::AcceptRole);
    box->addButton(secondButton, QMessageBox::RejectRole);
    box->setDefaultButton(button);
    first = button;
  }
  return runBox(box, [first](QMessageBox& closed) { return closed.clickedButton() == first; });
}

class QtSeam final : public MessageSeam {
 public:
  void beep() override { QApplication::beep(); }
  void information(const QString& caption, const QString& text) override {
    runMessageBox(QMessageBox::Information, caption, text);
  }
  bool question(const QString& caption, const QString& text, const QString& firstButton,
                const QString& secondButton) override {
    return runMessageBox(QMessageBox::Question, caption, text, firstButton, secondButton);
  }
  void systemError(const QString& caption, const QString& text) override {
    runMessageBox(QMessageBox::Critical, caption, text);
  }
  std::unique_ptr<Progress> openProgress(const QString& caption, long long maximum) override {
    return std::make_unique<QtProgress>(caption, maximum);
  }
};

MessageSeam& installedSeam() { return installed ? *installed : qtSeam(); }

// The progress windows open now, oldest first, and how many boxes are up
// (a box may be shown from within another's event loop).
class AsideProgress;
std::vector<AsideProgress*> openWindows;
int boxesUp = 0;

// A progress window opened through the seam in force: put aside while a box
// is up, back at its next report once none is.
class AsideProgress final : public Progress {
 public:
  explicit AsideProgress(std::unique_ptr<Progress> window) : window_(std::move(window)) {
    openWindows.push_back(this);
    if (boxesUp > 0) putAside();
  }
  ~AsideProgress() override { std::erase(openWindows, this); }
  void setCaption(const QString& caption) override {
    comeBack();
    window_->setCaption(caption);
  }
  void setMaximum(long long maximum) override {
    comeBack();
    window_->setMaximum(maximum);
  }
  void setPosition(long long position) override {
    comeBack();
    window_->setPosition(position);
  }
  void putAside() {
    if (aside_) return;
    aside_ = true;
    window_->setAside(true);
  }

 private:
  void comeBack() {
    if (!aside_ || boxesUp > 0) return;
    aside_ = false;
    window_->setAside(false);
  }
  std::unique_ptr<Progress> window_;
  bool aside_ = false;
};

// Holds every open progress window aside while one box is up.
class BoxUp {
 public:
  BoxUp() {
    ++boxesUp;
    for (AsideProgress* p : openWindows) p->putAside();
  }
  ~BoxUp() { --boxesUp; }
  BoxUp(const BoxUp&) = delete;
  BoxUp& operator=(const BoxUp&) = delete;
};

// The seam seam() gives: the installed one, under the rule that no progress
// window covers a box.
class SeamInForce final : public MessageSeam {
 public:
  void beep() override { installedSeam().beep(); }
  void information(const QString& caption, const QString& text) override {
    BoxUp up;
    installedSeam().information(caption, text);
  }
  bool question(const QString& caption, const QString& text, const QString& firstButton,
                const QString& secondButton) override {
    BoxUp up;
    return installedSeam().question(caption, text, firstButton, secondButton);
  }
  void systemError(const QString& caption, const QString& text) override {
    BoxUp up;
    installedSeam().systemError(caption, text);
  }
  std::unique_ptr<Progress> openProgress(const QString& caption, long long maximum) override {
    return std::make_unique<AsideProgress>(installedSeam().openProgress(caption, maximum));
  }
};

}  // namespace

MessageSeam& qtSeam() {
  static QtSeam s;
  return s;
}

MessageSeam& seam() {
  static SeamInForce s;
  return s;
}

void installSeam(MessageSeam* s) { installed = s; }

void errorBeep() { seam().beep(); }

ScopedSeam::ScopedSeam(MessageSeam& s) : previous_(installed) { installed = &s; }
ScopedSeam::~ScopedSeam() { installed = previous_; }

}  // namespace ui
