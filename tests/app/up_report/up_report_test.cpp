// The upward report: the main road from the base aggregation through the
// comprehensive totals to REPORT/REPORT1 at level B (read by python3-dbf),
// what the own level keeps back, the refusals that leave the old report, and
// the upward-report browse whose check sets or clears status flag 9.
#include "platform/os/file_commit.h"
#include "../browse/browse_fixture.h"

#include "app/browse/view_windows.h"
#include "app/check_view/not_equ_view.h"
#include "app/up_report/up_report.h"
#include "data/dialogs/period_choice.h"
#include "data/grid/cb_grid.h"
#include "data/grid/inplace_edit.h"
#include "tables/control/cbetab.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <sys/stat.h>

namespace {

using namespace browsetest;
using testsupport::SeamEvent;

// The table's own (.rep) check formulas set as well.
testsupport::InstallationSpec withRepChecks(testsupport::InstallationSpec s, const std::vector<std::string>& checks) {
  for (auto& t : s.tables) t.rep.checkFormulas = checks;
  return s;
}

struct Up : Totals {
  explicit Up(const std::vector<std::string>& upChecks = {}, const std::vector<std::string>& repChecks = {})
      : Totals(withRepChecks(levelSpec(upChecks), repChecks)) {
    writeLayouts(*this);
    table(T);
  }
  // The comprehensive totals made from the base totals alone.
  void totalsMade() {
    baseTotalsMade(*this);
    ASSERT_EQ(zemb::compTotalRun(compJob()), zemb::TotalOutcome::Written);
    d4top(tableList);
  }
  // makeUpReport with period 2; browse runs on the upward-report window.
  void make(std::function<void(zemb::viewReport*)> browse) {
    whenModal<TQiForm>([browse](TQiForm* form) {
      form->items.at(1)->setChecked(true);
      if (browse) whenModal<zemb::viewReport>(browse);
      form->LMDButton1->click();
    });
    zemb::makeUpReport();
  }
};

TEST(UpReport, MainRoadAtLevelB) {
  Up t;
  t.totalsMade();
  setTabStat(T, P, statReportChecked, 0);
  bool shown = false;
  t.make([&shown](zemb::viewReport* w) {
    shown = true;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("上报数据浏览"));
    for (QWidget* b : std::initializer_list<QWidget*>{w->UnitButton, w->TopButton, w->PrevButton, w->NextButton,
                                                       w->BottomButtn})
      EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(w->knl->rowsPerUnit, 2);
    EXPECT_EQ(w->knl->useEp, 1);
    // The one item goes by its name: RS, not the definition's first item.
    ASSERT_EQ(w->tab->itemBoxes.size(), 1u);
    w->tab->grab();
    const QString item = text::decode(w->tab->itemBoxes[0]->text);
    EXPECT_TRUE(item.contains(QStringLiteral("职工人数"))) << item.toStdString();
    EXPECT_TRUE(item.contains(QStringLiteral("3.75"))) << item.toStdString();
    w->CloseButton->click();
  });
  EXPECT_TRUE(shown);

  const PeerTable report = peerRead(t.file("REPORT.DBF"));
  EXPECT_EQ(report.fields, (std::vector<std::string>{"LN", "A1", "A2"}));
  EXPECT_EQ(report.records, (std::vector<std::vector<std::string>>{{"1", "11", "22"}, {"2", "55", "66"}}));
  const PeerTable items = peerRead(t.file("REPORT1.DBF"));
  EXPECT_EQ(items.fields, (std::vector<std::string>{"RS"}));
  EXPECT_EQ(items.records, (std::vector<std::vector<std::string>>{{"3.75"}}));
  // No upward-report check formula: the report counts as checked.
  EXPECT_EQ(getTabStat(T, P, statReportChecked), 1);
  EXPECT_EQ(t.seam.count(SeamEvent::Information), 0);
  EXPECT_EQ(CurDiskTab->useEp, 0);

  // The top level reports to nobody.
  t.seam.events.clear();
  sysInfo->levelCode = "A";
  zemb::makeUpReport();
  sysInfo->levelCode = "B";
  EXPECT_EQ(t.seam.shownTexts(), QStringList{QStringLiteral("部级单位,不形成上报表!")});
}

