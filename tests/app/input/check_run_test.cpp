// The check over a run of units (column and row passes), the no-meaning
// cells left out of every check, the unit box search, the read-only windows
// (the yearly base data and the direct-report stores), and what a unit move,
// a computation and a check must never do to the data.
#include "../totals/totals_fixture.h"

#include "app/browse/comp_input.h"
#include "app/check_view/not_equ_view.h"
#include "app/input/col_to_field.h"
#include "app/input/complete_form.h"
#include "app/input/formula_run.h"
#include "app/input/input_window.h"
#include "support/dbf_peer_read.h"
#include "support/modal.h"
#include "app/input/unit_search.h"
#include "app/input/unit_status.h"
#include "data/dialogs/no_meaning_cells.h"
#include "data/grid/cb_grid.h"
#include "data/grid/inplace_edit.h"
#include "support/tables/layout_builders.h"
#include "tables/control/cbetab.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <optional>

using testsupport::peerRecords;

namespace {

using namespace totalstest;
using zemb::CheckRows;

testsupport::InstallationSpec entrySpec(const std::vector<std::string>& checks) {
  testsupport::InstallationSpec s = totalsSpec();
  for (auto& t : s.tables) t.rep.checkFormulas = checks;
  return s;
}

// The fixture's table C10201 (three rows, A3 = A1 + A2) with the given check
// formulas and a layout, its base units chosen for period 2.
struct Entry : Totals {
  explicit Entry(const std::vector<std::string>& checks = {"L3==L1+L2"},
                 std::vector<testsupport::StandardLayoutSpec::Fixed> fixed = {})
      : Totals(entrySpec(checks)) {
    testsupport::StandardLayoutSpec plan;
    plan.captions = {"指标1", "指标2", "指标3"};
    plan.rowNames = {"合计", "工业", "其他"};
    plan.fixedTexts = std::move(fixed);
    EXPECT_TRUE(testsupport::writeLayoutFile(inst.tableDir(T) + T + ".TAB", testsupport::standardLayout(plan)));
    choose(zemb::UnitKind::Base);
    BaseTableMode = 1;
  }
  ~Entry() {
    BaseTableMode = 0;
    setCurrentNoMeaningCells(nullptr);
    curKnl = nullptr;
  }
  std::vector<std::string> stats() {
    std::vector<std::string> out;
    for (const auto& r : rows(file("SSELE.DBF"))) out.push_back(r.size() > 2 ? r[2] : "");
    return out;
  }
  QStringList texts() const {
    QStringList out;
    for (const auto& e : seam.events) out << e.text;
    return out;
  }
  void setStats(const char* u1, const char* u2) {
    set("SSELE.DBF", U1, "STAT", u1);
    set("SSELE.DBF", U2, "STAT", u2);
  }
};

// A kernel over the fixture's base data of period 2, on the unit at pos.
struct Kernel {
  INPUTKnl knl;
  explicit Kernel(Entry& t, int pos = 1) {
    EXPECT_EQ(knl.open(t.file("SDATA1.DBF"), t.file("SDATA.DBF"), t.file("SSELE.DBF"), "SA01", 3), 1);
    curKnl = &knl;
    knl.top();
    if (pos > 1) knl.skipUnit(pos - 1);
  }
  ~Kernel() { curKnl = nullptr; }
};

using testsupport::whenModal;

// Starts the check with the option (0 from the first unit, 1 from the
// current one, 2 the current unit only), stopping at a failure or not.
void answerCheckOptions(int option, bool stop = false) {
  whenModal<zemb::TEQUSetForm>([option, stop](zemb::TEQUSetForm* set) {
    set->options[option]->setChecked(true);
    set->whenStop->setChecked(stop);
    set->StartButton->click();
  });
}

// Result rows written the way the tests read them: (项目, 详细信息) in UTF-8.
std::vector<std::pair<QString, QString>> readable(const CheckRows& rows) {
  std::vector<std::pair<QString, QString>> out;
  for (const auto& [item, detail] : rows) out.emplace_back(text::decode(item), text::decode(detail));
  return out;
}
using Shown = std::vector<std::pair<QString, QString>>;

// ---------------------------------------------------------------------------
// Column formulas as record expressions

TEST(ReplaceColToField, ColumnReferencesBecomeFieldNames) {
  std::vector<repColumn> columns(3);
  for (int c = 0; c < 3; ++c) columns[c].colCode = "A" + std::to_string(c + 1);
  struct Case {
    const char* formula;
    const char* output;
    bool ok;
  };
  const Case cases[] = {
      {"L3==L1+L2", "A3==A1+A2", true},
      {"H2L3>=l1*2", "A3>=A1*2", true},               // a cell names its column
      {"L1==ROUND(L2,0).AND.L3>0", "A1==ROUND(A2,0).AND.A3>0", true},  // functions and operators stay
      {"L1==H2", "A1==H2", true},                     // a row reference is not a column
      {"L2=='L1'", "A2=='L1'", true},                 // quoted text stays
      {"L4==L1", "L4==A1", false},                    // no column 4
      {"XL1==L1", "XL1==A1", true},                   // part of another name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    zemb::replaceColToField r(c.formula, columns, 3);
    EXPECT_EQ(r.replace(), c.ok);
    EXPECT_EQ(r.output(), c.output);
  }

  // Rows where a referenced column has a no-meaning cell are marked; other
  // columns' marks do not count.
  FixTextTable map(9);
  map.set(1 * 3 + 2, "-");  // row 2, column 3
  map.set(2 * 3 + 1, "-");  // row 3, column 2
  zemb::replaceColToField both("L3==L1+L2", columns, 3);
  both.markRows(&map, 3);
  EXPECT_EQ(both.rowMask(), (std::vector<unsigned char>{0, 1, 1}));
  zemb::replaceColToField first("L1>=0", columns, 3);
  first.markRows(&map, 3);
  EXPECT_EQ(first.rowMask(), (std::vector<unsigned char>{0, 0, 0}));
  first.markRows(nullptr, 3);
  EXPECT_FALSE(first.rowMarked(1));
}

// ---------------------------------------------------------------------------
// The run over units

// U1 balanced; U2 fails the column formula in row 3 (35 against 30) and the
// row formula in column 3 (100 against 105).
struct RunData : Entry {
  RunData() : Entry({" L3 == L1 + L2 ", "H1==H2+H3", "A1>0"}) {
    enter("SDATA.DBF", U1, {{"8", "10", "18"}, {"3", "4", "7"}, {"5", "6", "11"}});
    enter("SDATA.DBF", U2, {{"40", "60", "100"}, {"30", "40", "70"}, {"10", "20", "35"}});
    setStats("1", "1");
    table(T).readCheckFormulas();
  }
};

const Shown columnGroupU2 = {{"单位名称", "二厂"}, {"不平公式", "L3==L1+L2"}, {"不平行号", "3"},
                             {"左值", "35.000000"}, {"右值", "30.000000"}};
const Shown rowGroupU2 = {{"单位名称", "二厂"}, {"不平公式", "H1==H2+H3"}, {"不平列号", "3"},
                          {"左值", "100.000000"}, {"右值", "105.000000"}, {"", ""}};

Shown joined(Shown a, const Shown& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(CheckRun, ColumnPassThenRowPass) {
  struct Case {
    const char* why;
    int options;
    int start;  // unit current when the check starts
    const char* stat1;
    const char* stat2;
    Shown rows;
    std::vector<std::string> stats;
  };
  const Case cases[] = {
      {"every unit, both passes", zemb::equFromFirst, 2, "1", "1", joined(columnGroupU2, rowGroupU2), {"2", "1"}},
      {"stopping at the first unbalanced unit skips the row pass", zemb::equFromFirst + zemb::equStopAtFailure, 1,
       "1", "1", columnGroupU2, {"2", "1"}},
      {"from the current unit on", zemb::equFromCurrent, 2, "2", "2", joined(columnGroupU2, rowGroupU2), {"2", "1"}},
      {"a unit never entered is neither read nor changed", zemb::equFromFirst, 1, "0", "1",
       joined(columnGroupU2, rowGroupU2), {"0", "1"}},
      {"a blank STAT is judged: only \"0\" says never entered", zemb::equFromFirst, 1, " ", "2",
       joined(columnGroupU2, rowGroupU2), {"2", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    RunData t;
    t.setStats(c.stat1, c.stat2);
    Kernel k(t, c.start);
    k.knl.skipRow(2);
    const zemb::CheckResult r = zemb::checkFormulas(k.knl, *t.def, c.options);
    Shown want;
    for (const auto& [a, b] : c.rows) want.emplace_back(a, b);
    EXPECT_EQ(readable(r.rows), want);
    EXPECT_EQ(zemb::unitStat(k.knl.unitList), c.start == 1 ? c.stats[0] : c.stats[1]);
    // The kernel is back on the unit and row it stood on.
    EXPECT_EQ(k.knl.unitPos, c.start);
    EXPECT_EQ(k.knl.row, 2);
    EXPECT_EQ(k.knl.unitCode, c.start == 1 ? U1 : U2);
    k.knl.top();
    EXPECT_EQ(t.stats(), c.stats);
  }
}

// A unit that fails only a column formula stays "1" although its row
// formulas hold; a unit that fails only a row formula becomes "1"; only
// "H" and "L" formulas take part in a run.
TEST(CheckRun, StatusFromBothPasses) {
  Entry t({"L3==L1+L2", "H1==H2+H3", "A1>100"});
  t.enter("SDATA.DBF", U1, {{"8", "10", "19"}, {"3", "4", "8"}, {"5", "6", "11"}});    // column fails, row holds
  t.enter("SDATA.DBF", U2, {{"41", "60", "101"}, {"30", "40", "70"}, {"10", "20", "30"}});  // row fails only
  t.setStats("2", "2");
  t.table(T).readCheckFormulas();
  Kernel k(t);
  const zemb::CheckResult r = zemb::checkFormulas(k.knl, *t.def, zemb::equFromFirst);
  EXPECT_EQ(t.stats(), (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(r.failedUnits, 2);
  for (const auto& [item, detail] : readable(r.rows)) EXPECT_NE(detail, QStringLiteral("A1>100"));
}

// A single-row base table entered as a base table checks its column
// formulas only; without any column formula a run turns "1" into "2".
TEST(CheckRun, SingleRowBaseTable) {
  const char* R = "C10202";
  for (bool withColumnFormula : {true, false}) {
    SCOPED_TRACE(withColumnFormula);
    testsupport::InstallationSpec s = totalsSpec();
    for (auto& table : s.tables)
      table.rep.checkFormulas = withColumnFormula ? std::vector<std::string>{"L3==L1+L2", "H1L1>1000"}
                                                  : std::vector<std::string>{"H1L1>1000"};
    Totals t(s);
    t.choose(zemb::UnitKind::Base, R);
    BaseTableMode = 1;
    t.enter("SDATA.DBF", U1, {{"1", "2", "3"}}, R);
    t.enter("SDATA.DBF", U2, {{"1", "2", "4"}}, R);
    t.set("SSELE.DBF", U1, "STAT", "1", R);
    t.set("SSELE.DBF", U2, "STAT", "1", R);
    diskTab& def = t.table(R);
    def.readCheckFormulas();
    INPUTKnl knl;
    ASSERT_EQ(knl.open("", t.file("SDATA.DBF", R), t.file("SSELE.DBF", R), "SA01", 1), 1);
    const zemb::CheckResult r = zemb::checkFormulas(knl, def, zemb::equFromFirst);
    std::vector<std::string> stats;
    for (const auto& row : rows(t.file("SSELE.DBF", R))) stats.push_back(row[2]);
    EXPECT_EQ(stats, withColumnFormula ? (std::vector<std::string>{"2", "1"}) : (std::vector<std::string>{"2", "2"}));
    EXPECT_EQ(r.rows.empty(), !withColumnFormula);
    BaseTableMode = 0;
    curKnl = nullptr;
  }
}

// A formula that cannot be compiled is named for each unit it could not
// judge, and that unit counts as unbalanced; the others still run.
TEST(CheckRun, BrokenFormulasAreNamed) {
  Entry t({"L3==L1+", "L9==L1", "H1==H2+"});
  t.enter("SDATA.DBF", U1, {{"1", "2", "3"}, {"3", "4", "7"}, {"5", "6", "11"}});
  t.setStats("1", "0");
  t.table(T).readCheckFormulas();
  Kernel k(t);
  const zemb::CheckResult r = zemb::checkFormulas(k.knl, *t.def, zemb::equFromFirst);
  const Shown want = {{"单位名称", "一厂"}, {"不平公式", "L3==L1+"}, {"公式错误", ""}, {"", ""},
                      {"单位名称", "一厂"}, {"不平公式", "L9==L1"},  {"公式错误", ""}, {"", ""},
                      {"单位名称", "一厂"}, {"不平公式", "H1==H2+"}, {"公式错误", ""}, {"", ""}};
  EXPECT_EQ(readable(r.rows), want);
  EXPECT_EQ(t.stats(), (std::vector<std::string>{"1", "0"}));
}

// ---------------------------------------------------------------------------
// No-meaning cells

// Row 2 column 3 is crossed out and holds a value that breaks both the
// column formula and the row formula: no check reports it. Without the map
// both report it.
TEST(NoMeaningCells, AreNotJudgedByAnyCheck) {
  for (bool crossed : {true, false}) {
    for (int options : {zemb::equCurrentUnit, zemb::equFromFirst}) {
      SCOPED_TRACE(std::to_string(crossed) + " " + std::to_string(options));
      Entry t({"L3==L1+L2", "H2<=H3"});
      t.enter("SDATA.DBF", U1, {{"1", "2", "3"}, {"3", "4", "100"}, {"5", "6", "11"}});
      t.setStats("1", "0");
      t.table(T).readCheckFormulas();
      FixTextTable map(9);
      map.set(1 * 3 + 2, "-");
      if (crossed) setCurrentNoMeaningCells(&map);
      Kernel k(t);
      const zemb::CheckResult r = zemb::checkFormulas(k.knl, *t.def, options);
      EXPECT_EQ(r.rows.empty(), crossed);
      EXPECT_EQ(zemb::unitStat(k.knl.unitList), crossed ? "2" : "1");
      setCurrentNoMeaningCells(nullptr);
    }
  }
}

// The window publishes the layout's fixed texts: a check run from the
// window leaves the crossed-out cell alone.
TEST(NoMeaningCells, TheWindowPublishesTheLayoutsCells) {
  Entry t({"L3==L1+L2"}, {{2, 3, "无"}});
  t.enter("SDATA.DBF", U1, {{"1", "2", "3"}, {"3", "4", "100"}, {"5", "6", "11"}});
  t.setStats("1", "0");
  diskTab& def = t.table(T);
  {
    zemb::TInputWindow w;
    w.period = P;
    ASSERT_EQ(w.prepareBase(def), 1);
    ASSERT_NE(currentNoMeaningCells(), nullptr);
    answerCheckOptions(0);
    w.EQUButton->click();
    EXPECT_FALSE(zemb::ViewNotEQUForm);
    EXPECT_EQ(t.stats()[0], "2");
  }
  def.releaseAll();
}

// ---------------------------------------------------------------------------
// Failing checks: the result table and the viewer

QStringList viewerLines() {
  QStringList out;
  if (!zemb::ViewNotEQUForm || !zemb::ViewNotEQUForm->grid) return out;
  TCBGrid* g = zemb::ViewNotEQUForm->grid;
  for (int32_t k = 0; k < g->recordCount; ++k) {
    const auto a = g->cellText(k, 1), b = g->cellText(k, 2);
    out << text::decode(a ? text::trim(*a) : "") + "|" + text::decode(b ? text::trim(*b) : "");
  }
  return out;
}


// The run from the window: EQU.DBF holds the groups of both passes (read
// by another reader), the viewer lists them, and the viewer goes with the
// window.
TEST(CheckResults, TheResultTableAndTheViewerOfARun) {
  RunData t;
  diskTab& def = t.table(T);
  const std::string equ = makeYearPath("TEMP\\EQU.DBF");
  {
    zemb::TInputWindow w;
    w.period = P;
    ASSERT_EQ(w.prepareBase(def), 1);
    w.show();
    answerCheckOptions(0);
    w.EQUButton->click();
    ASSERT_TRUE(zemb::ViewNotEQUForm);
    EXPECT_EQ(zemb::ViewNotEQUForm->windowTitle(), QStringLiteral("不平公式浏览"));
    QStringList want;
    for (const auto& [a, b] : joined(columnGroupU2, rowGroupU2)) want << a + "|" + b;
    EXPECT_EQ(viewerLines(), want);
    EXPECT_EQ(t.stats(), (std::vector<std::string>{"2", "1"}));

    // The viewer lets go of the table: the next check writes it anew.
    w.BottomButtn->click();
    answerCheckOptions(2);
    w.EQUButton->click();
    const auto peer = peerRecords(equ);
    std::vector<std::vector<std::string>> wantPeer;
    for (const auto& [a, b] : Shown{{"单位名称", "二厂"}, {"不平公式", "L3 == L1 + L2"}, {"不平行号", "3"},
                                     {"左值", "35.000000"}, {"右值", "30.000000"}, {"左值减右值", "5.000000"}, {"", ""},
                                     {"单位名称", "二厂"}, {"不平公式", "H1==H2+H3"}, {"不平列号", "3"},
                                     {"左值", "100.000000"}, {"右值", "105.000000"}, {"左值减右值", "-5.000000"}, {"", ""}})
      wantPeer.push_back({a.toStdString(), b.toStdString()});
    EXPECT_EQ(peer, wantPeer);
    EXPECT_EQ(viewerLines().size(), 14);
  }
  EXPECT_FALSE(zemb::ViewNotEQUForm);  // freed with the window
  def.releaseAll();
}

// A check that finds every unit balanced says so after the default beep, as
// every message box of the program comes, whichever way it ran, also for a
// table without check formulas. Success is said only of units the check
// judged: units passed over as never entered (STAT "0" in a run, no value
// for the current unit) are named, and a check that judged none says so.
TEST(CheckResults, SuccessIsSaidOnlyOfJudgedUnitsAfterTheBeep) {
  const std::vector<std::string> sum = {"L3==L1+L2"};
  struct Case {
    int option;  // of the options dialog
    std::vector<std::string> checks;
    bool firstEntered;
    const char* stat2;
    const char* says;
    std::vector<std::string> stats;
  } cases[] = {{0, sum, true, "1", "表内校核成功!", {"2", "2"}},
               {2, sum, true, "1", "表内校核成功!", {"2", "1"}},
               {1, {}, true, "1", "表内校核成功!", {"2", "2"}},
               {0, sum, true, "0", "表内校核成功!\n另有1个单位未录入数据,没有校核!", {"2", "0"}},
               {0, sum, false, "0", "没有校核任何单位:要校核的单位都未录入数据!", {"0", "0"}},
               {2, sum, false, "0", "当前单位未录入数据,没有校核!", {"0", "0"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.option) + " " + c.says);
    Entry t(c.checks);
    if (c.firstEntered) t.enter("SDATA.DBF", U1, {{"1", "2", "3"}, {"3", "4", "7"}, {"5", "6", "11"}});
    t.setStats(c.firstEntered ? "1" : "0", c.stat2);
    diskTab& def = t.table(T);
    {
      zemb::TInputWindow w;
      w.period = P;
      ASSERT_EQ(w.prepareBase(def), 1);
      answerCheckOptions(c.option);
      w.EQUButton->click();
      EXPECT_FALSE(zemb::ViewNotEQUForm);
      EXPECT_EQ(t.seam.shownTexts(), QStringList{QString::fromUtf8(c.says)});
      EXPECT_EQ(t.seam.beeps, 1);
    }
    EXPECT_EQ(t.stats(), c.stats);
    def.releaseAll();
  }
}

// The viewer comes up with the focus: its own Alt+X closes it, not the
// data-entry window behind it. It belongs to that window even when the
// window system has not yet given the window the focus back after the
// check's options dialog (the viewer was once made without an owner then,
// and the modal window kept it from ever taking the focus).
TEST(CheckResults, TheViewerTakesTheFocus) {
  RunData t;
  diskTab& def = t.table(T);
  {
    zemb::TInputWindow w;
    w.period = P;
    ASSERT_EQ(w.prepareBase(def), 1);
    w.setWindowModality(Qt::ApplicationModal);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (bool focusBack : {true, false}) {
      SCOPED_TRACE(focusBack ? "the window active" : "no window active yet");
      whenModal<zemb::TEQUSetForm>([focusBack](zemb::TEQUSetForm* set) {
        set->options[0]->setChecked(true);
        set->StartButton->click();
        if (!focusBack) QApplication::setActiveWindow(nullptr);
      });
      w.EQUButton->click();
      ASSERT_TRUE(zemb::ViewNotEQUForm);
      QPointer<zemb::TViewNotEQUForm> viewer = zemb::ViewNotEQUForm.data();
      EXPECT_EQ(viewer->parentWidget(), &w);
      ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
      QTest::keyClick(QApplication::activeWindow(), Qt::Key_X, Qt::AltModifier);
      QTest::qWait(400);
      EXPECT_FALSE(viewer);
      EXPECT_TRUE(w.isVisible());
    }
  }
  def.releaseAll();
}

// The result table is built beside its place and renamed over it: a table
// that cannot take its place leaves nothing behind, and the window says so.
TEST(CheckResults, AreWrittenThroughATemporaryFile) {
  RunData t;
  const std::string equ = makeYearPath("TEMP\\EQU.DBF");
  const QDir temp(QFileInfo(QString::fromStdString(equ)).absolutePath());
  ASSERT_TRUE(zemb::writeCheckResults(equ, {{"a", "b"}}));
  const QStringList before = temp.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
  EXPECT_EQ(before, QStringList{"EQU.DBF"});
  QFile::remove(QString::fromStdString(equ));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(equ + "/x")));  // a directory in its place
  EXPECT_FALSE(zemb::writeCheckResults(equ, {{"c", "d"}}));
  EXPECT_EQ(temp.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"EQU.DBF"});
  EXPECT_TRUE(QFileInfo(QString::fromStdString(equ)).isDir());

  diskTab& def = t.table(T);
  {
    zemb::TInputWindow w;
    w.period = P;
    ASSERT_EQ(w.prepareBase(def), 1);
    answerCheckOptions(0);
    w.EQUButton->click();
    EXPECT_TRUE(t.texts().back().startsWith(QStringLiteral("校核结果不能写入")));
    EXPECT_EQ(t.stats(), (std::vector<std::string>{"2", "1"}));  // the check itself was done
  }
  def.releaseAll();
}

// ---------------------------------------------------------------------------
// Finding a unit by its code

TEST(UnitSearch, ByCodeOrItsBeginning) {
  Entry t;
  Kernel k(t);
  struct Case {
    const char* typed;
    bool found;
    int pos;  // unit current afterwards
  };
  const Case cases[] = {
      {"000000002", true, 2}, {" 000000001 ", true, 1}, {"00000000", true, 1}, {"000000002", true, 2},
      {"000000003", false, 2}, {"1", false, 2},        {"", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(zemb::findUnitByCode(k.knl, c.typed), c.found);
    EXPECT_EQ(k.knl.unitPos, c.pos);
    EXPECT_EQ(text::trim(d4fieldJ(k.knl.unitList, 1)->str()), c.pos == 1 ? U1 : U2);
  }
}

struct ShownWindow {
  zemb::TInputWindow w;
  explicit ShownWindow(Entry& t) {
    w.period = P;
    EXPECT_EQ(w.prepareBase(t.table(T)), 1);
    w.show();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
  }
  ~ShownWindow() { w.def->releaseAll(); }
  void typeIntoGrid(int column, const QString& value) {
    w.grid->setFocus();
    QApplication::processEvents();
    w.grid->SetCurCol(column);
    QApplication::processEvents();
    TInplaceEdit* ed = w.grid->InplaceEditor();
    ASSERT_TRUE(ed && ed->isVisible());
    ed->selectAll();
    QTest::keyClicks(ed, value);
  }
  void typeIntoBox(const QString& code) {
    w.unitInput->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(w.unitInput, code);
    QTest::keyClick(w.unitInput, Qt::Key_Return);
    QApplication::processEvents();
  }
};

// The box shows the code while it has the focus; a code typed goes to that
// unit (saving the unit left), one not in the list beeps and opens the
// completion window when there is one.
TEST(UnitSearch, TheUnitBox) {
  Entry t;
  ShownWindow s(t);
  zemb::TInputWindow& w = s.w;
  EXPECT_EQ(w.unitInput->text(), QStringLiteral("一厂"));
  s.typeIntoGrid(1, "7");
  w.unitInput->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(w.unitInput->text(), QStringLiteral("000000001"));
  EXPECT_EQ(w.unitInput->maxLength(), 9);
  w.unitInput->selectAll();
  s.typeIntoBox("000000002");
  EXPECT_EQ(w.knl->unitCode, U2);
  EXPECT_EQ(w.unitInput->text(), QStringLiteral("二厂"));
  EXPECT_TRUE(w.grid->hasFocus() || (w.grid->InplaceEditor() && w.grid->InplaceEditor()->hasFocus()));
  EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U1)[0][1], "7.00");
  EXPECT_EQ(t.stats()[0], "1");

  // The code of the unit shown: nothing moves.
  const int beeps = t.seam.beeps;
  s.typeIntoBox("");  // the box shows the code, selected: Enter keeps it
  EXPECT_EQ(w.knl->unitCode, U2);
  EXPECT_EQ(t.seam.beeps, beeps);
  // An emptied box names no unit: nothing moves, no completion window
  // opens, and the name comes back.
  {
    int opened = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (auto* f = qobject_cast<zemb::TCompleteForm*>(QApplication::activeModalWidget())) {
        ++opened;
        f->OKButton->click();
      }
    });
    closer.start(10);
    w.unitInput->setFocus();
    QApplication::processEvents();
    w.unitInput->clear();
    QTest::keyClick(w.unitInput, Qt::Key_Return);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(w.knl->unitCode, U2);
    EXPECT_EQ(w.unitInput->text(), QStringLiteral("二厂"));
    EXPECT_EQ(t.seam.beeps, beeps);
  }

