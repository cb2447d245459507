// Failures and crashes at every file operation of the direct-report store:
// the store and its twin emptied together, and the unit list's attributes
// written back into the store.
#include "installation_sweep.h"

#include "../direct_report/code_lists_fixture.h"

#include "app/direct_report/direct_hubs.h"
#include "app/direct_report/direct_stores.h"
#include "app/direct_report/slist_form.h"
#include "data/dialogs/period_choice.h"
#include "data/grid/cb_grid.h"
#include "support/modal.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace totalstest;
using testsupport::expectWhole;
using testsupport::SeamEvent;

// The base store of period P filled from two units' data.
void filledStore(Totals& t) {
  t.choose(zemb::UnitKind::Base);
  setTabStat(T, P, statBaseChecked, 1);
  ASSERT_EQ(zemb::fillSDC(T, P), 1);
  t.table(T);
}

TEST(FaultSweeps, DirectStoreEmptied) {
  Totals t;
  filledStore(t);
  expectWhole(testsupport::runFaultSweeps(sweep(t, "direct store emptied", [&t] {
    testsupport::whenModal<TQiForm>([](TQiForm* f) {
      f->items.at(P - 1)->setChecked(true);
      f->LMDButton1->click();
    });
    t.seam.answers = {true};  // "真的要清空基层直报数据吗?"
    const int told = t.seam.count(SeamEvent::Information);
    zemb::clearSDCData();
    return t.seam.count(SeamEvent::Information) == told;
  })));
  EXPECT_EQ(rows(t.file("SDC.DBF")).size(), 0u);
  EXPECT_EQ(rows(t.file("SDC1.DBF")).size(), 0u);
}

TEST(FaultSweeps, UnitListWrittenBack) {
  Totals t;
  filledStore(t);
  directtest::writeCodeLists();
  TSlistForm form{P};
  ASSERT_EQ(form.buildList(), 1);
  ASSERT_EQ(form.openList(), 1);
  Data4* list = form.grid->dataFile;
  d4go(list, 2);
  d4field(list, "H")->assign("1302001");
  d4flush(list);
  expectWhole(testsupport::runFaultSweeps(sweep(t, "unit list written back", [&form] { return form.writeBack(); })));
  int changed = 0;
  for (const auto& r : rows(t.file("SDC.DBF"))) changed += r[3] == "1302001";
  EXPECT_EQ(changed, 1);
  // The own unit's register row took the code with the store, in the same
  // commit.
  EXPECT_EQ(rows(makeYearPath("SLIST.DBF")).at(1).at(3), "1302001");
}

}  // namespace
