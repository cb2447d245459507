#pragma once
// The program entry's logic: one start mode behind its instance lock.
#include "app/start_mode.h"

#include <functional>

namespace zemb {

// What each mode runs; each returns when its window has closed.
struct ModeRunners {
  std::function<void()> mainWindow;
  std::function<void()> yearReport;
  std::function<void()> remotePack;
};

// Takes the mode's instance lock and runs the mode while holding it. When
// another process holds the lock, returns at once, showing nothing and
// leaving that process alone. An exception escaping the mode is shown to the
// operator. Returns the exit code, 0 in every case.
int runStartMode(StartMode mode, const ModeRunners& runners);

// The runners of the program itself.
ModeRunners programRunners();

}  // namespace zemb