  // Not in the list: a beep, and the completion window opens; the unit the
  // operator leaves selected there becomes the current one.
  ASSERT_TRUE(w.UnitButton->isEnabled());
  int completions = 0;
  whenModal<zemb::TCompleteForm>([&](zemb::TCompleteForm* f) {
    ++completions;
    f->OKButton->click();  // it opens on the first unit
  });
  w.unitInput->setFocus();
  QApplication::processEvents();
  w.unitInput->selectAll();
  s.typeIntoBox("9");
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(t.seam.beeps, beeps + 1);
  EXPECT_EQ(w.knl->unitCode, U1);
  EXPECT_EQ(w.knl->unitPos, 1);
  // Enter in the box never pressed a button of the window (no computation
  // was asked for).
  EXPECT_EQ(t.seam.count(testsupport::SeamEvent::Question), 0);
  w.close();
}

// ---------------------------------------------------------------------------
// What moves, computations and checks must not do

// The window opens sized to its form: the whole table and its texts in
// view with a margin, the window no larger than that (it once opened
// maximised with the form in its top-left quarter).
TEST(Mends, TheWindowOpensSizedToItsForm) {
  Entry t;
  zemb::TInputWindow w;
  w.period = P;
  ASSERT_EQ(w.prepareBase(t.table(T)), 1);
  QRect form;
  for (const auto& box : w.tab->textBoxes) form |= QRect(QPoint(box->left, box->top), QPoint(box->right, box->bottom));
  form |= QRect(QPoint(w.tab->tableRect.left, w.tab->tableRect.top), QPoint(w.tab->tableRect.right, w.tab->tableRect.bottom));
  bool seen = false;
  whenModal<zemb::TInputWindow>([&](zemb::TInputWindow* shown) {
    seen = true;
    EXPECT_FALSE(shown->isMaximized());
    EXPECT_TRUE(shown->tab->rect().contains(form)) << form.right() << "," << form.bottom();
    EXPECT_LE(shown->tab->width(), std::max(form.right() + 2 * form.left(), 640));
    EXPECT_LE(shown->tab->height(), std::max(form.bottom() + 2 * form.left(), 400));
    shown->CloseButton->click();
  });
  w.execFitted();
  EXPECT_TRUE(seen);
  w.def->releaseAll();
}

