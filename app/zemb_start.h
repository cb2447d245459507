#pragma once
// The program entry's logic: one start mode behind its instance lock.
#include "app/start_mode.h"

#include <functional>
#include <string_view>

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

// What every window of the program follows: the program's widget style,
// Qt's own texts in Chinese, Return pressing the focused button, one-line
// boxes holding one line. Needs the application object.
void installProgramRules();

// The program's start in every mode: installs the program's rules and the
// system's own message box, question box, error box and progress meter as
// the message seam, then runs the mode the first command-line argument picks
// with the program's runners. Needs the application object; returns
// runStartMode's exit code.
int startProgram(std::string_view firstArgument);

}  // namespace zemb
