// The unit-choice forms over the demo installation under the offscreen
// platform: opened, units chosen with Insert, closed; the aggregation menu;
// units taken from another period; the main window's buttons.
#include "app/units/other_report_form.h"
#include "app/units/unit_choice_form.h"
#include "app/zemb_form.h"
#include "data/grid/cb_grid.h"
#include "data/system/file_names.h"
#include "data/system/process_values.h"
#include "data/system/system_info.h"
#include "data/system/tab_stat.h"
#include "platform/os/settings.h"
#include "platform/text/gb2312.h"
#include "support/dbf_tables.h"
#include "support/demo/demo_installation.h"
#include "support/scoped_env.h"
#include "support/scripted_seam.h"
#include "tables/definition/disk_tab.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testsupport::SeamEvent;

// Sets up a temporary demo installation per test, and its members are built in declaration order.
// tmp must come first, because config points XDG_CONFIG_HOME into it and root is a path inside it.
// The scripted seam is installed for the whole life of the fixture.
struct Demo {
  QTemporaryDir tmp;
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", tmp.path().toStdString()};
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  std::string root = tmp.path().toStdString() + "/inst";
  Code4 settings;
  Data4* tableList = nullptr;
  std::unique_ptr<diskTab> def;
  std::unique_ptr<TCBGrid> tableGrid;

  // Writes the demo installation under root and makes it the installation path before initSystem
  // runs, so the system starts from the demo files.
  Demo() {
    EXPECT_TRUE(testsupport::writeDemoInstallation(root));
    instPathBuffer = root;
    EXPECT_TRUE(initSystem());
  }
  // The table list as the main window holds it, on the table given.
  void openList(const char* code) {
    // The table list is opened from the working year's directory under the fixture's own settings
    // handle, which the destructor closes.
    tableList = d4open(settings, makeYearPath(fileNameTable[fnTablist]).c_str());
    def = std::make_unique<diskTab>(tableList);
    // CurDiskTab is global and now points into this fixture; the destructor clears it only if it
    // still points here.
    CurDiskTab = def.get();
    tableGrid = std::make_unique<TCBGrid>();
    tableGrid->SetDataFile(tableList);
    // d4top and d4skip return 0 while positioned on a record, so the loop stops on the first
    // record whose trimmed code field equals code.
    for (int rc = d4top(tableList); rc == 0; rc = d4skip(tableList, 1))
      if (text::trim(d4fieldJ(tableList, 1)->str()) == code) break;
    // Reads the table list's current record into the definition, so the forms see the table found
    // above.
    def->readTableRow();
  }
  // Tears down in dependency order: the grid over the table list, then the definition, then the
  // settings handle the list was opened with.
  ~Demo() {
    tableGrid.reset();
    if (CurDiskTab == def.get()) CurDiskTab = nullptr;
    def.reset();
    code4close(&settings);
  }
  // Builds the period directory with a leading zero: file("C10101", 2, "SSELE.DBF") gives root +
  // "/2002/C10101/02/SSELE.DBF".
  std::string file(const char* code, int period, const char* name) const {
    return root + "/2002/" + code + "/0" + std::to_string(period) + "/" + name;
  }
};

// The trimmed first field of each record, in record order.
std::vector<std::string> listCodes(const std::string& path) {
  std::vector<std::string> out;
  for (const auto& r : testsupport::readDbf(path)) out.push_back(text::trim(r.values[0]));
  return out;
}

// Runs act on the modal dialog once it is shown (from within its exec).
void whenModal(std::function<void(QWidget*)> act) {
  // A zero-delay timer only fires once an event loop runs, which the dialog's exec provides. So
  // this must be armed before the call that opens the dialog, and it fires only once. A failed
  // ASSERT_TRUE returns from the lambda only.
  QTimer::singleShot(0, [act] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_TRUE(w);
    act(w);
  });
}