// Keys typed ahead of a dialog: Alt+K opens the check options; Alt+C and
// Alt+X, typed before it was up, click their buttons while it is open.
// Neither runs (no computation is asked for, the window stays open); after
// the check is cancelled, the keys work again.
TEST(Mends, KeysTypedAheadOfADialogStartNoSecondOperation) {
  Entry t;
  ShownWindow s(t);
  zemb::TInputWindow& w = s.w;
  int optionDialogs = 0;
  whenModal<zemb::TEQUSetForm>([&](zemb::TEQUSetForm* set) {
    ++optionDialogs;
    QTest::qWait(400);  // the buttons of the keys typed ahead are clicked now
    EXPECT_EQ(QApplication::activeModalWidget(), set);
    set->CancelButton->click();
  });
  for (Qt::Key key : {Qt::Key_K, Qt::Key_C, Qt::Key_X}) QTest::keyClick(&w, key, Qt::AltModifier);
  QTest::qWait(800);
  EXPECT_EQ(optionDialogs, 1);
  EXPECT_EQ(t.seam.count(testsupport::SeamEvent::Question), 0);
  EXPECT_TRUE(w.isVisible());

  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QTest::keyClick(&w, Qt::Key_C, Qt::AltModifier);
  QTest::qWait(300);
  EXPECT_EQ(t.seam.count(testsupport::SeamEvent::Question), 1);  // 计算所有填报单位的数据吗?
  QTest::keyClick(&w, Qt::Key_X, Qt::AltModifier);
  QTest::qWait(300);
  EXPECT_FALSE(w.isVisible());
}

