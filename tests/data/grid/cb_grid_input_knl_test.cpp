// The record grid bound to the real data kernel over a period's files: what
// it shows and saves through the column multipliers and display decimals,
// the rows at the ends of units (short units, a unit last in the file, a
// unit without rows), and the block copy at a unit's end.
#include "data/grid/cb_grid.h"

#include "data/kernel/column_formats.h"
#include "data/kernel/cur_knl.h"
#include "data/grid/inplace_edit.h"
#include "data/kernel/input_knl.h"
#include "data/dialogs/no_meaning_cells.h"
#include "data/system/process_values.h"
#include "platform/text/gb2312.h"
#include "platform/ui/one_line.h"
#include "support/dbf_tables.h"
#include "support/kernel_globals.h"
#include "support/scripted_seam.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace {

using testsupport::DbfRecord;
using testsupport::readDbf;
using testsupport::SeamEvent;
using testsupport::writeDbf;

constexpr int kRows = 3;

// The rows each unit has in the data file: U2 and U4 are short, U4 holds the
// last key of the file, U5 (in the unit list) has none.
int rowsOf(int u) { return u == 2 ? 2 : u == 4 ? 1 : u == 5 ? 0 : kRows; }

// A1 = u r 1 as a whole number (shown / 100 with one decimal), A2 = u r .25
// (shown as stored), A3 = u r.
std::vector<std::string> dataRow(int u, int r) {
  return {"U" + std::to_string(u), std::to_string(r), std::to_string(u * 1000 + r * 10 + 1) + ".00",
          std::to_string(u * 100 + r) + ".25", std::to_string(u * 10 + r)};
}

class GridOnKernel : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    std::vector<std::vector<std::string>> rows;
    for (int u : {3, 1, 4, 2})  // stored out of unit order
      for (int r = 1; r <= rowsOf(u); ++r) rows.push_back(dataRow(u, r));
    writeDbf(dataPath(), {{"SA01", 'C', 9}, {"LN", 'C', 3}, {"A1", 'N', 10, 2}, {"A2", 'N', 10, 2}, {"A3", 'N', 8, 0}},
             rows);
    writeDbf(unitPath(), {{"SA01", 'C', 9}, {"STAT", 'C', 1}},
             std::vector<std::vector<std::string>>{{"U3", "0"}, {"U1", "0"}, {"U5", "0"}, {"U2", "0"}, {"U4", "0"}});
    original = readDbf(dataPath());
    installColumnFormatSource([](bool) {
      return std::vector<ColumnFormat>{{"A1", 1, 100}, {"A2", 2, 1}};
    });
    kernel = std::make_unique<INPUTKnl>();
    ASSERT_EQ(kernel->open("", dataPath(), unitPath(), "SA01", kRows), 1);
    curKnl = kernel.get();
  }
  void TearDown() override { testsupport::resetKernelGlobals(); }

  std::string dataPath() const { return dir.filePath("SDATA.DBF").toStdString(); }
  std::string unitPath() const { return dir.filePath("SSELE.DBF").toStdString(); }

  // Closes the kernel (the grid must be gone) and gives the stored records.
  std::vector<DbfRecord> closeAndRead() {
    curKnl = nullptr;
    kernel.reset();
    return readDbf(dataPath());
  }
  // Field j (from 1) of unit u, row r in the stored records.
  static std::string field(const std::vector<DbfRecord>& recs, int u, int r, int j) {
    for (const auto& rec : recs)
      if (text::trim(rec.values[0]) == "U" + std::to_string(u) && text::trim(rec.values[1]) == std::to_string(r))
        return rec.values[static_cast<std::size_t>(j - 1)];
    return "<none>";
  }

  QTemporaryDir dir;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam seamScope{seam};
  std::vector<DbfRecord> original;
  std::unique_ptr<INPUTKnl> kernel;
};