// Rows 2 and 5 of seven and the column A2 are the own level's; every item
// is: REPORT holds rows 1, 3, 4, 6, 7 numbered 1 to 5 and no REPORT1 is left.
TEST(UpReport, WhatTheOwnLevelDefinedStaysHere) {
  Up t;
  const std::string dir = t.inst.periodDir(T, P);
  std::vector<std::vector<std::string>> totals;
  for (int r = 1; r <= 8; ++r) totals.push_back({std::to_string(r), std::to_string(10 * r), std::to_string(100 * r)});
  testsupport::writeDbf(t.file("TOTAL.DBF"), {{"LN", 'N', 3, 0}, {"A1", 'N', 12, 2}, {"A2", 'N', 12, 2}}, totals);
  testsupport::writeDbf(t.file("TOTAL1.DBF"), {{"RS", 'N', 10, 2}}, std::vector<std::vector<std::string>>{{"1"}});
  testsupport::writeDbf(t.file("REPORT1.DBF"), {{"RS", 'N', 10, 2}}, std::vector<std::vector<std::string>>{{"9"}});
  TableShape shape;
  shape.code = T;
  repColumn a1, a2;
  a1.colCode = "A1";
  a2.colCode = "A2";
  a1.colType = a2.colType = 'N';
  a1.colWidth = a2.colWidth = 12;
  a1.colDec = a2.colDec = 2;
  a1.colLevel = ' ';  // blank: always goes up
  a2.colLevel = 'B';
  shape.columns = {a1, a2};
  repItem rs;
  rs.itemField = "RS";
  rs.itemType = 'N';
  rs.itemWidth = 10;
  rs.itemLevel = 'B';
  shape.items = {rs};
  const PeriodPaths paths = *periodPathsOf(dataDir(), T, P);
  zemb::UpReportJob job;
  job.paths = &paths;
  job.shape = &shape;
  job.rowLevels = {'A', 'B', 'A', 0, 'B', 'C', 'A'};  // the eighth record is no definition row
  job.ownLevel = 'B';
  setTabStat(T, P, statReportChecked, 1);
  ASSERT_EQ(zemb::writeUpReport(job), zemb::UpReportOutcome::Written);
  EXPECT_EQ(rows(t.file("REPORT.DBF")), (Rows{{"1", "10.00"}, {"2", "30.00"}, {"3", "40.00"}, {"4", "60.00"}, {"5", "70.00"}}));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(t.file("REPORT1.DBF"))));
  EXPECT_EQ(getTabStat(T, P, statReportChecked), 0);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(os::FileCommit::stagedNameFor(t.file("REPORT.DBF")))));
}