// A value that cannot be stored (here one a code list put into the cell)
// keeps the unit: one message saying why, no move, and the next unit's
// rows untouched.
TEST(Mends, AMoveThatCannotSaveStaysOnTheUnit) {
  Entry t;
  t.enter("SDATA.DBF", U2, {{"10", "20", "30"}, {"30", "40", "70"}, {"50", "60", "110"}});
  const std::string before = bytesOf(t.file("SDATA.DBF"));
  ShownWindow s(t);
  zemb::TInputWindow& w = s.w;
  s.typeIntoGrid(1, "1");
  w.grid->ChangeText("123456789012345");
  const auto shown = t.seam.events.size();
  w.NextButton->click();
  EXPECT_EQ(w.knl->unitPos, 1);
  EXPECT_EQ(w.knl->unitCode, U1);
  ASSERT_EQ(t.seam.events.size(), shown + 1);
  EXPECT_TRUE(t.seam.events.back().text.startsWith(QStringLiteral("“123456789012345”未能保存")))
      << t.seam.events.back().text.toStdString();
  EXPECT_EQ(bytesOf(t.file("SDATA.DBF")), before);
  w.grid->InplaceEditor()->setText("");
  w.grid->InplaceEditor()->setModified(false);
  w.close();
}

// A formula that does not evaluate is named and writes nothing; the
// computation writes the current unit's cells only.
TEST(Mends, AComputationThatFailsChangesNothing) {
  Entry t;
  t.enter("SDATA.DBF", U1, {{"1", "2", "9"}, {"3", "4", "9"}, {"5", "6", "9"}});
  t.enter("SDATA.DBF", U2, {{"1", "2", "9"}, {"3", "4", "9"}, {"5", "6", "9"}});
  diskTab& def = t.table(T);
  def.calcFormulas = {"L3=L1+L9", "L2=L1+"};
  def.calcCount = 2;
  Kernel k(t, 2);
  const std::string before = bytesOf(t.file("SDATA.DBF"));
  const zemb::ComputeResult r = zemb::computeFormulas(k.knl, def, false);
  EXPECT_EQ(r.failures, (std::vector<std::string>{"L3=L1+L9", "L2=L1+"}));
  EXPECT_EQ(bytesOf(t.file("SDATA.DBF")), before);
  def.calcFormulas = {"L3=L1+L2"};
  def.calcCount = 1;
  EXPECT_TRUE(zemb::computeFormulas(k.knl, def, false).failures.empty());
  EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U1)[1][3], "9.00");
  EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U2)[1][3], "7.00");
  def.releaseAll();
}

