// Comprehensive entry and the totals browse over the aggregation fixture:
// the base totals shown after base aggregation, the table status written
// when comprehensive entry closes, the totals view with its period, storing
// back only what changed through a file beside the old one, and the
// yearly windows that cannot be typed into.
#include "platform/os/file_commit.h"
#include "browse_fixture.h"

#include "app/browse/comp_input.h"
#include "app/browse/view_copies.h"
#include "app/browse/view_windows.h"
#include "app/main_buttons.h"
#include "data/dialogs/period_choice.h"
#include "data/grid/cb_grid.h"
#include "data/grid/inplace_edit.h"
#include "data/grid/grid_types.h"
#include "tables/control/cbetab.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

using namespace browsetest;
using testsupport::SeamEvent;

struct Browse : Totals {
  Browse() : Totals(levelSpec()) {
    writeLayouts(*this);
    table(T);
  }
};

// The texts of the layout's free text boxes (condition texts among them).
std::vector<std::string> boxTexts(const TCBETAB& tab) {
  std::vector<std::string> out;
  for (const auto& b : tab.textBoxes) out.push_back(b->text);
  return out;
}

bool hasBox(const TCBETAB& tab, const std::string& text) {
  for (const auto& b : tab.textBoxes)
    if (b->text == text) return true;
  return false;
}

// The current unit's row (from 1) of the window's data file, trimmed fields
// from the first data field on.
std::vector<std::string> unitRow(INPUTKnl& k, int row) {
  k.sync();
  if (row > 1) k.skipRow(row - 1);
  std::vector<std::string> out;
  for (int j = k.firstDataField; j <= d4numFields(k.dataFile); ++j) out.push_back(text::trim(d4fieldJ(k.dataFile, j)->str()));
  k.sync();
  return out;
}

TEST(CompInput, ShowsTheBaseTotalsAndWritesTheTableStatus) {
  Browse t;
  baseTotalsMade(t);
  for (int flag : {statCompChecked, statCompTotalled, statReportChecked}) setTabStat(T, P, flag, 1);

  bool shown = false;
  whenModal<zemb::compInput>([&](zemb::compInput* w) {
    shown = true;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("综合表数据录入"));
    EXPECT_EQ(BaseTableMode, 0);
    ASSERT_TRUE(w->grid);
    EXPECT_EQ(w->knl->unitCode, "999999998");
    EXPECT_EQ(w->unitInput->text(), QStringLiteral("基层汇总数据"));
    EXPECT_EQ(unitRow(*w->knl, 1), (std::vector<std::string>{"11.00", "22.00", "33.00"}));
    EXPECT_EQ(unitRow(*w->knl, 3), (std::vector<std::string>{"55.00", "66.00", "121.00"}));
    EXPECT_TRUE(hasBox(*w->tab, gb("两个工厂")));
    EXPECT_TRUE(w->UnitButton->isVisible());
    w->CloseButton->click();
  });
  zemb::runBaseTotalView(P, gb("  两个工厂 "));
  EXPECT_TRUE(shown);
  // Base units are chosen and the comprehensive unit has entered nothing:
  // not balanced, and what depends on the balance is cleared.
  EXPECT_EQ(getTabStat(T, P, statCompChecked), 0);
  EXPECT_EQ(getTabStat(T, P, statCompTotalled), 0);
  EXPECT_EQ(getTabStat(T, P, statReportChecked), 0);

  // From the main window: the period, then the first unit; the calculation
  // formula ran once for it before the window showed.
  t.enter("MDATA.DBF", C1, {{"1", "2"}});
  t.set("MSELE.DBF", C1, "STAT", "2");
  setTabStat(T, P, statCompTotalled, 1);
  d4top(t.tableList);
  whenModal<TQiForm>([](TQiForm* form) {
    form->items.at(1)->setChecked(true);
    whenModal<zemb::compInput>([](zemb::compInput* w) {
      EXPECT_EQ(w->knl->unitCode, C1);
      EXPECT_EQ(unitRow(*w->knl, 1), (std::vector<std::string>{"1.00", "2.00", "3.00"}));
      w->close();
    });
    form->LMDButton1->click();
  });
  zemb::runCompInput();
  EXPECT_EQ(t.seam.count(SeamEvent::Question), 0);
  EXPECT_EQ(getTabStat(T, P, statCompChecked), 1);
  EXPECT_EQ(getTabStat(T, P, statCompTotalled), 1);  // left as it was
  EXPECT_EQ(InputWindowOpen, 0);
  EXPECT_EQ(curKnl, nullptr);

  const zemb::Launchers launchers = zemb::programLaunchers();
  EXPECT_TRUE(launchers[zemb::btCompInput]);
  EXPECT_TRUE(launchers[zemb::btMakeUpREP]);
}

