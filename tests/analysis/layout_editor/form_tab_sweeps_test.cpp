// Failures and crashes at every file operation of writing FORM.TAB, from the
// save button and on closing the editor: the earlier FORM.TAB stays whole
// until the new one stands in its place.
#include "editor_fixture.h"

#include "data/system/process_values.h"
#include "support/fault_runs.h"
#include "tables/definition/disk_tab.h"

namespace {

using namespace editortest;

TEST_F(LayoutEditor, FaultSweepsOfSavingTheLayout) {
  oneTable("1");
  withEditor([](TTableForm*) {});  // the earlier FORM.TAB
  ASSERT_TRUE(fs::exists(formTab()));

  // The registry form as the editor finds it: open, in analysis mode, on the
  // table's record.
  TFXRegForm registry;
  registry.box = "BOX1";
  ASSERT_EQ(registry.OpenRegistry(), 1);
  AnalysisMode = 1;
  ViewRowCount = 1;
  ASSERT_EQ(d4top(registry.registry()), 0);
  CurDiskTab->readTableRow();

  // One editing session: opened, the stub head renamed, then saved the one way.
  auto heading = [](bool byClosing) { return gb(byClosing ? "关闭时存" : "按钮存盘"); };
  auto session = [&](bool byClosing) {
    TTableForm form;
    form.box = "BOX1";
    if (form.InitTable() != 1) return false;
    form.tab->pool().at(form.tab->firstLine->firstBelow)->text = heading(byClosing);
    const std::size_t told = seam_.events.size();
    if (byClosing)
      form.reject();  // asked whether to close without saving: yes
    else
      form.ToolButton3->trigger();
    return seam_.events.size() == told;
  };
  for (bool byClosing : {false, true}) {
    testsupport::FaultRun run;
    run.name = byClosing ? "FORM.TAB on closing" : "FORM.TAB from the save button";
    run.root = box() + "ZH0001";
    run.seam = &seam_;
    run.crashSamples = 30;
    run.operation = [&, byClosing] { return session(byClosing); };
    testsupport::expectWhole(testsupport::runFaultSweeps(run));
    TCBETABModel saved;
    readBack(saved);
    EXPECT_EQ(textsBelow(saved, 0)[0], heading(byClosing));
  }
  AnalysisMode = 0;
  ViewRowCount = 0;
}

}  // namespace
