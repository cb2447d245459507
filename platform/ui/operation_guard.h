#pragma once
// One operation of a window at a time. Every launcher of a window (its
// buttons, their shortcut keys, a unit move) runs through the window's
// guard; while one runs, modal dialogs and nested event loops included,
// every other launcher of that window is dropped. So keys typed ahead of a
// dialog (which reach the window's shortcuts before the dialog is active,
// and whose button clicks come later from timers) never start a second
// operation inside the first.
#include <functional>

namespace ui {

class OperationGuard {
 public:
  // Runs op unless an operation of this guard is running; false when op
  // was dropped.
  bool run(const std::function<void()>& op) {
    if (busy_) return false;
    busy_ = true;
    struct Release {
      bool& flag;
      ~Release() { flag = false; }
    } release{busy_};
    op();
    return true;
  }
  bool busy() const { return busy_; }

 private:
  bool busy_ = false;
};

}  // namespace ui