TEST_F(GridOnKernel, ShowsTheUnitsRowsScaledAndSavesTypedNumbersInStoredUnits) {
  auto grid = std::make_unique<TCBGrid>();
  grid->resize(600, 300);
  grid->SetOptions(grid->Options() | goEditing);
  grid->updateStat = 1;
  grid->SetKnl(kernel.get());
  ASSERT_TRUE(grid->kernelMode());
  EXPECT_EQ(grid->recordCount, kRows);
  ASSERT_EQ(grid->columnCount(), 3);
  EXPECT_EQ(grid->column(1)->times, 100);
  EXPECT_EQ(grid->column(1)->len, 8);  // 10 less the multiplier's two digits
  EXPECT_EQ(grid->column(1)->dec, 1);
  EXPECT_EQ(grid->column(2)->times, 1);
  EXPECT_EQ(grid->column(2)->showDec, 2);

  struct Shown {
    int row, col;
    const char* text;
  };
  const Shown u1[] = {{0, 1, "10.1"}, {2, 1, "10.3"}, {1, 2, "102.25"}, {2, 3, "13"}};
  for (const Shown& s : u1) EXPECT_EQ(grid->cellText(s.row, s.col).value_or("<none>"), s.text) << s.row << "," << s.col;

  grid->show();
  grid->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
  grid->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(grid->grab().isNull());  // drawn through the kernel
  EXPECT_EQ(kernel->row, 0);
  EXPECT_EQ(text::trim(d4fieldJ(kernel->dataFile, 2)->str()), "1");

  // Down, then type into A1 in display units: 12.3 is stored as 12.3 x 100;
  // a second decimal is refused as it is typed, and the operator told.
  QTest::keyClick(grid.get(), Qt::Key_Down);
  grid->SetCurCol(1);
  QTest::keyClick(grid.get(), Qt::Key_1);
  QApplication::processEvents();
  TInplaceEdit* ed = grid->InplaceEditor();
  ASSERT_NE(ed, nullptr);
  QTest::keyClicks(ed, "2.34");
  EXPECT_EQ(ed->text(), "12.3");
  EXPECT_EQ(seam.beeps, 1);
  EXPECT_EQ(seam.lastText(), QString::fromUtf8("本栏最多1位小数!"));
  QTest::keyClick(ed, Qt::Key_Down);
  EXPECT_EQ(grid->recordPos, 3);
  EXPECT_EQ(kernel->row, 2);
  EXPECT_EQ(grid->cellText(1, 1).value_or("<none>"), "12.3");

  // The column's 8 places hold 6 integer digits and one decimal: a 7th
  // digit is refused as it is typed. 999999 is still too wide once
  // multiplied: the save is refused, the cursor stays, the editor keeps
  // the text, nothing is written; each time the operator is told.
  QTest::keyClick(grid.get(), Qt::Key_9);
  QApplication::processEvents();
  ed = grid->InplaceEditor();
  QTest::keyClicks(ed, "999999");
  EXPECT_EQ(ed->text(), "999999");
  EXPECT_EQ(seam.lastText(), QString::fromUtf8("数值超出本栏宽度: 整数部分最多6位!"));
  QTest::keyClick(ed, Qt::Key_Up);
  EXPECT_EQ(grid->recordPos, 3);
  EXPECT_EQ(ed->text(), "999999");
  EXPECT_EQ(seam.beeps, 3);
  EXPECT_TRUE(seam.lastText().contains(QString::fromUtf8("未能保存"))) << seam.lastText().toStdString();
  ed->setText("");
  ed->setModified(false);

  // In base-table mode the same values show and save as stored.
  BaseTableMode = 1;
  grid->makeFieldList();
  EXPECT_EQ(grid->cellText(1, 1).value_or("<none>"), "1230.00");
  EXPECT_EQ(grid->saveText("77", 1), 1);

  grid.reset();
  const auto stored = closeAndRead();
  EXPECT_EQ(field(stored, 1, 2, 3), "   1230.00");
  EXPECT_EQ(field(stored, 1, 3, 3), "     77.00");
  EXPECT_EQ(field(stored, 1, 1, 3), field(original, 1, 1, 3));
  EXPECT_EQ(field(stored, 2, 1, 3), field(original, 2, 1, 3));
  // The unit has data now; the others keep their status.
  std::vector<std::string> stats;
  for (const auto& rec : readDbf(unitPath())) stats.push_back(text::trim(rec.values[0]) + rec.values[1]);
  EXPECT_EQ(stats, (std::vector<std::string>{"U30", "U11", "U50", "U20", "U40"}));
}

