// The inter-table check over the demo's two tables: which formulas belong
// to the frequency, the result rows of failing comparisons, the messages,
// and the period dialog.
#include "app/between_check/between_check.h"
#include "app/between_check/bt_check_form.h"
#include "app/check_view/not_equ_view.h"
#include "data/formula/cell_refs.h"
#include "data/grid/cb_grid.h"
#include "data/system/file_names.h"
#include "data/system/process_values.h"
#include "data/system/system_info.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "support/dbf_tables.h"
#include "support/demo/demo_installation.h"
#include "support/scripted_seam.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using testsupport::SeamEvent;

struct Demo {
  QTemporaryDir tmp;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  std::string root = tmp.path().toStdString() + "/inst";
  Code4 settings;
  Data4* tableList = nullptr;

  Demo() {
    EXPECT_TRUE(testsupport::writeDemoInstallation(root));
    instPathBuffer = root;
    EXPECT_TRUE(initSystem());
    tableList = d4open(settings, makeYearPath(fileNameTable[fnTablist]).c_str());
    // Totals of period 1: A20101 (four rows), C10101 (three rows).
    total("A20101", {{"1", "5", "100", "1.00"}, {"2", "1", "60", "0"}, {"3", "2", "40", "0"}, {"4", "2", "0", "0"}});
    total("C10101", {{"1", "3", "4", "90", "0"}, {"2", "1", "2", "60", "0"}, {"3", "2", "2", "30", "0"}});
  }
  ~Demo() {
    if (ViewNotEQUFormAlive()) delete zemb::ViewNotEQUForm.data();
    code4close(&settings);
  }
  static bool ViewNotEQUFormAlive() { return !zemb::ViewNotEQUForm.isNull(); }
  void total(const char* code, std::vector<std::vector<std::string>> rows) {
    std::vector<testsupport::DbfField> fields = {{"LN", 'N', 3, 0}};
    for (std::size_t c = 1; c < rows[0].size(); ++c) fields.push_back({"A" + std::to_string(c), 'N', 12, 2});
    testsupport::writeDbf(root + "/2002/" + code + "/01/TOTAL.DBF", fields, rows);
  }
  void formulas(std::vector<std::string> texts) {
    std::vector<std::vector<std::string>> rows;
    for (auto& t : texts) rows.push_back({t});
    testsupport::writeDbf(makeYearPath("BETWEEN.DBF"), {{"FORMULA", 'C', 254, 0}}, rows);
  }
  std::string result() const { return makeYearPath("TEMP/TEMP.DBF"); }
};

std::vector<std::vector<std::string>> trimmedRows(const std::string& path) {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : testsupport::readDbf(path)) {
    std::vector<std::string> v;
    for (const auto& x : r.values) v.push_back(text::trim(x));
    out.push_back(v);
  }
  return out;
}

std::string gb(const char* utf8) { return *text::encode(QString::fromUtf8(utf8)); }

TEST(BetweenCheck, FailingComparisonsBecomeFiveRowsEach) {
  Demo d;
  d.formulas({
      "'A20101'->H1L2>='C10101'->H1L3",       // 100 >= 90 holds
      "'A20101'->H1L1 < 'C10101'->H1L1",      // 5 < 3 fails once
      "'A20101'->H2L2=='C10101'->H2L3",       // 60 == 60 holds
      "'A20101'->H1L2=='C10101'->H1L3 + 20",  // 100 == 110 fails
      "'A20101'->H1L1>=0.AND.'X99999'->L1>0", // a table not in the list: skipped
      "'C10101'->H1L1>=0",                    // another frequency
      "1>0",                                  // no table: skipped
  });
  const zemb::BetweenCheckResult r = zemb::runBetweenFormulas(d.tableList, 'A', 1, d.result());
  EXPECT_EQ(r.evaluated, 4);
  EXPECT_EQ(r.failures, 2);
  const auto rows = trimmedRows(d.result());
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{gb("不平公式"), "'A20101'->H1L1<'C10101'->H1L1"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{gb("左值"), "5.000000"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{gb("右值"), "3.000000"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{gb("左值减右值"), "2.000000"}));
  EXPECT_EQ(rows[4], (std::vector<std::string>{"", ""}));
  EXPECT_EQ(rows[5][1], "'A20101'->H1L2=='C10101'->H1L3+20");
  EXPECT_EQ(rows[8][1], "-10.000000");
  EXPECT_EQ(otherTableCount, 0);
}

// Only a quoted code before "->" names a table; any other quoted text is a
// text of the formula, and the formula is judged like any other.
TEST(BetweenCheck, QuotedTextsThatNameNoTableAreJudged) {
  Demo d;
  d.formulas({
      "'A20101'->H1L1<'C10101'->H1L1.AND.'X'=='X'",     // fails: 5 < 3
      "'A20101'->H1L2>=\"C10101\"->H1L3.AND.[AB]<>'CD'",  // holds
      "'A20101'->H1L1>=0.AND.\"X99999\"->H1L1>=0",       // a table not in the list: skipped
      "'A20101'=='A20101'",                               // no table named: skipped
  });
  const zemb::BetweenCheckResult r = zemb::runBetweenFormulas(d.tableList, 'A', 1, d.result());
  EXPECT_EQ(r.evaluated, 2);
  EXPECT_EQ(r.failures, 1);
  const auto rows = trimmedRows(d.result());
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0][1], "'A20101'->H1L1<'C10101'->H1L1.AND.'X'=='X'");
  EXPECT_EQ(rows[3][1], "2.000000");
  EXPECT_TRUE(d.seam.events.empty());  // no formula the engine refused
}

