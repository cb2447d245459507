// Base data entry: the unit status and the table status, computation and
// the check within one table over the kernel, and the data-entry window
// driven as an operator drives it (period dialog, typing through the grid,
// unit moves, compute, check, close), its files read back by python3-dbf.
#include "input_fixture.h"

#include "app/check_view/not_equ_view.h"
#include "app/input/formula_run.h"
#include "app/input/input_window.h"
#include "support/dbf_peer_read.h"
#include "support/grid_typing.h"
#include "support/modal.h"
#include "platform/ui/keyboard_conventions.h"
#include "platform/os/file_ops.h"
#include "support/pointer.h"
#include "app/input/complete_form.h"
#include "app/input/other_input_form.h"
#include "app/input/unit_status.h"
#include "data/dialogs/period_choice.h"
#include "data/grid/cb_grid.h"
#include "data/grid/inplace_edit.h"
#include "support/tables/layout_builders.h"
#include "tables/print/pagination.h"
#include "tables/print/print_tab_form.h"
#include "tables/layout/layout_model.h"
#include "tables/control/cbetab.h"
#include "tables/control/layout_hit_test.h"
#include <QLabel>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QLineEdit>
#include <functional>
#include <optional>

using testsupport::peerRecords;

namespace {

using namespace totalstest;
using testsupport::SeamEvent;

// A kernel over the fixture's base data of period 2.
struct Kernel {
  std::optional<INPUTKnl> held;
  explicit Kernel(Totals& t) { open(t); }
  ~Kernel() { curKnl = nullptr; }
  INPUTKnl& knl() { return *held; }
  // Opens the files anew (after they were written behind the kernel's back).
  void open(Totals& t) {
    held.reset();
    held.emplace();
    EXPECT_EQ(held->open(t.file("SDATA1.DBF"), t.file("SDATA.DBF"), t.file("SSELE.DBF"), "SA01", 3), 1);
    curKnl = &*held;
  }
  // Makes the unit at position pos (from 1) current.
  void unit(int pos) {
    held->top();
    if (pos > 1) held->skipUnit(pos - 1);
  }
};

TEST(UnitStatus, EnteredUnitsAndTheTableStatus) {
  Input t;
  t.enter("SDATA.DBF", U1, {{"1", ""}});
  {
    Kernel k(t);
    k.unit(1);
    zemb::setUnitStat(k.knl().unitList, "0");
    EXPECT_EQ(zemb::updateUnitStat(k.knl()), 1);
    EXPECT_EQ(zemb::unitStat(k.knl().unitList), "1");
    zemb::setUnitStat(k.knl().unitList, " ");  // blank is "not entered", as the runs read it
    EXPECT_EQ(zemb::updateUnitStat(k.knl()), 1);
    EXPECT_EQ(zemb::unitStat(k.knl().unitList), "1");
    zemb::setUnitStat(k.knl().unitList, "2");
    EXPECT_EQ(zemb::updateUnitStat(k.knl()), 1);  // entered and checked: unchanged
    EXPECT_EQ(zemb::unitStat(k.knl().unitList), "2");
    k.unit(2);
    zemb::setUnitStat(k.knl().unitList, "2");
    EXPECT_EQ(zemb::updateUnitStat(k.knl()), 0);  // nothing entered: "0" whatever it was
    EXPECT_EQ(zemb::unitStat(k.knl().unitList), "0");

    setTabStat(T, P, 7, 1);
    setTabStat(T, P, 9, 1);
    zemb::updateTableStat(T, P, k.knl().unitList);
    EXPECT_EQ(getTabStat(T, P, 5), 0);
    EXPECT_EQ(getTabStat(T, P, 7), 0);
    EXPECT_EQ(getTabStat(T, P, 9), 0);
    k.unit(2);
    zemb::setUnitStat(k.knl().unitList, "2");
    setTabStat(T, P, 7, 1);
    zemb::updateTableStat(T, P, k.knl().unitList);
    EXPECT_EQ(getTabStat(T, P, 5), 1);
    EXPECT_EQ(getTabStat(T, P, 7), 1);
  }
}

TEST(Computation, CurrentUnitOrEveryUnitAndTheKernelStays) {
  Input t;
  t.enter("SDATA.DBF", U1, {{"1", "2"}, {"3", "4"}, {"5", "6"}});
  t.enter("SDATA.DBF", U2, {{"10", "20"}, {"30", "40"}, {"50", "60"}});
  diskTab& def = t.table(T);
  def.readCalcFormulas();
  {
    Kernel k(t);
    k.unit(2);
    k.knl().skipRow(1);
    zemb::ComputeResult r = zemb::computeFormulas(k.knl(), def, false);
    EXPECT_EQ(r.units, 1);
    EXPECT_TRUE(r.failures.empty());
    EXPECT_EQ(k.knl().unitPos, 2);
    EXPECT_EQ(k.knl().row, 1);
  }
  EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U1)[0][3], "");
  EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U2)[2][3], "110.00");
  {
    // A formula that does not compile is named; the others still run.
    def.calcFormulas = {"L3=L1+", "L3=L1+L2"};
    def.calcCount = 2;
    Kernel k(t);
    k.unit(1);
    zemb::ComputeResult r = zemb::computeFormulas(k.knl(), def, true);
    EXPECT_EQ(r.units, 2);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0], "L3=L1+");
    EXPECT_EQ(k.knl().unitPos, 1);
  }
  EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U1)[1][3], "7.00");
  def.releaseAll();
}