// Walking the units and their rows: after every step the grid's row and the
// kernel's row are the same, the data file stands on that row's record when
// the unit has it and on no record of the unit when it does not, and drawing
// every row leaves all of this as it was. Nothing is saved on a row the unit
// lacks.
TEST_F(GridOnKernel, TheGridsRowAndTheKernelsRowNeverDisagree) {
  auto grid = std::make_unique<CBGridCore>();
  CBGridCore& g = *grid;
  g.visibleRows = 2;
  g.bindKernel(kernel.get());
  struct Step {
    const char* what;
    std::function<int(CBGridCore&)> act;
    int result;
    const char* unit;
    int pos;
  };
  auto moveBy = [](int n) { return [n](CBGridCore& c) { c.MoveBy(n); return 0; }; };
  auto skip = [](long n) { return [n](CBGridCore& c) { return c.masterSkip(n); }; };
  const std::vector<Step> steps = {
      {"down two", moveBy(2), 0, "U1", 3},
      {"down on the last row wraps", moveBy(1), 0, "U1", 1},
      {"last row", [](CBGridCore& c) { c.Last(); return 0; }, 0, "U1", 3},
      {"next unit, a short one", skip(1), 0, "U2", 3},
      {"up to its last row", moveBy(-1), 0, "U2", 2},
      {"down past it", moveBy(1), 0, "U2", 3},
      {"up again", moveBy(-1), 0, "U2", 2},
      {"first row", [](CBGridCore& c) { c.First(); return 0; }, 0, "U2", 1},
      {"down two, past its rows", moveBy(2), 0, "U2", 3},
      {"next unit, full", skip(1), 0, "U3", 3},
      {"next, the file's last unit", skip(1), 0, "U4", 3},
      {"up", moveBy(-1), 0, "U4", 2},
      {"up to its one row", moveBy(-1), 0, "U4", 1},
      {"down two", moveBy(2), 0, "U4", 3},
      {"next, a unit without rows", skip(1), 0, "U5", 3},
      {"up in it", moveBy(-1), 0, "U5", 2},
      {"past the last unit", skip(1), 3, "U5", 2},
      {"first unit", [](CBGridCore& c) { return c.masterTop(); }, 0, "U1", 2},
      {"last unit", [](CBGridCore& c) { return c.masterBottom(); }, 0, "U5", 2},
      {"back to the short unit", skip(-3), 0, "U2", 2},
      {"before the first unit", skip(-2), 4, "U2", 2},
      {"unit list moved to U4 elsewhere",
       [](CBGridCore& c) {
         d4seek(c.masterFile, "U4");
         c.locateWithMaster();
         return 0;
       },
       0, "U4", 2},
      {"without keeping the cursor",
       [](CBGridCore& c) {
         keepCursor = 0;
         const int r = c.masterSkip(-2);
         keepCursor = 1;
         return r;
       },
       0, "U2", 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(s.act(g), s.result);
    EXPECT_EQ(kernel->unitCode, s.unit);
    EXPECT_EQ(g.recordPos, s.pos);
    const int u = s.unit[1] - '0';
    const bool has = g.recordPos <= rowsOf(u);
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(kernel->row, g.recordPos - 1) << "pass " << pass;
      EXPECT_EQ(g.currentRowEditable(), has) << "pass " << pass;
      EXPECT_EQ(kernel->onCurrentUnit(), has) << "pass " << pass;
      if (has) {
        EXPECT_EQ(text::trim(d4fieldJ(kernel->dataFile, 2)->str()), std::to_string(g.recordPos)) << "pass " << pass;
      }
      // Drawing every row of the window must not move anything.
      g.forgetRows();
      for (int k = 0; k < kRows; ++k)
        for (int c = 1; c <= g.columnCount(); ++c) {
          const auto t = g.cellText(k, c);
          EXPECT_EQ(t.has_value(), k < rowsOf(u)) << k << "," << c;
        }
    }
    if (!has) {
      // Nothing is saved or marked on a row the unit lacks.
      EXPECT_EQ(g.saveText("5", 3), 0);
      EXPECT_EQ(g.editTextFor(3), "");
      EXPECT_FALSE(g.toggleMark());
      d4flush(kernel->dataFile);
      for (const auto& rec : readDbf(dataPath())) EXPECT_FALSE(rec.deleted) << rec.values[0] << rec.values[1];
    }
  }
  EXPECT_EQ(seam.count(SeamEvent::Information), 2);  // U5 has no rows: said on each visit
  grid.reset();
  const auto stored = closeAndRead();
  ASSERT_EQ(stored.size(), original.size());
  for (std::size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i].values, original[i].values) << i;
}

// The formula engine's block read of the current unit moves the kernel's
// row; the editor's text and the save still belong to the grid's row.
TEST_F(GridOnKernel, ABlockReadThatMovedTheKernelRedirectsNoEdit) {
  auto grid = std::make_unique<CBGridCore>();
  CBGridCore& g = *grid;
  g.visibleRows = kRows;
  g.bindKernel(kernel.get());
  g.MoveBy(2);
  cellRange first;
  first.firstRow = first.lastRow = 1;
  first.firstCol = first.lastCol = 5;
  ASSERT_TRUE(kernel->readBlock(first));
  ASSERT_EQ(first.values, (std::vector<double>{11}));
  ASSERT_NE(kernel->row, 2);
  EXPECT_EQ(g.editTextFor(3), "13");
  EXPECT_EQ(g.saveText("99", 3), 1);
  EXPECT_EQ(kernel->row, 2);
  grid.reset();
  const auto stored = closeAndRead();
  EXPECT_EQ(field(stored, 1, 3, 5), "      99");
  EXPECT_EQ(field(stored, 1, 2, 5), field(original, 1, 2, 5));
}

