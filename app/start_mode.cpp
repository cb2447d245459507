/*
 * Maps the first command-line argument to a start mode by its first byte, and each mode to its
 * instance-lock name; an empty argument starts the main window.
 */
#include "app/start_mode.h"

#include "platform/os/instance_lock.h"

namespace zemb {

StartMode startModeOf(std::string_view firstArgument) {
  if (firstArgument.empty()) return StartMode::Main;
  switch (firstArgument.front()) {
    case 'Y': return StartMode::Year;
    case 'P': return StartMode::Remote;
    default: return StartMode::Main;
  }
}

std::string_view lockNameOf(StartMode mode) {
  switch (mode) {
    case StartMode::Year: return os::kLockYear;
    case StartMode::Remote: return os::kLockRemote;
    // Main leaves the switch and takes the main lock below.
    case StartMode::Main: break;
  }
  return os::kLockMain;
}

}  // namespace zemb