TEST(ChoiceForms, TheBaseFormChoosesWithInsertAndSetsTheFlagOnClose) {
  Demo d;
  d.openList("C10101");
  // Period 2 of C10101; prepare returns 1 when the form is ready.
  zemb::TBaseChoiceForm form(2, d.tableGrid.get());
  ASSERT_EQ(form.prepare(*d.def), 1);
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("基层填报单位选择"));
  // The demo register holds four base units, and the period's list starts empty.
  EXPECT_EQ(form.registerGrid->recCount(), 4);
  EXPECT_EQ(form.listGrid->recCount(), 0);
  // Classification-variable names above the register's columns 4 and 5.
  EXPECT_EQ(text::decode(form.registerGrid->column(4)->caption), QStringLiteral("行业"));

  form.registerGrid->setFocus();
  // Insert marks the current register row; Down then Insert marks the next one, and the transfer
  // button moves both marked units into the list.
  QTest::keyClick(form.registerGrid, Qt::Key_Insert);
  QTest::keyClick(form.registerGrid, Qt::Key_Down);
  QTest::keyClick(form.registerGrid, Qt::Key_Insert);
  QTest::mouseClick(form.transRecordButton, Qt::LeftButton);
  EXPECT_EQ(form.listGrid->recCount(), 2);
  // The list file on disk keeps the units in the order they were transferred.
  EXPECT_EQ(listCodes(d.file("C10101", 2, "SSELE.DBF")), (std::vector<std::string>{"110100001", "110200001"}));
  EXPECT_EQ(text::decode(*form.listGrid->cellText(0, 3)), QStringLiteral("未录好"));

  // A yes is queued for the integrity question that closing asks.
  d.seam.answers = {true};
  QTest::mouseClick(form.CLoseButton, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  ASSERT_EQ(d.seam.count(SeamEvent::Question), 1);
  EXPECT_EQ(d.seam.events[0].text, QStringLiteral("是否做数据完整性检查和处理?"));
  EXPECT_EQ(d.seam.lastProgressCaption, QStringLiteral("正在做数据完整性检查和处理..."));
  // After the yes, the chosen flag of C10101 period 2 is set, and SDATA holds one row for each
  // chosen unit on this table.
  EXPECT_EQ(getTabStat("C10101", 2, statBaseChosen), 1);
  EXPECT_EQ(testsupport::readDbf(d.file("C10101", 2, "SDATA.DBF")).size(), 2u);
}

// Every way out of the form runs the integrity test as "&X.关闭" does.
TEST(ChoiceForms, EveryWayOutTestsTheListAsTheCloseButtonDoes) {
  // The other exits from the form, each run against a fresh installation.
  const struct {
    const char* name;
    std::function<void(zemb::TBaseChoiceForm&)> leave;
  } ways[] = {
      {"the title bar's close", [](zemb::TBaseChoiceForm& f) { f.close(); }},
      {"Esc", [](zemb::TBaseChoiceForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
  };
  // A new Demo per way keeps the files and flags of one way from reaching the next.
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    Demo d;
    d.openList("C10101");
    zemb::TBaseChoiceForm form(2, d.tableGrid.get());
    ASSERT_EQ(form.prepare(*d.def), 1);
    form.show();
    form.registerGrid->setFocus();
    QTest::keyClick(form.registerGrid, Qt::Key_Insert);
    QTest::mouseClick(form.transRecordButton, Qt::LeftButton);
    d.seam.answers = {true};
    way.leave(form);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(d.seam.count(SeamEvent::Question), 1);
    EXPECT_EQ(getTabStat("C10101", 2, statBaseChosen), 1);
    // One transferred unit gives one SDATA row after the integrity test.
    EXPECT_EQ(testsupport::readDbf(d.file("C10101", 2, "SDATA.DBF")).size(), 1u);
  }
}

TEST(ChoiceForms, TheCompFormsMenuSetsTheAggregationFlagOnlyOnItsColumn) {
  Demo d;
  d.openList("C10101");
  // Period 1, whose comprehensive list already has three units; the third record is the base-total
  // pseudo-unit.
  zemb::TCompForm form(1, d.tableGrid.get());
  ASSERT_EQ(form.prepare(*d.def), 1);
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("综合表填报单位选择"));
  ASSERT_EQ(form.listGrid->recCount(), 3);
  EXPECT_EQ(text::decode(*form.listGrid->cellText(2, 2)), QStringLiteral("基层汇总数据"));
  EXPECT_EQ(text::decode(*form.listGrid->cellText(0, 3)), QStringLiteral("参加汇总"));

  // A double-click off column 3 must not build the menu; only column 3 does.
  form.listGrid->MoveCol(1);
  form.listGrid->On_DblClick(form.listGrid);
  EXPECT_FALSE(form.aggregationMenu);
  form.listGrid->MoveCol(3);
  form.listGrid->On_DblClick(form.listGrid);
  ASSERT_TRUE(form.aggregationMenu);
  const auto actions = form.aggregationMenu->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("不参加汇总"));
  // The first action clears participation: the cell shows it, and field 3 of the first MSELE
  // record becomes "0".
  actions[0]->trigger();
  EXPECT_EQ(text::decode(*form.listGrid->cellText(0, 3)), QStringLiteral("不参加汇总"));
  EXPECT_EQ(testsupport::readDbf(d.file("C10101", 1, "MSELE.DBF"))[0].values[2], "0");
  // The column cannot be typed into.
  EXPECT_EQ(form.listGrid->column(3)->readOnly, 1);
}