TEST(CompInput, BalanceOfTheUnitList) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/MSELE.DBF";
  struct Unit {
    const char* code;
    const char* hz;
    const char* stat;
  };
  struct Case {
    std::vector<Unit> units;
    bool baseChosen;
    bool balanced;
  } cases[] = {
      {{{"999999998", "1", "0"}}, false, true},   // the base totals not made, no base units
      {{{"999999998", "1", "0"}}, true, false},   // base units chosen: they must be made
      {{{"999999998", "1", "2"}, {C1, "1", "2"}}, true, true},
      {{{C1, "1", "1"}}, false, false},           // entered, not checked
      {{{C1, "1", ""}}, false, false},            // blank status reads 0
      {{{C1, "1", "3"}}, false, false},           // anything but 0 and 2
      {{{C1, "0", "1"}, {"110200000", "", "0"}}, false, true},  // not taking part: not looked at
      {{}, true, true},
  };
  for (const Case& c : cases) {
    std::vector<testsupport::DbfRecord> records;
    for (const Unit& u : c.units) records.push_back({{u.code, "", u.hz, u.stat}});
    testsupport::writeDbf(path, {{"MA01", 'C', 9, 0}, {"MA02", 'C', 30, 0}, {"HZ", 'C', 1, 0}, {"STAT", 'C', 1, 0}},
                          records);
    Code4 s;
    Data4* list = d4open(s, path.c_str());
    ASSERT_TRUE(list);
    if (d4recCount(list) > 1) d4go(list, 2);
    EXPECT_EQ(zemb::compUnitsBalanced(list, c.baseChosen), c.balanced) << c.units.size() << c.baseChosen;
    if (d4recCount(list) > 1) {
      EXPECT_EQ(d4recNo(list), 2);
    }
    d4close(list);
  }
}

TEST(CompInput, Refusals) {
  {
    // No comprehensive unit chosen.
    Browse t;
    whenModal<TQiForm>([](TQiForm* form) { form->LMDButton1->click(); });
    zemb::runCompInput();
    EXPECT_EQ(t.seam.shownTexts(), QStringList{QStringLiteral("请先选择综合填报单位!")});
  }
  {
    // No layout: refused before the period is asked.
    Browse t;
    QFile::remove(QString::fromStdString(t.inst.tableDir(T) + T + ".TAB"));
    zemb::runCompInput();
    EXPECT_EQ(t.seam.shownTexts(), QStringList{QStringLiteral("报表结构文件不存在!")});
  }
  {
    // The base totals were never made: the view says so instead of showing
    // another unit.
    Browse t;
    t.choose(zemb::UnitKind::Comp);
    testsupport::writeDbf(t.file("MSELE.DBF"),
                          {{"MA01", 'C', 9, 0}, {"MA02", 'C', 30, 0}, {"HZ", 'C', 1, 0}, {"STAT", 'C', 1, 0}},
                          std::vector<std::vector<std::string>>{{C1, "", "1", "0"}});
    zemb::runBaseTotalView(P, "");
    ASSERT_EQ(t.seam.shownTexts().size(), 1);
    EXPECT_TRUE(t.seam.shownTexts()[0].contains(QStringLiteral("请先进行基层汇总"))) << t.seam.shownTexts()[0].toStdString();
    EXPECT_EQ(curKnl, nullptr);
  }
}