TEST(IntraTableCheck, FailuresAreRowsOfTheResultTable) {
  Input t({"L3==L1+L2", "H1L1<H1L2+100", "L2>=L1"});
  t.enter("SDATA.DBF", U1, {{"1", "2", "3"}, {"3", "4", "9"}, {"5", "6", "11"}});
  t.enter("SDATA.DBF", U2, {{"10", "20", "30"}, {"30", "40", "70"}, {"50", "60", "110"}});
  diskTab& def = t.table(T);
  def.readCheckFormulas();
  Kernel k(t);

  // The current unit: one group per failing row; STAT from the result.
  k.unit(1);
  zemb::CheckResult r = zemb::checkFormulas(k.knl(), def, zemb::equCurrentUnit);
  EXPECT_TRUE(r.lastFailed);
  const zemb::CheckRows want = {{gb("单位名称"), gb("一厂")}, {gb("不平公式"), "L3==L1+L2"},
                                {gb("不平行号"), "2"},      {gb("左值"), "9.000000"},
                                {gb("右值"), "7.000000"},    {gb("左值减右值"), "2.000000"},
                                {"", ""}};
  EXPECT_EQ(r.rows, want);
  EXPECT_EQ(zemb::unitStat(k.knl().unitList), "1");
  EXPECT_EQ(k.knl().unitPos, 1);

  // The result table as another reader sees it.
  const std::string equ = makeYearPath("TEMP\\EQU.DBF");
  ASSERT_TRUE(zemb::writeCheckResults(equ, r.rows));
  auto peer = peerRecords(equ);
  ASSERT_EQ(peer.size(), want.size());
  EXPECT_EQ(peer[2], (std::vector<std::string>{text::decode(gb("不平行号")).toStdString(), "2"}));

  // A run from the first unit with stopping: the first unit stops it; the
  // second keeps its status. Without stopping both are judged.
  k.unit(2);
  zemb::setUnitStat(k.knl().unitList, "1");
  r = zemb::checkFormulas(k.knl(), def, zemb::equFromFirst + zemb::equStopAtFailure);
  EXPECT_EQ(r.unitsChecked, 1);
  EXPECT_EQ(k.knl().unitPos, 2);
  r = zemb::checkFormulas(k.knl(), def, zemb::equFromFirst);
  EXPECT_EQ(r.unitsChecked, 2);
  EXPECT_EQ(r.failedUnits, 1);
  EXPECT_FALSE(r.lastFailed);
  EXPECT_EQ(zemb::unitStat(k.knl().unitList), "2");

  // A unit never entered is not judged and keeps "0"; a formula that
  // cannot be evaluated is named as failing.
  t.enter("SDATA.DBF", U2, {{"", "", ""}, {"", "", ""}, {"", "", ""}});
  k.open(t);
  k.unit(2);
  zemb::setUnitStat(k.knl().unitList, "0");
  r = zemb::checkFormulas(k.knl(), def, zemb::equCurrentUnit);
  EXPECT_EQ(r.unitsChecked, 0);
  EXPECT_EQ(zemb::unitStat(k.knl().unitList), "0");
  k.unit(1);
  def.checkFormulas = {"L3==L1+"};
  def.checkCount = 1;
  r = zemb::checkFormulas(k.knl(), def, zemb::equCurrentUnit);
  ASSERT_GE(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[1].second, "L3==L1+");
  EXPECT_EQ(r.rows[2].first, gb("公式错误"));

  // Without check formulas every unit at "1" becomes "2".
  def.checkFormulas.clear();
  def.checkCount = 0;
  zemb::setUnitStat(k.knl().unitList, "1");
  r = zemb::checkFormulas(k.knl(), def, zemb::equCurrentUnit);
  EXPECT_TRUE(r.rows.empty());
  EXPECT_EQ(zemb::unitStat(k.knl().unitList), "2");
  def.releaseAll();
}

using testsupport::whenModal;

// Types the text into the grid's current cell, then presses the key.
void typeCell(TCBGrid* grid, int column, const QString& value, Qt::Key after) {
  grid->SetCurCol(column);
  QApplication::processEvents();
  TInplaceEdit* ed = testsupport::typeIntoCurrentCell(grid, value);
  ASSERT_NE(ed, nullptr);
  ASSERT_EQ(ed->text(), value);
  QTest::keyClick(ed, after);
}

