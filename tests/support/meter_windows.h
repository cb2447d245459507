#pragma once
// The program's progress windows (TMeterForm) as the screen has them: how
// many exist and how many of those are shown.
#include "data/system/meter_form.h"

#include <QApplication>

namespace testsupport {

struct MeterWindows {
  int open = 0;
  int shown = 0;
};

inline MeterWindows meterWindows() {
  MeterWindows m;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<TMeterForm*>(w)) {
      ++m.open;
      m.shown += w->isVisible();
    }
  return m;
}

}  // namespace testsupport
