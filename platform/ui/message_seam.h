#pragma once
// The one seam through which the program beeps, shows message boxes, asks
// two-button questions and shows progress. Logic calls these functions and
// never a widget directly, so tests can install a scripted seam that answers
// questions and counts beeps and boxes.
//
// A box or question never lies under a progress window: while one is up,
// every progress window open (whichever seam opened it) is put aside, and it
// comes back at its next caption, maximum or position once no box is up. A
// window that ends with the message so never flashes up again.
#include <QString>
#include <memory>

namespace ui {

// A progress window: caption, maximum and position. Closed when destroyed.
class Progress {
 public:
  virtual ~Progress() = default;
  virtual void setCaption(const QString& caption) = 0;
  virtual void setMaximum(long long maximum) = 0;
  virtual void setPosition(long long position) = 0;
  // Hides the window (true) while a message box is up, or shows it again
  // (false). A progress that shows no window has nothing to do.
  virtual void setAside(bool) {}
};

class MessageSeam {
 public:
  virtual ~MessageSeam() = default;
  // The default beep sounded before every message box.
  virtual void beep() = 0;
  // One-button information box.
  virtual void information(const QString& caption, const QString& text) = 0;
  // Two-button question; true when the first button (firstButton) is chosen.
  virtual bool question(const QString& caption, const QString& text, const QString& firstButton,
                        const QString& secondButton) = 0;
  // The system's own error box (fatal client errors, database errors).
  virtual void systemError(const QString& caption, const QString& text) = 0;
  // Opens a progress window; it stays open while the returned object lives.
  virtual std::unique_ptr<Progress> openProgress(const QString& caption, long long maximum) = 0;
};

// The seam in force: the one installed last, else the Qt implementation,
// with progress windows put aside while a box or question is up.
MessageSeam& seam();
// Installs a seam (not owned); nullptr restores the Qt implementation.
void installSeam(MessageSeam* s);

// Shorthands over seam().
void errorBeep();

// Keeps a seam installed for the life of a scope (tests).
class ScopedSeam {
 public:
  explicit ScopedSeam(MessageSeam& s);
  ~ScopedSeam();
  ScopedSeam(const ScopedSeam&) = delete;
  ScopedSeam& operator=(const ScopedSeam&) = delete;

 private:
  MessageSeam* previous_;
};

// The plain Qt implementation (QApplication::beep, QMessageBox, QProgressDialog).
MessageSeam& qtSeam();

}  // namespace ui