void toFirstRow(zemb::TInputWindow& w) {
  for (int i = 0; i < 5 && w.knl->row > 0; ++i) QTest::keyClick(w.grid, Qt::Key_Up);
  ASSERT_EQ(w.knl->row, 0);
}

// The window on the fixture's period, shown and active, its grid focused on
// the first row.
void openOnFirstRow(zemb::TInputWindow& w, diskTab& def) {
  w.period = P;
  ASSERT_EQ(w.prepareBase(def), 1);
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.grid->setFocus();
  toFirstRow(w);
}

// The middle of the cell of a column in the grid's current row, in the
// window's coordinates.
QPoint cellPoint(zemb::TInputWindow& w, int column) {
  return w.grid->viewport()->mapTo(&w, w.grid->CellScreenRect(column, w.grid->Row()).center());
}

// Types a unit's (A1, A2) pairs column by column from the unit's first row.
void typeUnit(zemb::TInputWindow& w, const std::vector<std::pair<QString, QString>>& cells) {
  for (int c = 1; c <= 2; ++c) {
    toFirstRow(w);
    for (const auto& [a1, a2] : cells) typeCell(w.grid, c, c == 1 ? a1 : a2, Qt::Key_Down);
  }
  toFirstRow(w);
}

// The editor shows always: every value typed must reach the file as the
// cursor moves on, the focus staying in the grid.
TEST(InputWindow, TheMainRoad) {
  Input t;
  t.table(T);
  d4top(t.tableList);  // C10201
  whenModal<TQiForm>([](TQiForm* form) {
    form->items.at(1)->setChecked(true);  // period 2
    whenModal<zemb::TInputWindow>([](zemb::TInputWindow* win) {
      ASSERT_TRUE(win->grid);
      win->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(win));
      win->grid->setFocus();
      QApplication::processEvents();
      EXPECT_EQ(win->windowTitle(), QStringLiteral("数据录入"));
      typeUnit(*win, {{"1", "2"}, {"3", "4"}, {"5", "6"}});
      win->NextButton->click();
      EXPECT_EQ(win->knl->unitPos, 2);
      EXPECT_EQ(win->unitInput->text(), QStringLiteral("二厂"));
      typeUnit(*win, {{"10", "20"}, {"30", "40"}, {"50", "60"}});
      win->ComputeButton->click();  // "是": every unit
      EXPECT_EQ(win->knl->unitPos, 2);
      whenModal<zemb::TEQUSetForm>([](zemb::TEQUSetForm* set) {
        set->options[0]->setChecked(true);
        set->StartButton->click();
      });
      win->EQUButton->click();
      EXPECT_FALSE(zemb::ViewNotEQUForm);
      win->CloseButton->click();
    });
    form->LMDButton1->click();
  });
  zemb::runBaseInput(t.tableList);

  EXPECT_TRUE(t.texts().contains(QStringLiteral("计算所有填报单位的数据吗?")));
  EXPECT_TRUE(t.texts().contains(QStringLiteral("表内校核成功!")));
  auto data = peerRecords(t.file("SDATA.DBF"));
  ASSERT_EQ(data.size(), 6u);
  std::map<std::string, std::vector<std::string>> a3;
  for (const auto& r : data) a3[r[0]].push_back(r[2] + "," + r[3] + "," + r[4]);
  EXPECT_EQ(a3[U1], (std::vector<std::string>{"1,2,3", "3,4,7", "5,6,11"}));
  EXPECT_EQ(a3[U2], (std::vector<std::string>{"10,20,30", "30,40,70", "50,60,110"}));
  auto units = peerRecords(t.file("SSELE.DBF"));
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0][2], "2");
  EXPECT_EQ(units[1][2], "2");
  EXPECT_EQ(getTabStat(T, P, 5), 1);
  EXPECT_EQ(InputWindowOpen, 0);
  EXPECT_EQ(curKnl, nullptr);
}