TEST(BetweenCheck, ARangeComparisonReportsEveryFailingCell) {
  Demo d;
  // Column 1 of the rows: 5, 1, 2, 2 against 3, 1, 2 (+ a missing row).
  d.formulas({"'A20101'->L2=='C10101'->L3"});
  d.total("C10101", {{"1", "3", "4", "90", "0"}, {"2", "1", "2", "50", "0"}, {"3", "2", "2", "30", "0"}, {"4", "0", "0", "1", "0"}});
  const zemb::BetweenCheckResult r = zemb::runBetweenFormulas(d.tableList, 'A', 1, d.result());
  EXPECT_EQ(r.failures, 4);  // rows 1, 2, 3 and 4 differ
  const auto rows = trimmedRows(d.result());
  ASSERT_EQ(rows.size(), 20u);
  for (std::size_t g = 0; g < 4; ++g) EXPECT_EQ(rows[g * 5][0], gb("不平公式"));
}

TEST(BetweenCheck, TheLauncherShowsTheResultOrSaysWhatHappened) {
  struct Case {
    std::vector<std::string> formulas;
    const char* message;  // null: the viewer opens
    bool beep;
  } cases[] = {
      {{"'A20101'->H1L2>='C10101'->H1L3"}, "表间校核成功!", false},
      {{"'C10101'->H1L1>=0"}, "无此频度表间校核公式!", true},
      {{"'A20101'->H1L1<'C10101'->H1L1"}, nullptr, false},
  };
  for (const Case& c : cases) {
    Demo d;
    d.formulas(c.formulas);
    QTimer::singleShot(0, [] {
      auto* form = qobject_cast<zemb::TBTCheckForm*>(QApplication::activeModalWidget());
      ASSERT_TRUE(form);
      form->OKButton->click();  // 年报, 全年
    });
    EXPECT_EQ(zemb::betweenCheck(d.tableList), 1);
    if (c.message) {
      EXPECT_EQ(d.seam.lastText(), QString::fromUtf8(c.message));
      EXPECT_EQ(d.seam.beeps, c.beep ? 1 : 0);
    } else {
      ASSERT_TRUE(zemb::ViewNotEQUForm);
      EXPECT_EQ(zemb::ViewNotEQUForm->windowTitle(), QStringLiteral("不平公式浏览"));
      EXPECT_EQ(zemb::ViewNotEQUForm->grid->recCount(), 5);
    }
  }
  // A check that finds nothing leaves no earlier failures behind in the
  // result table, and the viewer of the earlier ones is gone.
  {
    Demo d;
    for (const char* formula : {"'A20101'->H1L1<'C10101'->H1L1", "'A20101'->H1L2>='C10101'->H1L3"}) {
      d.formulas({formula});
      QTimer::singleShot(0, [] { qobject_cast<zemb::TBTCheckForm*>(QApplication::activeModalWidget())->OKButton->click(); });
      EXPECT_EQ(zemb::betweenCheck(d.tableList), 1);
    }
    EXPECT_FALSE(zemb::ViewNotEQUForm);
    EXPECT_EQ(d.seam.lastText(), QStringLiteral("表间校核成功!"));
    EXPECT_TRUE(trimmedRows(d.result()).empty());
  }
  // Without BETWEEN.DBF: a beep and nothing else.
  Demo d;
  QFile::remove(QString::fromStdString(makeYearPath("BETWEEN.DBF")));
  QTimer::singleShot(0, [] { qobject_cast<zemb::TBTCheckForm*>(QApplication::activeModalWidget())->OKButton->click(); });
  EXPECT_EQ(zemb::betweenCheck(d.tableList), 0);
  EXPECT_EQ(d.seam.beeps, 1);
  EXPECT_TRUE(d.seam.events.empty());
}

TEST(BetweenCheck, TheDialogSetsFrequencyAndPeriod) {
  zemb::TBTCheckForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("选择校核期别"));
  EXPECT_EQ(zemb::checkFrequency, 'A');
  EXPECT_EQ(zemb::checkPeriod, 1);
  form.ComboBoxPinDu->setCurrentIndex(3);
  form.ComboBoxPinDuClick(3);
  EXPECT_EQ(form.ComboBoxQI->count(), 12);
  form.ComboBoxQI->setCurrentIndex(2);
  form.ComboBoxQIClick(2);
  EXPECT_EQ(zemb::checkFrequency, 'D');
  EXPECT_EQ(zemb::checkPeriod, 3);  // 三月
  form.ComboBoxPinDuClick(2);
  EXPECT_EQ(zemb::checkFrequency, 'C');
  EXPECT_EQ(zemb::checkPeriod, 1);  // 一季度, the entry shown
  EXPECT_EQ(form.ComboBoxQI->currentText(), QStringLiteral("一季度"));
}

}  // namespace
