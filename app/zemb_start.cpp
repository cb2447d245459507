#include "app/zemb_start.h"

#include "app/remote/remote_pack_form.h"
#include "app/year/year_report_form.h"
#include "app/zemb_form.h"
#include "data/system/messages.h"
#include "data/system/system_seam.h"
#include "platform/os/instance_lock.h"
#include "platform/ui/keyboard_conventions.h"
#include "platform/ui/message_seam.h"
#include "platform/ui/one_line.h"
#include "platform/ui/program_style.h"
#include "platform/ui/qt_translation.h"

#include <QApplication>
#include <exception>
#include <memory>

namespace zemb {

int runStartMode(StartMode mode, const ModeRunners& runners) {
  std::unique_ptr<os::InstanceLock> lock = os::InstanceLock::tryAcquire(lockNameOf(mode));
  // Without a usable runtime directory no lock can be taken at all; the mode
  // then runs unguarded rather than never.
  if (!lock && !os::runtimeDir().empty()) return 0;
  try {
    const std::function<void()>& run = mode == StartMode::Year     ? runners.yearReport
                                       : mode == StartMode::Remote ? runners.remotePack
                                                                   : runners.mainWindow;
    if (run) run();
  } catch (const std::exception& e) {
    ui::errorBeep();
    ui::seam().systemError(QStringLiteral("报表处理"), QString::fromLocal8Bit(e.what()));
  }
  return 0;
}

ModeRunners programRunners() {
  ModeRunners r;
  r.mainWindow = [] {
    TZEMBForm form;
    form.show();
    QApplication::exec();
  };
  r.yearReport = [] { runYearReport(); };
  r.remotePack = [] { ShowRemotePackForm(); };
  return r;
}

void installProgramRules() {
  ui::installProgramStyle();
  ui::installQtTranslation();
  ui::installKeyboardConventions();
  ui::installOneLineBoxes();
}

int startProgram(std::string_view firstArgument) {
  // Installed before anything is shown, and left in force until the process
  // ends: the seam object lives as long as the program.
  installProgramRules();
  ui::installSeam(&systemSeam());
  return runStartMode(startModeOf(firstArgument), programRunners());
}

}  // namespace zemb