TEST(ChoiceForms, UnitsComeFromAnotherPeriodOfTheDemo) {
  Demo d;
  d.openList("C10101");
  zemb::TBaseChoiceForm form(2, d.tableGrid.get());
  ASSERT_EQ(form.prepare(*d.def), 1);
  form.show();
  // A yes is queued for a question that may come up while the other-period dialog runs.
  d.seam.answers = {true};
  whenModal([&](QWidget* w) {
    auto* other = qobject_cast<zemb::TOtherReportForm*>(w);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->yearChoice->count(), 1);
    // One entry per quarter; index 1 is the form's own period 2.
    ASSERT_EQ(other->timeChoice->count(), 4);  // the quarters of C10101
    // Its own period only beeps.
    const int beeps = d.seam.beeps;
    other->timeChoice->setCurrentIndex(1);
    other->timeChoiceChange();
    EXPECT_EQ(d.seam.beeps, beeps + 1);
    EXPECT_EQ(other->unitGrid->recCount(), 0);
    // A period without a list says so.
    other->timeChoice->setCurrentIndex(3);
    QTest::mouseClick(other->dispUnit, Qt::LeftButton);
    EXPECT_EQ(d.seam.lastText(), QStringLiteral("此表的填报单位库不存在!"));
    // Index 0 is period 1, which lists four units.
    other->timeChoice->setCurrentIndex(0);
    QTest::mouseClick(other->dispUnit, Qt::LeftButton);
    EXPECT_EQ(other->unitGrid->recCount(), 4);
    QTest::mouseClick(other->OKButton, Qt::LeftButton);
  });
  // The click blocks in the dialog's exec until the lambda presses OK.
  QTest::mouseClick(form.OtherButton, Qt::LeftButton);
  EXPECT_EQ(form.listGrid->recCount(), 4);
  // The new units have their rows at once; their status starts at "0".
  EXPECT_EQ(testsupport::readDbf(d.file("C10101", 2, "SDATA.DBF")).size(), 4u);
  for (const auto& r : testsupport::readDbf(d.file("C10101", 2, "SSELE.DBF"))) EXPECT_EQ(r.values[2], "0");
}