TEST(UpReport, RefusalsLeaveTheOldReport) {
  struct Case {
    const char* name;
    std::function<void(Up&)> arrange;
    const char* message;
    bool periodAsked;
    int flagNine;  // after the run (it was 1)
  } cases[] = {
      {"defined at the own level", [](Up& t) { d4field(t.tableList, "TA06")->assign("B"); d4flush(t.tableList); },
       "本级定义的表,不形成上报表!", false, 1},
      {"no totals", [](Up& t) { QFile::remove(QString::fromStdString(t.file("TOTAL.DBF"))); }, "汇总库文件不存在!",
       true, 1},
      {"totals not made", [](Up&) { setTabStat(T, P, statCompTotalled, 0); }, "综合汇总未完成,不能形成上报表!", true, 0},
      {"no item totals", [](Up& t) { QFile::remove(QString::fromStdString(t.file("TOTAL1.DBF"))); },
       "补充汇总库文件不存在!", true, 1},
      {"cannot be written",
       [](Up& t) { ASSERT_EQ(chmod(t.file("REPORT.DBF").c_str(), 0444), 0); }, "不能", true, 1},
      {"new file cannot be made beside it",
       [](Up& t) { std::filesystem::create_directory(os::FileCommit::stagedNameFor(t.file("REPORT.DBF"))); }, "上报表不能写入,原有上报表未改变!",
       true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Up t;
    t.totalsMade();
    // An earlier upward report, checked.
    t.make([](zemb::viewReport* w) { w->close(); });
    ASSERT_EQ(getTabStat(T, P, statReportChecked), 1);
    const std::string report = bytesOf(t.file("REPORT.DBF"));
    const std::string report1 = bytesOf(t.file("REPORT1.DBF"));
    t.seam.events.clear();
    d4top(t.tableList);
    c.arrange(t);
    if (c.periodAsked) {
      whenModal<TQiForm>([](TQiForm* form) {
        form->items.at(1)->setChecked(true);
        form->LMDButton1->click();
      });
    }
    zemb::makeUpReport();
    ASSERT_FALSE(t.seam.shownTexts().isEmpty());
    EXPECT_TRUE(t.seam.shownTexts().last().contains(QString::fromUtf8(c.message))) << t.seam.shownTexts().last().toStdString();
    EXPECT_EQ(bytesOf(t.file("REPORT.DBF")), report);
    EXPECT_EQ(bytesOf(t.file("REPORT1.DBF")), report1);
    EXPECT_EQ(getTabStat(T, P, statReportChecked), c.flagNine);
    chmod(t.file("REPORT.DBF").c_str(), 0644);
    std::filesystem::remove(os::FileCommit::stagedNameFor(t.file("REPORT.DBF")));
  }
}

// The check of the upward report when the browse closes: balanced sets flag
// 9; an unbalanced report is shown in the viewer (which the operator must
// close), clears flag 9 and is stored all the same, only the value changed.
TEST(UpReportView, TheCheckSetsOrClearsFlagNine) {
  Up t({"L2>=L1"});
  t.totalsMade();
  t.make([](zemb::viewReport* w) { w->close(); });
  EXPECT_EQ(getTabStat(T, P, statReportChecked), 1);
  EXPECT_FALSE(zemb::ViewNotEQUForm);

  const Rows before = rows(t.file("REPORT.DBF"));
  int viewed = 0;
  whenModal<zemb::viewReport>([&viewed](zemb::viewReport* w) {
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->grid->setFocus();
    typeAt(w->grid, *w->knl, 0, 2, QStringLiteral("1"));
    whenModal<zemb::TViewNotEQUForm>([&viewed](zemb::TViewNotEQUForm* v) {
      ++viewed;
      EXPECT_EQ(v->windowTitle(), QStringLiteral("不平公式浏览"));
      v->CloseButton->click();
    });
    w->CloseButton->click();
  });
  zemb::runUpReportView(P);
  EXPECT_EQ(viewed, 1);
  EXPECT_EQ(getTabStat(T, P, statReportChecked), 0);
  Rows want = before;
  want[0][2] = "1.00";
  EXPECT_EQ(rows(t.file("REPORT.DBF")), want);
  const auto equ = rows(makeYearPath("TEMP\\EQU.DBF"));
  ASSERT_GE(equ.size(), 3u);
  EXPECT_EQ(equ[1][1], "L2>=L1");
  EXPECT_EQ(equ[2], (std::vector<std::string>{gb("不平行号"), "1"}));
}

// Esc with a cell's editor focused leaves both browse windows as their close
// button does: the value typed is stored back, the upward report's after
// its check, whose viewer of the unbalanced formula still shows first.
TEST(BrowseWindows, EscFromATypedCellStoresAsTheCloseButtonDoes) {
  for (bool esc : {false, true}) {
    SCOPED_TRACE(esc ? "Esc" : "close button");
    Up t({"L2>=L1"});
    t.totalsMade();
    t.make([](zemb::viewReport* w) { w->close(); });
    const Rows total = rows(t.file("TOTAL.DBF")), report = rows(t.file("REPORT.DBF"));
    std::vector<bool> closed;
    auto typeAndLeave = [esc, &closed](zemb::TInputWindow* w, int row, int column, const QString& value) {
      w->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(w));
      w->grid->setFocus();
      TInplaceEdit* ed = typeInto(w->grid, *w->knl, row, column, value);
      ASSERT_TRUE(ed && ed->hasFocus());
      if (esc)
        QTest::keyClick(ed, Qt::Key_Escape);
      else
        w->CloseButton->click();
      closed.push_back(!w->isVisible());
      if (w->isVisible()) w->CloseButton->click();
    };
    whenModal<zemb::viewInput>([&](zemb::viewInput* w) { typeAndLeave(w, 1, 2, QStringLiteral("7")); });
    zemb::runTotalView(P, std::nullopt);
    int viewed = 0;
    whenModal<zemb::viewReport>([&](zemb::viewReport* w) {
      whenModal<zemb::TViewNotEQUForm>([&viewed](zemb::TViewNotEQUForm* v) {
        ++viewed;
        v->CloseButton->click();
      });
      typeAndLeave(w, 0, 2, QStringLiteral("1"));
    });
    zemb::runUpReportView(P);
    EXPECT_EQ(closed, (std::vector<bool>{true, true}));
    Rows want = total;
    want[1][2] = "7.00";
    EXPECT_EQ(rows(t.file("TOTAL.DBF")), want);
    want = report;
    want[0][2] = "1.00";
    EXPECT_EQ(rows(t.file("REPORT.DBF")), want);
    EXPECT_EQ(viewed, 1);
    EXPECT_EQ(getTabStat(T, P, statReportChecked), 0);
  }
}

