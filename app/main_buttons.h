#pragma once
// The main window's launcher buttons: what each is called, shows and starts.
// A launcher receives the main window and hands its table-list grid or the
// window itself to the feature, as that feature expects. A button whose
// launcher is empty (a feature not built yet) stays disabled.
#include <array>
#include <functional>

namespace zemb {

class TZEMBForm;

enum MainButtonId : int {
  btChoiceBase,
  btBaseInput,
  btBaseTotal,
  btChoiceComp,
  btCompInput,
  btCompTotal,
  btMakeUpREP,
  btBTCheck,
  btCompPack,
  btCompReceive,
  btZhiBao,
  btCompZhibao,
  launcherButtonCount
};

struct MainButtonInfo {
  const char* component;  // the button's object name
  const char* caption;    // "&" marks the accelerator letter
};

extern const std::array<MainButtonInfo, launcherButtonCount> mainButtons;

using Launcher = std::function<void(TZEMBForm&)>;
using Launchers = std::array<Launcher, launcherButtonCount>;

// The launchers of the features built so far; the others are empty.
Launchers programLaunchers();

}  // namespace zemb
