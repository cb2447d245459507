#pragma once
// 补充项录入 over the data-entry window of the fixture's first unit, whose
// text item 填表人 (BZ1 of SDATA1.DBF) holds a given text: the box tests'
// common window.
#include "../totals/totals_fixture.h"

#include "app/input/input_window.h"
#include "app/input/other_input_form.h"
#include "support/modal.h"

#include <QTest>

#include <functional>
#include <string>

namespace typedtexts {

// Shows the data-entry window on U1 with BZ1 holding `stored`, runs onWindow
// on it, then opens 补充项录入 and runs onForm on the form once it is
// active; closes both and the table after. The items file is then
// t.file("SDATA1.DBF").
inline void runSupplementaryItems(totalstest::Totals& t, const std::string& stored,
                                  const std::function<void(zemb::TInputWindow&)>& onWindow,
                                  const std::function<void(zemb::TOtherInputForm*)>& onForm) {
  EXPECT_TRUE(totalstest::writeStandardLayout(t.inst));
  t.choose(zemb::UnitKind::Base);
  BaseTableMode = 1;
  t.set("SDATA1.DBF", totalstest::U1, "BZ1", stored);
  {
    zemb::TInputWindow w;
    w.period = totalstest::P;
    EXPECT_EQ(w.prepareBase(t.table(totalstest::T)), 1);
    w.show();
    onWindow(w);
    testsupport::whenModal<zemb::TOtherInputForm>([&](zemb::TOtherInputForm* f) {
      f->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(f));
      onForm(f);
    });
    zemb::runOtherInput();
    w.close();
  }
  BaseTableMode = 0;
  t.def->releaseAll();
}

}  // namespace typedtexts