TEST(TotalView, DescriptionEndsWithThePeriod) {
  struct Case {
    const char* description;
    char frequency;
    int period;
    const char* want;
  } cases[] = {
      {"", 'C', 3, "  期别: 2002年三季度"},
      {"东区", 'C', 1, "东区  期别: 2002年一季度"},
      {"", 'A', 1, "  期别: 2002年全年"},
      {"", 'B', 2, "  期别: 2002年下半年"},
      {"", 'D', 12, "  期别: 2002年十二月"},
      {"", 'X', 3, "  期别: 2002年三月"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text::decode(zemb::totalViewDescription(gb(c.description), c.frequency, c.period, "2002")),
              QString::fromUtf8(c.want));

  // A long description gives way to the period, never inside a character.
  const std::string suffix = gb("  期别: 2002年三季度");
  for (const std::string& description : {std::string(300, 'x'), gb(std::string(150 * 3, 'x').c_str()),
                                          gb(QString(150, QChar(0x4e1c)).toUtf8().constData())}) {
    const std::string d = zemb::totalViewDescription(description, 'C', 3, "2002");
    EXPECT_LE(d.size(), 255u);
    EXPECT_GE(d.size(), 254u);
    EXPECT_EQ(d.substr(d.size() - suffix.size()), suffix);
    EXPECT_FALSE(text::decode(d).contains(QChar::ReplacementCharacter));
  }
}

TEST(TotalView, StoresBackOnlyWhatChanged) {
  Browse t;
  baseTotalsMade(t);
  ASSERT_EQ(zemb::compTotalRun(t.compJob()), zemb::TotalOutcome::Written);
  const std::string total = t.file("TOTAL.DBF");
  const Rows before = rows(total);

  // Opened and closed: the formula is computed again ("是"), nothing
  // differs, and TOTAL.DBF is not written at all.
  const std::string bytes = bytesOf(total);
  whenModal<zemb::viewInput>([](zemb::viewInput* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("综合汇总数据浏览"));
    EXPECT_FALSE(w->UnitButton->isVisible());
    EXPECT_FALSE(w->NextButton->isVisible());
    EXPECT_FALSE(w->unitInput->isEnabled());
    EXPECT_EQ(w->knl->unitCode, zemb::viewUnit);
    EXPECT_EQ(w->unitInput->text(), QStringLiteral("示范统计局"));  // the installation's own name
    EXPECT_TRUE(hasBox(*w->tab, gb("东区  期别: 2002年二季度"))) << boxTexts(*w->tab).size();
    w->CloseButton->click();
  });
  zemb::runTotalView(P, gb("东区"));
  EXPECT_TRUE(t.seam.shownTexts().contains(QStringLiteral("计算所有填报单位的数据吗?")));
  EXPECT_EQ(bytesOf(total), bytes);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(os::FileCommit::stagedNameFor(total))));

  // A value typed: that value lands in TOTAL.DBF, nothing else changes.
  whenModal<zemb::viewInput>([](zemb::viewInput* w) {
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->grid->setFocus();
    typeAt(w->grid, *w->knl, 1, 2, QStringLiteral("7"));
    w->close();
  });
  zemb::runTotalView(P, std::nullopt);
  Rows want = before;
  want[1][2] = "7.00";
  EXPECT_EQ(rows(total), want);
  EXPECT_EQ(rows(t.file("TOTAL1.DBF")), (Rows{{"", "3.75"}}));
  // The view copies as another reader sees them.
  const PeerTable copy = peerRead(t.file("VTTAL.DBF"));
  EXPECT_EQ(copy.fields, (std::vector<std::string>{"MA01", "LN", "A1", "A2", "A3"}));
  ASSERT_EQ(copy.records.size(), 3u);
  EXPECT_EQ(copy.records[1], (std::vector<std::string>{zemb::viewUnit, "2", "33", "7", "77"}));
  const PeerTable units = peerRead(t.file("VMSELE.DBF"));
  EXPECT_EQ(units.fields, (std::vector<std::string>{"MA01", "MA02", "HZ", "STAT"}));
  ASSERT_EQ(units.records.size(), 1u);
  EXPECT_EQ(units.records[0][0], zemb::viewUnit);
}