// Esc with a cell's editor focused leaves the window as its close button
// does: the value typed is saved, the unit's STAT written, and the table
// status follows.
TEST(InputWindow, EscFromATypedCellLeavesAsTheCloseButtonDoes) {
  enum class Way { CloseButton, Esc };
  for (Way way : {Way::CloseButton, Way::Esc}) {
    SCOPED_TRACE(way == Way::Esc ? "Esc" : "close button");
    Input t;
    t.table(T);
    d4top(t.tableList);
    t.enter("SDATA.DBF", U1, {{"", "", ""}, {"", "", ""}, {"", "", ""}});
    t.set("SSELE.DBF", U1, "STAT", "0");
    t.set("SSELE.DBF", U2, "STAT", "2");
    bool closed = false;
    whenModal<TQiForm>([way, &closed](TQiForm* form) {
      form->items.at(1)->setChecked(true);
      whenModal<zemb::TInputWindow>([way, &closed](zemb::TInputWindow* win) {
        win->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(win));
        win->grid->setFocus();
        QApplication::processEvents();
        toFirstRow(*win);
        win->grid->SetCurCol(1);
        QApplication::processEvents();
        TInplaceEdit* ed = testsupport::typeIntoCurrentCell(win->grid, QStringLiteral("42"));
        ASSERT_NE(ed, nullptr);
        ASSERT_TRUE(ed->hasFocus());
        if (way == Way::Esc)
          QTest::keyClick(ed, Qt::Key_Escape);
        else
          win->CloseButton->click();
        closed = !win->isVisible();
        if (!closed) win->CloseButton->click();
      });
      form->LMDButton1->click();
    });
    zemb::runBaseInput(t.tableList);
    EXPECT_TRUE(closed);
    EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U1)[0][1], "42.00");
    EXPECT_EQ(t.stats(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(getTabStat(T, P, 5), 0);
    EXPECT_EQ(t.seam.beeps, 0);
  }
}

TEST(InputWindow, UnitMovesSaveAndStopAtTheEnds) {
  Input t;
  diskTab& def = t.table(T);
  zemb::TInputWindow w;
  w.period = P;
  ASSERT_EQ(w.prepareBase(def), 1);
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.grid->setFocus();
  EXPECT_TRUE(w.grid->isVisible());
  EXPECT_GT(w.grid->width(), 100);
  const int beeps = t.seam.beeps;
  w.PrevButton->click();  // already the first unit
  EXPECT_EQ(t.seam.beeps, beeps + 1);
  typeCell(w.grid, 1, "7", Qt::Key_Down);
  w.BottomButtn->click();
  EXPECT_EQ(w.knl->unitPos, 2);
  w.NextButton->click();  // already the last
  EXPECT_EQ(t.seam.beeps, beeps + 2);
  EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U1)[0][1], "7.00");
  EXPECT_EQ(t.stats()[0], "1");
  w.TopButton->click();
  EXPECT_EQ(w.knl->unitPos, 1);
  EXPECT_EQ(w.unitInput->text(), QStringLiteral("一厂"));

  // "&P.报表打印" opens the preview over the window's layout and the unit
  // shown, paginated.
  ASSERT_TRUE(w.PrintButton->isEnabled());
  bool previewed = false;
  whenModal<TPrintTabForm>([&previewed](TPrintTabForm* preview) {
    previewed = true;
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("模拟显示及打印"));
    EXPECT_GE(pageTotal, 1);
    preview->CLoseButton->click();
  });
  w.PrintButton->click();
  EXPECT_TRUE(previewed);
  EXPECT_EQ(w.knl->unitPos, 1);

  // Failing checks open the viewer; the window frees it.
  whenModal<zemb::TEQUSetForm>([](zemb::TEQUSetForm* set) {
    set->options[2]->setChecked(true);
    set->StartButton->click();
  });
  w.EQUButton->click();
  EXPECT_TRUE(zemb::ViewNotEQUForm);
  EXPECT_EQ(t.stats()[0], "1");
  w.close();
  def.releaseAll();
}