// Base and comprehensive entry over a data file that is missing or cannot be
// read: the window stays shut and says why, and the files stay as they were.
TEST(Mends, AMissingOrDamagedFileIsNamed) {
  enum How { Removed, Damaged, Directory };
  struct Case {
    bool comp;
    const char* file;
    How how;
    const char* said;
  } cases[] = {
      {false, "SDATA.DBF", Removed, "基层列表库文件不存在!"},
      {false, "SDATA.DBF", Damaged, "文件不能打开或已损坏:\r\n"},
      {false, "SDATA.DBF", Directory, "文件不能打开或已损坏:\r\n"},
      {false, "SDATA1.DBF", Damaged, "文件不能打开或已损坏:\r\n"},
      {true, "MDATA.DBF", Removed, "综合列表库文件不存在!"},
      {true, "MDATA.DBF", Directory, "文件不能打开或已损坏:\r\n"},
      {true, "MSELE.DBF", Damaged, "文件不能打开或已损坏:\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Entry t;
    t.choose(zemb::UnitKind::Comp);
    diskTab& def = t.table(T);
    const std::string path = t.file(c.file);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
    if (c.how == Damaged) {
      QFile f(QString::fromStdString(path));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("\x03this is no table");
    } else if (c.how == Directory) {
      ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path + "/x")));
    }
    const bool damaged = c.how == Damaged;
    const std::string before = damaged ? bytesOf(path) : std::string();
    {
      std::unique_ptr<zemb::TInputWindow> w;
      if (c.comp) w = std::make_unique<zemb::compInput>(nullptr, 0);
      else w = std::make_unique<zemb::TInputWindow>();
      w->period = P;
      EXPECT_EQ(c.comp ? w->prepare() : w->prepareBase(def), 0);
    }
    ASSERT_EQ(t.seam.shownTexts().size(), 1) << t.seam.shownTexts().join("|").toStdString();
    const QString said = t.seam.shownTexts()[0];
    EXPECT_TRUE(said.startsWith(QString::fromUtf8(c.said))) << said.toStdString();
    if (c.how != Removed) {
      EXPECT_TRUE(said.endsWith(QString::fromStdString(path))) << said.toStdString();
    }
    if (damaged) {
      EXPECT_EQ(bytesOf(path), before);
    }
    EXPECT_EQ(t.seam.beeps, 1);
    EXPECT_EQ(curKnl, nullptr);
    def.releaseAll();
  }
}