TEST(ViewCopies, OnlyTheViewUnitsRowsAreStoredAndAFailureKeepsTheOld) {
  Browse t;
  baseTotalsMade(t);
  ASSERT_EQ(zemb::compTotalRun(t.compJob()), zemb::TotalOutcome::Written);
  zemb::ViewFiles files;
  files.dir = t.inst.periodDir(T, P);
  files.source = t.file("TOTAL.DBF");
  files.itemSource = t.file("TOTAL1.DBF");
  long count = 0;
  ASSERT_TRUE(zemb::makeViewCopies(files, gb("示范"), &count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(rowsOf(t.file("VMSELE.DBF"), zemb::viewUnit), (Rows{{gb("示范"), "", ""}}));

  // A row of another unit in front of the view rows is not stored.
  const Rows copy = rows(files.copy());
  std::vector<testsupport::DbfRecord> records = {{{"000000001", "1", "900", "900", "900"}}};
  for (Rows::size_type i = 0; i < copy.size(); ++i) records.push_back({copy[i]});
  records[3].values[2] = "5";  // row 3, A1
  testsupport::writeDbf(files.copy(),
                        {{"MA01", 'C', 9, 0}, {"LN", 'N', 3, 0}, {"A1", 'N', 12, 2}, {"A2", 'N', 12, 2}, {"A3", 'N', 12, 2}},
                        records);
  const Rows before = rows(files.source);
  EXPECT_EQ(zemb::storeViewCopies(files), zemb::StoreResult::Stored);
  Rows want = before;
  want[2][1] = "5.00";
  EXPECT_EQ(rows(files.source), want);
  EXPECT_EQ(zemb::storeViewCopies(files), zemb::StoreResult::Unchanged);

  // The new content cannot be written beside the old: both stay as they were.
  records[1].values[2] = "8";
  testsupport::writeDbf(files.copy(),
                        {{"MA01", 'C', 9, 0}, {"LN", 'N', 3, 0}, {"A1", 'N', 12, 2}, {"A2", 'N', 12, 2}, {"A3", 'N', 12, 2}},
                        records);
  const std::string bytes = bytesOf(files.source);
  std::filesystem::create_directory(os::FileCommit::stagedNameFor(files.source));
  EXPECT_EQ(zemb::storeViewCopies(files), zemb::StoreResult::Failed);
  EXPECT_TRUE(t.seam.lastText().contains(QStringLiteral("原有数据未改变"))) << t.seam.lastText().toStdString();
  EXPECT_EQ(bytesOf(files.source), bytes);
  std::filesystem::remove(os::FileCommit::stagedNameFor(files.source));
}

TEST(YearViews, AreNotEditableAndTheTotalsComputeOnTheButton) {
  Browse t;
  baseTotalsMade(t);
  ASSERT_EQ(zemb::compTotalRun(t.compJob()), zemb::TotalOutcome::Written);
  yearFromPeriod(t);
  const std::string total = t.inst.periodDir(T, 0) + "TOTAL.DBF";
  {
    // A3 of the first row out of step with the formula L3=L1+L2.
    Code4 s;
    Data4* d = d4open(s, total.c_str());
    ASSERT_TRUE(d);
    d4top(d);
    d4field(d, "A3")->assign("1");
    d4close(d);
  }
  const std::string folded = bytesOf(total);
  bool shown = false;
  whenModal<zemb::compInput>([&shown](zemb::compInput* w) {
    shown = true;
    EXPECT_FALSE(w->UnitButton->isEnabled());
    EXPECT_FALSE(w->unitInput->isEnabled());
    EXPECT_FALSE(w->grid->Options() & goEditing);
    EXPECT_TRUE(w->NextButton->isEnabled());
    w->close();
  });
  zemb::runYearCompInput();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(t.seam.shownTexts().contains(QStringLiteral("请先选择综合填报单位!")));

  // The yearly totals as folded on opening ("否"), then "&C.公式计算" ("是"):
  // the computed row is stored back when the window closes.
  t.seam.answers = {false, true};
  whenModal<zemb::viewInput>([&](zemb::viewInput* w) {
    EXPECT_FALSE(w->grid->Options() & goEditing);
    EXPECT_FALSE(w->UnitButton->isEnabled());
    EXPECT_TRUE(w->ComputeButton->isEnabled());
    w->ComputeButton->click();
    EXPECT_TRUE(bytesOf(total) == folded);  // not before the window closes
    w->close();
  });
  zemb::runYearTotalView(0, std::nullopt);
  EXPECT_EQ(t.seam.shownTexts().count(QStringLiteral("计算所有填报单位的数据吗?")), 2);
  EXPECT_EQ(rows(total).at(0).at(3), "33.00");
}

}  // namespace