// K in the upward-report browse checks with the upward report's formulas
// (._ep), as the check on closing does. The table's own formula L3<=100,
// over the column A3 that stays at this level (and fails on row 3), is
// listed by neither; a value typed that breaks L2>=L1 is listed by both, in
// the same rows.
TEST(UpReportView, KAndTheClosingCheckUseTheSameFormulas) {
  Up t({"L2>=L1"}, {"L3<=100"});
  t.totalsMade();
  t.make([](zemb::viewReport* w) { w->close(); });
  const std::string equ = makeYearPath("TEMP\\EQU.DBF");
  // K with each option: 0 from the first unit, 2 the current unit only.
  auto check = [&t](zemb::viewReport* w, int option) {
    whenModal<zemb::TEQUSetForm>([option](zemb::TEQUSetForm* set) {
      set->options[option]->setChecked(true);
      set->StartButton->click();
    });
    const std::size_t before = t.seam.events.size();
    w->EQUButton->click();
    return t.seam.events.size() > before ? t.seam.lastText() : QString();
  };
  Rows listedByK;
  std::vector<std::string> formulasOfTheRun;
  int viewed = 0;
  whenModal<zemb::viewReport>([&](zemb::viewReport* w) {
    for (int option : {0, 2}) {
      SCOPED_TRACE(option);
      EXPECT_EQ(check(w, option), QStringLiteral("表内校核成功!"));
      EXPECT_FALSE(zemb::ViewNotEQUForm);
    }
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->grid->setFocus();
    typeAt(w->grid, *w->knl, 0, 2, QStringLiteral("1"));
    check(w, 0);
    ASSERT_TRUE(zemb::ViewNotEQUForm);
    for (const auto& r : rows(equ))
      if (r[0] == gb("不平公式")) formulasOfTheRun.push_back(r[1]);
    check(w, 2);
    ASSERT_TRUE(zemb::ViewNotEQUForm);
    listedByK = rows(equ);
    whenModal<zemb::TViewNotEQUForm>([&viewed](zemb::TViewNotEQUForm* v) {
      ++viewed;
      v->CloseButton->click();
    });
    w->CloseButton->click();
  });
  zemb::runUpReportView(P);
  EXPECT_EQ(formulasOfTheRun, std::vector<std::string>{"L2>=L1"});
  ASSERT_EQ(listedByK.size(), 7u);
  EXPECT_EQ(listedByK[1][1], "L2>=L1");
  EXPECT_EQ(listedByK[2], (std::vector<std::string>{gb("不平行号"), "1"}));
  EXPECT_EQ(viewed, 1);
  EXPECT_EQ(rows(equ), listedByK);
  EXPECT_EQ(getTabStat(T, P, statReportChecked), 0);
}

}  // namespace