// ---------------------------------------------------------------------------
// The read-only windows

// Typing into the grid of a read-only window changes nothing. The unit box
// and the completion button serve every window but the yearly ones.
void cannotEdit(zemb::TInputWindow* w, bool unitChoice) {
  ASSERT_TRUE(w->grid);
  EXPECT_FALSE(w->grid->Options() & goEditing);
  EXPECT_FALSE(w->ComputeButton->isEnabled());
  EXPECT_EQ(w->unitInput->isEnabled(), unitChoice);
  EXPECT_EQ(w->UnitButton->isEnabled(), unitChoice);
  w->activateWindow();
  w->grid->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(w->grid, "77");
  QTest::keyClick(w->grid, Qt::Key_Return);
  QTest::keyClick(w->grid, Qt::Key_Delete);
  QApplication::processEvents();
}

TEST(ReadOnlyWindows, TheYearlyBaseData) {
  Entry t;
  // The period files of the yearly report: those of period 2, copied.
  const std::string year = t.inst.periodDir(T, 0);
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(year)));
  for (const char* name : {"SSELE.DBF", "SDATA.DBF", "SDATA1.DBF"})
    ASSERT_TRUE(QFile::copy(QString::fromStdString(t.file(name)), QString::fromStdString(year + name)));
  t.table(T);
  Code4 s;
  {
    const std::string data = t.inst.periodDir(T, 0) + "SDATA.DBF";
    Data4* d = d4open(s, data.c_str());
    ASSERT_TRUE(d);
    d4top(d);
    d4fieldJ(d, 3)->assign("5");
    d4close(d);
  }
  const std::string dataBefore = bytesOf(t.inst.periodDir(T, 0) + "SDATA.DBF");
  const std::string listBefore = bytesOf(t.inst.periodDir(T, 0) + "SSELE.DBF");
  bool shown = false;
  whenModal<zemb::TInputWindow>([&](zemb::TInputWindow* w) {
    shown = true;
    EXPECT_EQ(w->period, 0);
    cannotEdit(w, false);
    w->NextButton->click();
    EXPECT_EQ(w->knl->unitCode, U2);
    w->TopButton->click();
    EXPECT_EQ(w->knl->unitCode, U1);
    w->CloseButton->click();
  });
  zemb::runYearBaseInput();
  EXPECT_TRUE(shown);
  EXPECT_EQ(bytesOf(t.inst.periodDir(T, 0) + "SDATA.DBF"), dataBefore);
  EXPECT_EQ(bytesOf(t.inst.periodDir(T, 0) + "SSELE.DBF"), listBefore);  // no unit status written

  // Without chosen units of period 0.
  QFile::remove(QString::fromStdString(t.inst.periodDir(T, 0) + "SSELE.DBF"));
  zemb::runYearBaseInput();
  EXPECT_EQ(t.seam.events.back().text, QStringLiteral("请先选择基层填报单位!"));
}