TEST(ChoiceForms, MovingToAnotherTableResetsThePeriodsAndEmptiesTheUnits) {
  Demo d;
  d.openList("C10101");
  Code4 own;
  // A separate handle probes that period 2 has no comprehensive list yet, and error4set clears the
  // error the failed open leaves on it.
  Data4* list = d4open(own, d.file("C10101", 2, "MSELE.DBF").c_str());  // none yet
  EXPECT_FALSE(list);
  error4set(&own, 0);
  zemb::TCompForm comp(2, d.tableGrid.get());
  ASSERT_EQ(comp.prepare(*d.def), 1);
  // The dialog is built directly over the comprehensive choice's list file and the table list,
  // without going through the form's button.
  zemb::TOtherReportForm other(zemb::UnitKind::Comp, comp.choice.listFile, d.tableList);
  ASSERT_EQ(other.prepareComp(), 1);
  other.show();
  other.timeChoice->setCurrentIndex(0);
  other.dispUnitClick();
  EXPECT_EQ(other.unitGrid->recCount(), 3);
  // Within the same table the period stays.
  other.tableMoved();
  EXPECT_EQ(other.timeChoice->count(), 4);
  EXPECT_EQ(other.unitGrid->recCount(), 3);
  // The grid's next record is A20101, an annual table, so only "全年" remains and the units shown
  // are cleared.
  other.tableGrid->MoveBy(1);  // A20101
  EXPECT_EQ(other.timeChoice->count(), 1);
  EXPECT_EQ(other.timeChoice->itemText(0), QStringLiteral("全年"));
  EXPECT_EQ(other.unitGrid->recCount(), 0);
  other.dispUnitClick();
  EXPECT_EQ(other.unitGrid->recCount(), 2);
  // Marked only: one unit.
  other.choiceSomeUnits->setChecked(true);
  other.unitGrid->setFocus();
  QTest::keyClick(other.unitGrid, Qt::Key_Insert);
  other.OKButtonClick();
  EXPECT_EQ(other.result, 1);
  // Flushed so that the on-disk read below sees the copied record.
  d4flush(comp.choice.listFile);
  EXPECT_EQ(listCodes(d.file("C10101", 2, "MSELE.DBF")), (std::vector<std::string>{"110100000"}));
  // Such a unit does not take part until its flag is set.
  EXPECT_EQ(text::trim(testsupport::readDbf(d.file("C10101", 2, "MSELE.DBF"))[0].values[2]), "");
}

TEST(ChoiceForms, TheMainWindowsButtonsStartTheChoices) {
  Demo d;
  // The main window reads the installation path when it is built, so this must come before its
  // construction.
  ASSERT_TRUE(os::setInstPath(d.root));
  zemb::TZEMBForm main;
  ASSERT_TRUE(main.tableGrid);
  EXPECT_TRUE(main.ChoiceBaseButton->isEnabled());
  EXPECT_TRUE(main.ChoiceCompButton->isEnabled());
  EXPECT_TRUE(main.BaseInputButton->isEnabled());
  EXPECT_TRUE(main.CompInputBtton->isEnabled());
  EXPECT_TRUE(main.CompPackButton->isEnabled());
  EXPECT_TRUE(main.CompReceiveButton->isEnabled());
  EXPECT_TRUE(main.ZhiBaoButton->isEnabled());
  EXPECT_TRUE(main.CompZhibaoButton->isEnabled());
  main.show();

  // The direct-report hubs open over the table list.
  QStringList hubs;
  // whenModal is armed again before each click, because each timer fires once.
  for (QPushButton* b : {main.ZhiBaoButton, main.CompZhibaoButton}) {
    whenModal([&hubs](QWidget* w) {
      hubs << w->windowTitle();
      w->close();
    });
    QTest::mouseClick(b, Qt::LeftButton);
  }
  EXPECT_EQ(hubs, (QStringList{QStringLiteral("基层直报数据处理"), QStringLiteral("综合直报数据处理")}));

  // A20101 has no base part.
  main.tableGrid->MoveBy(1);
  QTest::mouseClick(main.ChoiceBaseButton, Qt::LeftButton);
  EXPECT_EQ(d.seam.lastText(), QStringLiteral("此表无基层表!"));

  // Its comprehensive units: the form opens on its one period and closes.
  d.seam.answers = {true};
  bool seen = false;
  whenModal([&](QWidget* w) {
    auto* form = qobject_cast<zemb::TCompForm*>(w);
    ASSERT_TRUE(form);
    seen = true;
    EXPECT_EQ(form->listGrid->recCount(), 2);
    QTest::mouseClick(form->CLoseButton, Qt::LeftButton);
  });
  QTest::mouseClick(main.ChoiceCompButton, Qt::LeftButton);
  EXPECT_TRUE(seen);
  // Choosing comprehensive units for A20101 period 1 sets its base-total-in flag, and CurDiskTab
  // is left on that table.
  EXPECT_EQ(getTabStat("A20101", 1, statBaseTotalIn), 1);
  EXPECT_TRUE(CurDiskTab);
  EXPECT_EQ(CurDiskTab->code, "A20101");
}

}  // namespace