// Ctrl+C copies the marked rows of the unit onto the rows from the cursor
// down and stops at the unit's last row: a short unit's next key (another
// unit's rows) and the end of the file are never written; a cell with a
// fixed text in the layout is neither taken nor written.
TEST_F(GridOnKernel, BlockCopyStopsAtTheUnitsLastRow) {
  FixTextTable fixed;
  fixed.set(1 * 3 + 1, "--");  // row 2, column A2
  setCurrentNoMeaningCells(&fixed);
  struct Case {
    const char* what;
    std::function<void(CBGridCore&)> go;  // to the unit and cursor row
    std::vector<int> marked;              // rows (from 1) marked in the unit
    int pasted;
    // unit, row, field, stored text expected (others stay as they were)
    std::vector<std::tuple<int, int, int, std::string>> changed;
  };
  const std::vector<Case> cases = {
      {"full unit, cursor on its second row",
       [](CBGridCore& g) { g.MoveBy(1); },
       {1, 2, 3},
       2,
       {{1, 2, 3, "   1011.00"}, {1, 2, 5, "      11"},  // row 2's A2 has a fixed text: kept
        {1, 3, 3, "   1021.00"}, {1, 3, 4, "      0.00"}, {1, 3, 5, "      12"}}},  // taken as 0
      {"short unit reached from past its rows",
       [](CBGridCore& g) {
         g.Last();
         g.masterSkip(1);
         g.MoveBy(-1);
       },
       {1, 2},
       1,
       {{2, 2, 3, "   2011.00"}, {2, 2, 5, "      21"}}},
      {"short unit, cursor past its rows", [](CBGridCore& g) {
         g.masterSkip(1);
         g.Last();
       },
       {1, 2}, 0, {}},
      {"the file's last unit, cursor past its row", [](CBGridCore& g) {
         g.masterSkip(3);
         g.Last();
       },
       {1}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kernel.reset();
    SetUp();
    setCurrentNoMeaningCells(&fixed);
    {
      CBGridCore g;
      g.visibleRows = kRows;
      g.bindKernel(kernel.get());
      c.go(g);
      const std::string unit = kernel->unitCode;
      const int pos = g.recordPos;
      // Mark the rows, then put the file and the kernel back exactly where
      // the moves left them.
      Data4* data = kernel->dataFile;
      const long rec = d4recNo(data);
      const int row = kernel->row;
      for (int r : c.marked) {
        kernel->sync();
        if (r > 1) kernel->skipRow(r - 1);
        d4delete(data);
      }
      if (rec <= d4recCount(data)) {
        d4go(data, rec);
      } else {
        d4bottom(data);
        d4skip(data, 1);
      }
      kernel->row = row;
      EXPECT_EQ(g.BlockCopy(), c.pasted);
      EXPECT_EQ(kernel->unitCode, unit);
      EXPECT_EQ(g.recordPos, pos);
      EXPECT_EQ(kernel->row, pos - 1);
    }
    auto expected = original;
    for (const auto& [u, r, j, text] : c.changed)
      for (auto& rec : expected)
        if (text::trim(rec.values[0]) == "U" + std::to_string(u) && text::trim(rec.values[1]) == std::to_string(r))
          rec.values[static_cast<std::size_t>(j - 1)] = text;
    const auto stored = closeAndRead();
    ASSERT_EQ(stored.size(), expected.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
      EXPECT_EQ(stored[i].values, expected[i].values) << i;
      EXPECT_FALSE(stored[i].deleted) << i;
    }
  }
}

// The editor of a data-entry grid shows always, so the operator may click
// straight into it while another control has the focus: the grid then has
// the focus through its editor, and what is typed there is saved like any
// other edit (it was once dropped, leaving the cell blank). A digit more
// than the column holds is refused as it is typed, and the operator told.
TEST_F(GridOnKernel, AnEditorClickedIntoSavesWhatIsTyped) {
  QWidget window;
  auto* other = new QLineEdit(&window);
  other->setGeometry(0, 0, 100, 24);
  auto* grid = new TCBGrid(&window);
  grid->setGeometry(0, 30, 600, 300);
  grid->SetOptions(grid->Options() | goEditing | goAlwaysShowEditor);
  grid->SetKnl(kernel.get());
  grid->SetCurCol(3);  // A3, N8,0: eight integer digits
  window.resize(620, 340);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  other->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(other->hasFocus());

  TInplaceEdit* ed = grid->InplaceEditor();
  ASSERT_TRUE(ed && ed->isVisible());
  const QPoint at = ed->mapTo(&window, ed->rect().center());
  QWidget* under = window.childAt(at);
  ASSERT_EQ(under, ed);
  QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&window, at));
  ASSERT_TRUE(ed->hasFocus());
  ed->selectAll();
  QTest::keyClicks(ed, "123456789");
  EXPECT_EQ(ed->text(), "12345678");
  EXPECT_EQ(seam.beeps, 1);
  EXPECT_EQ(seam.lastText(), QString::fromUtf8("数值超出本栏宽度: 整数部分最多8位!"));
  QTest::keyClick(ed, Qt::Key_Return);
  EXPECT_EQ(grid->cellText(0, 3).value_or("<none>"), "12345678");

  delete grid;
  const auto stored = closeAndRead();
  EXPECT_EQ(text::trim(field(stored, 1, 1, 5)), "12345678");
}