// A store of two units in the layout the direct-report stores have: PARENT,
// the unit's code and name, a classification field, LN, the columns.
void writeStore(const std::string& path, const char* code, const char* name, int rowsPerUnit) {
  Code4 s;
  s.safety = 0;
  Field4info f;
  f.add("PARENT", 'C', 9, 0);
  f.add(code, 'C', 9, 0);
  f.add(name, 'C', 30, 0);
  f.add("SA04", 'C', 6, 0);
  f.add("LN", 'C', 3, 0);
  for (int c = 1; c <= 3; ++c) f.add(("A" + std::to_string(c)).c_str(), 'N', 12, 2);
  Data4* d = d4create(s, path.c_str(), f);
  ASSERT_TRUE(d);
  for (const char* unit : {U1, U2})
    for (int r = 1; r <= rowsPerUnit; ++r) {
      d4appendStart(d, 0);
      d4blank(d);
      d4fieldJ(d, 1)->assign("900000000");
      d4fieldJ(d, 2)->assign(unit);
      d4fieldJ(d, 3)->assign(unit == std::string(U1) ? gb("一厂") : gb("二厂"));
      d4fieldJ(d, 5)->assign(std::to_string(r));
      for (int c = 1; c <= 3; ++c) d4fieldJ(d, 5 + c)->assignDouble(r * 10 + c + (unit == std::string(U2) ? 100 : 0));
      d4append(d);
    }
  d4close(d);
}