// Every way out of the window saves the unit shown as "&X.关 闭" does: what
// was typed is written and the unit's STAT follows it.
TEST(InputWindow, EveryWayOutSavesTheUnitShown) {
  const struct {
    const char* name;
    std::function<void(zemb::TInputWindow&)> leave;
  } ways[] = {
      {"the title bar's close", [](zemb::TInputWindow& w) { w.close(); }},
      {"Esc", [](zemb::TInputWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
      {"关 闭", [](zemb::TInputWindow& w) { w.CloseButton->click(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    Input t;
    diskTab& def = t.table(T);
    zemb::TInputWindow w;
    w.period = P;
    ASSERT_EQ(w.prepareBase(def), 1);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.grid->setFocus();
    const std::string before = t.stats()[0];
    typeCell(w.grid, 1, "7", Qt::Key_Down);
    way.leave(w);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U1)[0][1], "7.00");
    EXPECT_EQ(t.stats()[0], "1") << "STAT before: " << before;
    def.releaseAll();
  }
}

// A value typed into a cell reached by a click (A1, holding 100.00) and
// refused, however the cell is left (the close, Esc, the close button
// clicked or pressed by its mnemonic, Tab, Up from the first row, the mouse
// on another control or on another cell): told once, nothing written, and
// the window stays on the cell with the typed text in its editor, keys
// working, no button left drawn pressed. A value the cell takes is written
// once, and the way goes on (the window closes where the way closes it;
// the cell shows the value).
TEST(InputWindow, ARefusedCellKeepsTheWindowOpenEveryWayOut) {
  const struct {
    const char* name;
    bool closes;
    std::function<void(zemb::TInputWindow&, TInplaceEdit*)> leave;
  } ways[] = {
      {"the title bar's close", true, [](zemb::TInputWindow& w, TInplaceEdit*) { w.close(); }},
      {"Esc", true, [](zemb::TInputWindow&, TInplaceEdit* ed) { QTest::keyClick(ed, Qt::Key_Escape); }},
      {"关 闭 by code", true, [](zemb::TInputWindow& w, TInplaceEdit*) { w.CloseButton->click(); }},
      {"关 闭 by the mouse", true,
       [](zemb::TInputWindow& w, TInplaceEdit*) {
         testsupport::Pointer(w).click(w.CloseButton->mapTo(&w, w.CloseButton->rect().center()));
       }},
      {"关 闭 by its mnemonic", true,
       [](zemb::TInputWindow&, TInplaceEdit* ed) {
         QTest::keyClick(ed, Qt::Key_X, Qt::AltModifier);
         QTest::qWait(250);
       }},
      {"the unit box by the mouse", false,
       [](zemb::TInputWindow& w, TInplaceEdit*) {
         testsupport::Pointer(w).click(w.unitInput->mapTo(&w, w.unitInput->rect().center()));
       }},
      {"Tab", false, [](zemb::TInputWindow&, TInplaceEdit* ed) { QTest::keyClick(ed, Qt::Key_Tab); }},
      {"Up from the first row", false, [](zemb::TInputWindow&, TInplaceEdit* ed) { QTest::keyClick(ed, Qt::Key_Up); }},
      {"a click on A2", false,
       [](zemb::TInputWindow& w, TInplaceEdit*) {
         testsupport::Pointer(w).click(cellPoint(w, 2));
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    Input t;
    t.enter("SDATA.DBF", U1, {{"100"}});
    diskTab& def = t.table(T);
    zemb::TInputWindow w;
    openOnFirstRow(w, def);
    const std::string before = rowsOf(t.file("SDATA.DBF"), U1)[0][1];
    const std::vector<std::string> stats = t.stats();
    ASSERT_EQ(before, "100.00");
    for (const QString& typed : {QStringLiteral("-"), QStringLiteral("5")}) {
      testsupport::Pointer(w).click(cellPoint(w, 1));
      QApplication::processEvents();
      ASSERT_EQ(w.grid->Col(), 1);
      TInplaceEdit* ed = testsupport::typeIntoCurrentCell(w.grid, typed);
      ASSERT_TRUE(ed && ed->hasFocus());
      t.seam.events.clear();
      way.leave(w, ed);
      EXPECT_FALSE(w.CloseButton->isDown());
      if (typed == "-") {
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(ed->isVisible() && ed->hasFocus());
        EXPECT_EQ(w.grid->Col(), 1);
        EXPECT_EQ(ed->text(), typed);
        EXPECT_EQ(t.texts().size(), 1) << t.texts().join(" | ").toStdString();
        EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U1)[0][1], before);
        EXPECT_EQ(t.stats(), stats);
        // Keys go on working in the cell.
        QTest::keyClick(ed, Qt::Key_Backspace);
        EXPECT_TRUE(ed->text().isEmpty());
      } else {
        EXPECT_EQ(w.isVisible(), !way.closes);
        EXPECT_TRUE(t.texts().isEmpty()) << t.texts().join(" | ").toStdString();
        if (w.isVisible()) {
          EXPECT_EQ(w.grid->cellText(0, 1).value_or("none"), "5.00");
        }
        // The unit's values reach the file when the unit is left.
        if (w.isVisible()) w.CloseButton->click();
        EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U1)[0][1], "5.00");
      }
    }
    w.hide();
    def.releaseAll();
  }
}

// A value the grid has stored is in the file at once, whatever stored it: a
// way that moves nothing (one notch of the wheel over a grid with nothing to
// scroll, F4 that finds nothing) writes it, and the unit's STAT, as a click on
// another cell does. The file is read by the independent reader while the
// window is still open.
TEST(InputWindow, AStoredValueIsInTheFileAtOnceWhateverStoredIt) {
  const struct {
    const char* name;
    std::function<void(zemb::TInputWindow&, TInplaceEdit*)> leave;
  } ways[] = {
      {"one notch of the wheel",
       [](zemb::TInputWindow& w, TInplaceEdit*) {
         testsupport::Pointer(w).wheel(cellPoint(w, 1), -1);
       }},
      {"F4", [](zemb::TInputWindow&, TInplaceEdit* ed) { QTest::keyClick(ed, Qt::Key_F4); }},
      {"a click on A2",
       [](zemb::TInputWindow& w, TInplaceEdit*) {
         testsupport::Pointer(w).click(cellPoint(w, 2));
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    Input t;
    t.enter("SDATA.DBF", U1, {{"100"}});
    t.set("SSELE.DBF", U1, "STAT", "0");
    diskTab& def = t.table(T);
    zemb::TInputWindow w;
    openOnFirstRow(w, def);
    testsupport::Pointer(w).click(cellPoint(w, 1));
    QApplication::processEvents();
    TInplaceEdit* ed = testsupport::typeIntoCurrentCell(w.grid, QStringLiteral("77"));
    ASSERT_TRUE(ed && ed->hasFocus());
    way.leave(w, ed);
    QApplication::processEvents();
    const testsupport::PeerTable data = testsupport::peerRead(t.file("SDATA.DBF"));
    ASSERT_FALSE(data.records.empty());
    EXPECT_EQ(data.records[0][0], U1);
    EXPECT_EQ(data.records[0][2], "77");
    const testsupport::PeerTable units = testsupport::peerRead(t.file("SSELE.DBF"));
    ASSERT_FALSE(units.records.empty());
    EXPECT_EQ(units.records[0][2], "1");
    EXPECT_TRUE(t.texts().isEmpty()) << t.texts().join(" | ").toStdString();
    w.CloseButton->click();
    def.releaseAll();
  }
}

// A disk that fails as the wheel stores a value: the operator is told once,
// the file keeps what it held, and the cell keeps the typed text, which the
// next way out stores once the disk works again.
TEST(InputWindow, AValueTheDiskRefusesStaysTypedInItsCell) {
  Input t;
  t.enter("SDATA.DBF", U1, {{"100"}});
  diskTab& def = t.table(T);
  zemb::TInputWindow w;
  openOnFirstRow(w, def);
  testsupport::Pointer(w).click(cellPoint(w, 1));
  QApplication::processEvents();
  TInplaceEdit* ed = testsupport::typeIntoCurrentCell(w.grid, QStringLiteral("77"));
  ASSERT_TRUE(ed);
  const std::string before = bytesOf(t.file("SDATA.DBF"));
  t.seam.events.clear();
  os::resetFileOps();
  os::armFileFault({os::FaultMode::Fail, 1, EIO, true});
  testsupport::Pointer(w).wheel(cellPoint(w, 1), -1);
  os::resetFileOps();
  EXPECT_EQ(t.texts(), QStringList{QStringLiteral("当前单位的数据不能保存,原有数据未改变!")});
  EXPECT_EQ(bytesOf(t.file("SDATA.DBF")), before);
  EXPECT_EQ(w.grid->Col(), 1);
  EXPECT_EQ(ed->text(), QStringLiteral("77"));
  EXPECT_TRUE(ed->isModified());
  testsupport::Pointer(w).click(cellPoint(w, 2));
  EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U1)[0][1], "77.00");
  w.CloseButton->click();
  def.releaseAll();
}

// A save that keeps the cell (审核, 公式计算) stores what the cell shows: the
// text stored before it is no longer the cell's, so typing it back and leaving
// the cell writes it again.
TEST(InputWindow, AValueTypedBackAfterASaveInPlaceIsWritten) {
  const struct {
    const char* name;
    std::function<void(zemb::TInputWindow&)> save;
  } ways[] = {
      {"审核",
       [](zemb::TInputWindow& w) {
         whenModal<zemb::TEQUSetForm>([](zemb::TEQUSetForm* set) {
           set->options[0]->setChecked(true);
           set->StartButton->click();
         });
         w.EQUButton->click();
       }},
      {"公式计算", [](zemb::TInputWindow& w) { w.ComputeButton->click(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    Input t;
    t.enter("SDATA.DBF", U1, {{"3"}});
    diskTab& def = t.table(T);
    zemb::TInputWindow w;
    openOnFirstRow(w, def);
    testsupport::Pointer(w).click(cellPoint(w, 1));
    QApplication::processEvents();
    ASSERT_EQ(w.grid->Col(), 1);
    TInplaceEdit* ed = testsupport::typeIntoCurrentCell(w.grid, QStringLiteral("5"));
    ASSERT_TRUE(ed);
    way.save(w);
    QApplication::processEvents();
    EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U1)[0][1], "5.00");
    // Still the same cell, typed over with the old value, then left.
    ASSERT_EQ(w.grid->Col(), 1);
    ed = testsupport::typeIntoCurrentCell(w.grid, QStringLiteral("3"));
    ASSERT_TRUE(ed);
    EXPECT_EQ(ed->text(), QStringLiteral("3"));
    QTest::keyClick(ed, Qt::Key_Down);
    EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U1)[0][1], "3.00");
    w.CloseButton->click();
    EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U1)[0][1], "3.00");
    def.releaseAll();
  }
}