// A key carrying a control character types nothing into a number cell. A
// text pasted or committed by an input method into it is judged as its
// characters typed one after the other: a letter, a seventh
// integer digit or a second decimal refuses it whole, with the beep and the
// message a typed key gets, once. A number copied from a spreadsheet with
// its line break goes in without it and is stored.
TEST_F(GridOnKernel, APasteIsJudgedAsItsCharactersTypedInTurn) {
  ui::installOneLineBoxes();
  auto grid = std::make_unique<TCBGrid>();
  grid->resize(600, 300);
  grid->SetOptions(grid->Options() | goEditing | goAlwaysShowEditor);
  grid->SetKnl(kernel.get());
  grid->SetCurCol(1);  // A1, shown / 100 with one decimal: six integer digits
  grid->show();
  grid->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
  grid->setFocus();
  QApplication::processEvents();
  TInplaceEdit* ed = grid->InplaceEditor();
  ASSERT_TRUE(ed && ed->isVisible());
  ed->setFocus();
  ASSERT_EQ(ed->text(), "10.1");
  // A key that carries a control character types nothing.
  ed->end(false);
  for (const char* control : {"\t", "\r", "\n", "\x01"}) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(control));
    QApplication::sendEvent(ed, &press);
  }
  EXPECT_EQ(ed->text(), "10.1");

  const struct {
    const char* way;
    std::function<void(const QString&)> put;
  } ways[] = {
      {"Ctrl+V", [ed](const QString& t) {
         QApplication::clipboard()->setText(t);
         QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
       }},
      {"an input method's commit", [ed](const QString& t) {
         QInputMethodEvent commit;
         commit.setCommitString(t);
         QApplication::sendEvent(ed, &commit);
       }},
  };
  const QString notANumber = QString::fromUtf8("本栏只能输入数值: 数字, 可在最前面加负号, 最多一个小数点!");
  const struct {
    const char* pasted;
    QString told;
  } refused[] = {
      {"12a", notANumber},
      {"1\t2", notANumber},
      {"1234567\r\n", QString::fromUtf8("数值超出本栏宽度: 整数部分最多6位!")},
      {"1.25", QString::fromUtf8("本栏最多1位小数!")},
  };
  for (const auto& w : ways) {
    for (const auto& r : refused) {
      SCOPED_TRACE(std::string(w.way) + ": " + r.pasted);
      ed->selectAll();
      seam.beeps = 0;
      seam.events.clear();
      w.put(QString::fromLatin1(r.pasted));
      QApplication::processEvents();
      EXPECT_EQ(ed->text(), "10.1");
      EXPECT_EQ(seam.beeps, 1);
      EXPECT_EQ(seam.shownTexts(), QStringList{r.told});
    }
  }
  seam.beeps = 0;
  ed->selectAll();
  ways[0].put(QStringLiteral("12.3\r\n"));
  EXPECT_EQ(ed->text(), "12.3");
  QTest::keyClick(ed, Qt::Key_Return);
  EXPECT_EQ(grid->cellText(0, 1).value_or("<none>"), "12.3");
  EXPECT_EQ(seam.beeps, 0);

  grid.reset();
  const auto stored = closeAndRead();
  EXPECT_EQ(field(stored, 1, 1, 3), "   1230.00");
  EXPECT_EQ(field(stored, 1, 2, 3), field(original, 1, 2, 3));
}

}  // namespace