// The items of a store: PARENT before the unit code, then the items.
void writeStoreItems(const std::string& path, const char* code) {
  Code4 s;
  s.safety = 0;
  Field4info f;
  f.add("PARENT", 'C', 9, 0);
  f.add(code, 'C', 9, 0);
  f.add("RS", 'N', 10, 2);
  f.add("BZ1", 'C', 10, 0);
  Data4* d = d4create(s, path.c_str(), f);
  ASSERT_TRUE(d);
  for (const char* unit : {U1, U2}) {
    d4appendStart(d, 0);
    d4blank(d);
    d4fieldJ(d, 1)->assign("900000000");
    d4fieldJ(d, 2)->assign(unit);
    d4fieldJ(d, 3)->assign(unit == std::string(U1) ? "12.50" : "34.00");
    d4append(d);
  }
  d4close(d);
}

TEST(ReadOnlyWindows, TheDirectReportStores) {
  struct Case {
    const char* store;
    const char* items;
    const char* list;
    const char* code;
    const char* name;
    void (*run)(int);
  };
  const Case cases[] = {{"sdc.dbf", "sdc1.dbf", "sdcsele.dbf", "SA01", "SA02", zemb::runSDCView},
                        {"mdc.dbf", "mdc1.dbf", "mdcsele.dbf", "MA01", "MA02", zemb::runMDCView}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.store);
    Entry t;
    t.table(T);
    const std::string store = t.file(c.store);
    c.run(P);  // no store yet
    EXPECT_EQ(t.seam.events.back().text, QStringLiteral("无直报库"));

    writeStore(store, c.code, c.name, 3);
    writeStoreItems(t.file(c.items), c.code);
    // A layout with the table's item boxes.
    ASSERT_TRUE(testsupport::writeLayoutFile(t.inst.tableDir(T) + T + ".TAB",
                                             testsupport::standardLayout(entrySpec({}).tables[0].rep)));
    const std::string before = bytesOf(store);
    bool shown = false;
    whenModal<zemb::TInputWindow>([&](zemb::TInputWindow* w) {
      shown = true;
      EXPECT_FALSE(w->ComputeButton->isEnabled());
      EXPECT_FALSE(w->EQUButton->isEnabled());
      EXPECT_EQ(w->knl->firstDataField, 6);
      EXPECT_EQ(w->knl->unitCode, U1);
      EXPECT_EQ(w->unitInput->text(), QStringLiteral("一厂"));
      ASSERT_TRUE(w->grid);
      EXPECT_EQ(w->grid->cellText(1, 1).value_or(""), "21.00");  // row 2, column 1
      ASSERT_GE(w->tab->itemBoxes.size(), 1u);
      EXPECT_TRUE(text::decode(w->tab->itemBoxText(0)).contains(QStringLiteral("12.5"))) << w->tab->itemBoxText(0);
      cannotEdit(w, true);
      w->NextButton->click();
      EXPECT_EQ(w->knl->unitCode, U2);
      EXPECT_EQ(w->grid->cellText(1, 1).value_or(""), "121.00");
      EXPECT_TRUE(text::decode(w->tab->itemBoxText(0)).contains(QStringLiteral("34"))) << w->tab->itemBoxText(0);
      // The unit box goes to a unit of the store.
      w->unitInput->setFocus();
      QApplication::processEvents();
      w->unitInput->selectAll();
      QTest::keyClicks(w->unitInput, U1);
      QTest::keyClick(w->unitInput, Qt::Key_Return);
      EXPECT_EQ(w->knl->unitCode, U1);
      EXPECT_EQ(w->unitInput->text(), QStringLiteral("一厂"));
      w->CloseButton->click();
    });
    c.run(P);
    EXPECT_TRUE(shown);
    EXPECT_EQ(bytesOf(store), before);
    // The unit list made from the store: one record a unit, all "2".
    const Rows list = rows(t.file(c.list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (std::vector<std::string>{U1, gb("一厂"), "2"}));
    EXPECT_EQ(list[1][0], U2);
    BaseTableMode = 1;
  }
}

}  // namespace