// A code in the unit box that names no unit opens the completion window in
// place of the move, whatever leaves the box; the click that left it does
// nothing more (X.关闭 neither closes nor stays drawn pressed), and the keys
// go on to the window.
TEST(InputWindow, AUnitCodeNotFoundKeepsTheWindowWhateverLeavesTheBox) {
  const struct {
    const char* name;
    std::function<void(zemb::TInputWindow&)> leave;
  } ways[] = {
      {"关 闭 by the mouse",
       [](zemb::TInputWindow& w) {
         testsupport::Pointer(w).click(w.CloseButton->mapTo(&w, w.CloseButton->rect().center()));
       }},
      {"关 闭 by its mnemonic",
       [](zemb::TInputWindow& w) {
         QTest::keyClick(w.unitInput, Qt::Key_X, Qt::AltModifier);
         QTest::qWait(250);
       }},
      {"Esc", [](zemb::TInputWindow& w) { QTest::keyClick(w.unitInput, Qt::Key_Escape); }},
      {"the title bar's close", [](zemb::TInputWindow& w) { w.close(); }},
      {"Tab", [](zemb::TInputWindow& w) { QTest::keyClick(w.unitInput, Qt::Key_Tab); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    Input t;
    diskTab& def = t.table(T);
    zemb::TInputWindow w;
    w.period = P;
    ASSERT_EQ(w.prepareBase(def), 1);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.unitInput->setFocus();
    QTest::keyClicks(w.unitInput, QStringLiteral("987654321"));
    int completions = 0;
    whenModal<zemb::TCompleteForm>([&completions](zemb::TCompleteForm* c) {
      ++completions;
      QTest::keyClick(c, Qt::Key_Escape);
    });
    way.leave(w);
    QApplication::processEvents();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.CloseButton->isDown());
    // The window is left as its close button leaves it, at once.
    testsupport::Pointer(w).click(w.CloseButton->mapTo(&w, w.CloseButton->rect().center()));
    EXPECT_FALSE(w.isVisible());
    def.releaseAll();
  }
}

// Clicking a supplementary-item box opens "补充项录入" over the current
// unit; what is typed lands in that unit's SDATA1 record only and shows in
// the box.
TEST(InputWindow, SupplementaryItemsAreStoredForTheCurrentUnit) {
  Input t;
  testsupport::StandardLayoutSpec plan;
  plan.captions = {"指标1", "指标2", "指标3"};
  plan.rowNames = {"合计", "工业", "其他"};
  testsupport::LayoutSketch sketch = testsupport::standardLayout(plan);
  for (int i = 0; i < 2; ++i) {
    others item;
    item.code = i == 0 ? "RS" : "BZ1";
    item.width = 10;
    item.nameX = 56;
    item.nameY = static_cast<std::int16_t>(400 + 40 * i);
    item.unitX = 300;
    sketch.items.push_back(item);
  }
  ASSERT_TRUE(testsupport::writeLayoutFile(t.inst.tableDir(T) + T + ".TAB", sketch));
  // The second unit has lost its item record: the record in its place
  // belongs to no listed unit.
  t.set("SDATA1.DBF", U2, "SA01", "000000009");
  diskTab& def = t.table(T);
  zemb::TInputWindow w;
  w.period = P;
  ASSERT_EQ(w.prepareBase(def), 1);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ASSERT_EQ(w.tab->itemBoxes.size(), 2u);
  auto clickItem = [&w](std::size_t j) {
    const LayoutRect r = layoutmouse::clientRect(*w.tab, w.tab->itemBoxes[j]->rect(), true);
    QTest::mouseClick(w.tab, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  };

  bool shown = false;
  whenModal<zemb::TOtherInputForm>([&shown](zemb::TOtherInputForm* form) {
    shown = true;
    EXPECT_EQ(form->windowTitle(), QStringLiteral("补充项录入"));
    ASSERT_EQ(form->editors.size(), 2u);
    EXPECT_EQ(form->captions[0]->text(), QStringLiteral("职工人数"));
    QTest::keyClicks(form->editors[0], "12.5x");  // the letter is refused
    EXPECT_EQ(form->editors[0]->text(), QStringLiteral("12.5"));
    form->editors[1]->setText(QStringLiteral("张三"));
    form->OKButton->click();
  });
  clickItem(1);
  ASSERT_TRUE(shown);
  QApplication::processEvents();

  const Rows u1 = rowsOf(t.file("SDATA1.DBF"), U1);
  const Rows u2 = rowsOf(t.file("SDATA1.DBF"), U2);
  ASSERT_EQ(u1.size(), 1u);
  ASSERT_EQ(u1[0].size(), 2u);  // RS, BZ1
  EXPECT_EQ(u1[0][0], "12.50");
  EXPECT_EQ(u1[0][1], gb("张三"));
  EXPECT_TRUE(u2.empty());
  auto peer = peerRecords(t.file("SDATA1.DBF"));
  ASSERT_EQ(peer.size(), 2u);
  EXPECT_EQ(peer[0][1], "12.5");
  EXPECT_EQ(peer[1][1], "");

  w.tab->grab();  // the boxes are composed as they are drawn
  EXPECT_NE(w.tab->itemBoxes[0]->text.find("12.50"), std::string::npos);
  EXPECT_NE(w.tab->itemBoxes[1]->text.find(gb("张三")), std::string::npos);
  w.NextButton->click();
  w.tab->grab();
  EXPECT_EQ(w.tab->itemBoxes[0]->text.find("12.50"), std::string::npos);
  EXPECT_EQ(w.tab->itemBoxes[1]->text.find(gb("张三")), std::string::npos);

  // No item record for this unit: a beep, no dialog, nothing written.
  const std::string before = bytesOf(t.file("SDATA1.DBF"));
  const int beeps = t.seam.beeps;
  clickItem(0);
  EXPECT_EQ(t.seam.beeps, beeps + 1);
  EXPECT_EQ(bytesOf(t.file("SDATA1.DBF")), before);
  w.close();
  def.releaseAll();
}

// A number the supplementary item's field cannot take keeps the field,
// however it is left (Tab, Return on the dialog's OK, a click on O.确定,
// Esc): told once each time, nothing written.
TEST(InputWindow, ASupplementaryNumberTheFieldCannotTakeKeepsTheField) {
  ui::installKeyboardConventions();
  const struct {
    const char* name;
    std::function<void(zemb::TOtherInputForm*, QLineEdit*)> leave;
  } ways[] = {
      {"Tab", [](zemb::TOtherInputForm*, QLineEdit* e) { QTest::keyClick(e, Qt::Key_Tab); }},
      {"Return", [](zemb::TOtherInputForm*, QLineEdit* e) { QTest::keyClick(e, Qt::Key_Return); }},
      {"O.确定 by the mouse",
       [](zemb::TOtherInputForm* f, QLineEdit*) {
         testsupport::Pointer(*f).click(f->OKButton->mapTo(f, f->OKButton->rect().center()));
       }},
      {"Esc", [](zemb::TOtherInputForm*, QLineEdit* e) { QTest::keyClick(e, Qt::Key_Escape); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    Input t;
    testsupport::StandardLayoutSpec plan;
    plan.captions = {"指标1", "指标2", "指标3"};
    plan.rowNames = {"合计", "工业", "其他"};
    testsupport::LayoutSketch sketch = testsupport::standardLayout(plan);
    others item;
    item.code = "RS";
    item.width = 10;
    item.nameX = 56;
    item.nameY = 400;
    item.unitX = 300;
    sketch.items.push_back(item);
    ASSERT_TRUE(testsupport::writeLayoutFile(t.inst.tableDir(T) + T + ".TAB", sketch));
    diskTab& def = t.table(T);
    zemb::TInputWindow w;
    w.period = P;
    ASSERT_EQ(w.prepareBase(def), 1);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const std::string before = bytesOf(t.file("SDATA1.DBF"));
    int told = 0;
    bool keptOpen = false;
    whenModal<zemb::TOtherInputForm>([&](zemb::TOtherInputForm* form) {
      form->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(form));
      QLineEdit* e = form->editors.at(0);
      e->setFocus();
      e->selectAll();
      QTest::keyClicks(e, QStringLiteral("9999999999"));
      t.seam.events.clear();
      way.leave(form, e);
      way.leave(form, e);
      told = static_cast<int>(t.texts().size());
      keptOpen = form->isVisible() && e->hasFocus();
      form->hide();
    });
    const LayoutRect r = layoutmouse::clientRect(*w.tab, w.tab->itemBoxes[0]->rect(), true);
    QTest::mouseClick(w.tab, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(bytesOf(t.file("SDATA1.DBF")), before);
    w.close();
    def.releaseAll();
  }
}

TEST(InputWindow, Refusals) {
  {
    Input t;
    QFile::remove(QString::fromStdString(t.inst.tableDir(T) + T + ".TAB"));
    t.table(T);
    zemb::runBaseInput(t.tableList);
    EXPECT_EQ(t.texts(), QStringList{QStringLiteral("报表结构文件不存在!")});
  }
  {
    Totals t(inputSpec());
    writeLayout(t);
    t.table(T);
    whenModal<TQiForm>([](TQiForm* w) { w->LMDButton1->click(); });
    zemb::runBaseInput(t.tableList);
    EXPECT_EQ(t.seam.events.back().text, QStringLiteral("请先选择基层填报单位!"));
  }
  {
    testsupport::InstallationSpec s = inputSpec();
    s.tables[0].baseKind = '0';
    Totals t(s);
    t.table(T);
    zemb::runBaseInput(t.tableList);
    EXPECT_EQ(t.seam.events.back().text, QStringLiteral("此表无基层表!"));
  }
}

}  // namespace
