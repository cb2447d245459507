// The data-area embedding and the head and stub beside the embedded grid:
// standard layouts of the comprehensive, single-row base and transcription
// forms embedded over a data kernel; the refusals; scrolling the grid moves
// the heads and the stub with it.
#include "data/dialogs/no_meaning_cells.h"
#include "data/grid/cb_grid.h"
#include "data/kernel/column_formats.h"
#include "data/kernel/cur_knl.h"
#include "data/kernel/input_knl.h"
#include "data/system/process_values.h"
#include "support/dbf_tables.h"
#include "support/kernel_globals.h"
#include "support/scripted_seam.h"
#include "support/tables/layout_builders.h"
#include "tables/control/cbetab.h"
#include "tables/layout/layout_reader.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::gb;

class Embed : public ::testing::Test {
 public:
  // A kernel over `cols` numeric columns with `rows` rows for one unit.
  void makeKernel(int cols, int rows) {
    ASSERT_TRUE(dir.isValid());
    std::vector<testsupport::DbfField> fields{{"SA01", 'C', 9}, {"LN", 'C', 3}};
    std::vector<ColumnFormat> formats;
    for (int j = 1; j <= cols; ++j) {
      const std::string name = "A" + std::to_string(j);
      fields.push_back({name, 'N', 8, 0});
      formats.push_back({name, 0, 1});
    }
    std::vector<std::vector<std::string>> records;
    for (int i = 1; i <= rows; ++i) {
      std::vector<std::string> r{"U1", std::to_string(i)};
      for (int j = 1; j <= cols; ++j) {
        const auto w = wide.find({i, j});
        r.push_back(w != wide.end() ? w->second : std::to_string(i * 10 + j));
      }
      records.push_back(r);
    }
    testsupport::writeDbf(dir.filePath("SDATA.DBF").toStdString(), fields, records);
    testsupport::writeDbf(dir.filePath("SSELE.DBF").toStdString(), {{"SA01", 'C', 9}, {"STAT", 'C', 1}},
                          std::vector<std::vector<std::string>>{{"U1", "0"}});
    installColumnFormatSource([formats](bool) { return formats; });
    kernel = std::make_unique<INPUTKnl>();
    ASSERT_EQ(kernel->open("", dir.filePath("SDATA.DBF").toStdString(), dir.filePath("SSELE.DBF").toStdString(),
                           "SA01", rows),
              1);
    curKnl = kernel.get();
  }

  static testsupport::StandardLayoutSpec shapeOf(int cols, int rows) {
    testsupport::StandardLayoutSpec p;
    for (int j = 1; j <= cols; ++j) {
      p.captions.push_back(j == 1 ? "产值" : "");
      p.units.push_back("元");
    }
    for (int i = 1; i <= rows; ++i) p.rowNames.push_back(i <= 3 ? "" : "行" + std::to_string(i));
    return p;
  }

  // Loads the layout as a data-entry window does (merged when `merged`),
  // noting where its parts are.
  void load(const testsupport::LayoutSketch& sketch, int cols, int rows, bool merged, char baseKind = '0') {
    loaded = sketch;
    geometry = testsupport::geometryOf(sketch);
    L = geometry.table.left;
    S = geometry.columnLefts[1];
    X0 = geometry.dataLeft();
    Y0 = geometry.dataTop();
    W = geometry.columnLefts.size() > 3 ? geometry.columnLefts[3] - geometry.columnLefts[2] : 0;
    const std::string path = dir.filePath("T.TAB").toStdString();
    ASSERT_TRUE(testsupport::writeLayoutFile(path, sketch));
    LayoutLoadContext ctx;
    ctx.columns = cols;
    ctx.rows = rows;
    ctx.baseKind = baseKind;
    ctx.baseTableMode = baseKind == '1';
    ASSERT_TRUE(loadLayoutFile(path, *ctl, ctx, merged));
    ctl->GetRect();
  }

  TCBGrid* newGrid() {
    auto* g = new TCBGrid();
    g->SetKnl(kernel.get());
    return g;
  }

  LayoutRect rectOf(std::int32_t slot) const {
    bx c;
    EXPECT_TRUE(ctl->readVMMCell(slot, c));
    return c.rect();
  }
  std::string textOf(std::int32_t slot) const {
    bx c;
    ctl->readVMMCell(slot, c);
    return c.text;
  }
  int cellCount() const {
    int n = 0;
    for (const hx* l = ctl->firstLine; l; l = l->next) ctl->walkTopChain(l->firstBelow, [&](std::int32_t) { ++n; });
    return n;
  }

  void TearDown() override {
    ctl.reset();
    kernel.reset();
    testsupport::resetKernelGlobals();
  }

  std::map<std::pair<int, int>, std::string> wide;  // (row, column) values other than 10 row + column
  // The loaded layout's parts: the table's left edge, the 序号 column's
  // left edge, the data area's left-top corner and the width of a column.
  testsupport::LayoutSketch loaded;
  testsupport::StandardGeometry geometry;
  std::int32_t L = 0, S = 0, X0 = 0, Y0 = 0, W = 0;
  QTemporaryDir dir;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam seamScope{seam};
  std::unique_ptr<INPUTKnl> kernel;
  std::unique_ptr<TCBETAB> ctl = std::make_unique<TCBETAB>(nullptr, true);
};

TEST_F(Embed, ComprehensiveTableGetsOneStubRowPerTableRowAndTheGridOverTheDataArea) {
  makeKernel(3, 4);
  load(testsupport::standardLayout(shapeOf(3, 4)), 3, 4, true);
  TCBGrid* grid = newGrid();
  ASSERT_TRUE(ctl->autoMakeCompTable(grid));

  EXPECT_EQ(ctl->embeddedGrid(), grid);
  EXPECT_EQ(grid->parentWidget(), ctl.get());  // owned by the control from now on
  EXPECT_EQ(rectOf(ctl->gridCell), (LayoutRect{X0, Y0, X0 + 3 * W, Y0 + 4 * rowHeight}));
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(grid->GetColWidths(k), W - 1) << k;

  // Cell classes: 3 captions, 3 units, 3 labels right of the data area's
  // left edge; two stub cells per row; the corner, "甲" and "序号" fixed.
  EXPECT_EQ(ctl->headCells.size(), 9u);
  EXPECT_EQ(ctl->fixedCells.size(), 3u);
  ASSERT_EQ(ctl->stubCells.size(), 8u);
  EXPECT_TRUE(ctl->dataCells.empty());
  for (int i = 0; i < 4; ++i) {
    const auto stub = ctl->stubCells[static_cast<std::size_t>(2 * i)];
    const auto seq = ctl->stubCells[static_cast<std::size_t>(2 * i + 1)];
    const std::int32_t top = Y0 + i * rowHeight;
    EXPECT_EQ(rectOf(stub), (LayoutRect{L, top, S, top + rowHeight})) << i;
    EXPECT_EQ(rectOf(seq), (LayoutRect{S, top, X0, top + rowHeight})) << i;
    EXPECT_EQ(textOf(seq), std::to_string(i + 1));
    bx c;
    ctl->readVMMCell(stub, c);
    EXPECT_EQ(c.align, 5);
    if (i >= 3) {
      EXPECT_EQ(c.text, gb(("行" + std::to_string(i + 1)).c_str()));
    }
  }
  for (std::int32_t s : ctl->headCells) EXPECT_GE(rectOf(s).left, X0);
  for (std::int32_t s : ctl->fixedCells) EXPECT_LT(rectOf(s).top, Y0);
}

TEST_F(Embed, SingleRowBaseTableBecomesOneTotalRow) {
  makeKernel(3, 1);
  load(testsupport::standardLayout(shapeOf(3, 4)), 3, 4, true, '1');
  ASSERT_TRUE(ctl->autoMakeBaseTable(newGrid()));
  EXPECT_EQ(rectOf(ctl->gridCell), (LayoutRect{X0, Y0, X0 + 3 * W, Y0 + rowHeight}));
  ASSERT_EQ(ctl->stubCells.size(), 2u);
  EXPECT_EQ(textOf(ctl->stubCells[0]), gb("总计"));
  EXPECT_EQ(textOf(ctl->stubCells[1]), "1");
  EXPECT_EQ(ctl->headCells.size(), 9u);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(ctl->embeddedGrid()->GetColWidths(k), W - 1);
  for (const hx* l = ctl->firstLine; l; l = l->next)
    ctl->walkTopChain(l->firstBelow, [&](std::int32_t s) { EXPECT_EQ(ctl->pool().at(s)->selected, 0); });
}

TEST_F(Embed, TranscriptionTableGetsTheShownRowsPlusOne) {
  makeKernel(2, 6);
  load(testsupport::standardLayout(shapeOf(2, 6)), 2, 6, true);
  ASSERT_TRUE(ctl->autoMakeGuoLuTable(newGrid(), 3));
  EXPECT_EQ(ViewRowCount, 4);
  ASSERT_EQ(ctl->stubCells.size(), 10u);  // n + 2 rows
  for (std::size_t i = 0; i < 10; ++i) {
    const LayoutRect r = rectOf(ctl->stubCells[i]);
    EXPECT_EQ(r.bottom - r.top, rowHeight) << i;
    EXPECT_EQ(r.top, Y0 + static_cast<std::int32_t>(i / 2) * rowHeight) << i;
  }
  // The stub column is widened to 240 pixels for unit names, and the
  // marker names it.
  ASSERT_LT(S - L, 240);
  EXPECT_EQ(rectOf(ctl->gridCell).left, X0 + 240 - (S - L));
  EXPECT_EQ(rectOf(ctl->stubCells[0]).right - L, 240);
  const auto label = ctl->GetUpCell(ctl->stubCells[0]);
  EXPECT_EQ(textOf(label), gb("单位名称"));
}

TEST_F(Embed, TranscriptionStubsTakeTheirTextsFromTheRowsShownInAnalysisMode) {
  ASSERT_TRUE(dir.isValid());
  // An analysis result: field 2 the row's name, ISDETAIL marks detail rows.
  testsupport::writeDbf(dir.filePath("FX.DBF").toStdString(),
                        {{"SA01", 'C', 9}, {"NAME", 'C', 20}, {"LN", 'C', 3}, {"ISDETAIL", 'C', 1}, {"A1", 'N', 8, 0}},
                        std::vector<std::vector<std::string>>{{"U1", gb("全部"), "1", "0", "5"},
                                                              {"U1", gb("明细"), "2", "1", "6"}});
  testsupport::writeDbf(dir.filePath("FXS.DBF").toStdString(), {{"SA01", 'C', 9}, {"STAT", 'C', 1}},
                        std::vector<std::vector<std::string>>{{"U1", "0"}});
  installColumnFormatSource([](bool) { return std::vector<ColumnFormat>{{"A1", 0, 1}}; });
  kernel = std::make_unique<INPUTKnl>();
  ASSERT_EQ(kernel->open("", dir.filePath("FX.DBF").toStdString(), dir.filePath("FXS.DBF").toStdString(), "SA01", 2), 1);
  kernel->firstDataField = 5;
  curKnl = kernel.get();
  load(testsupport::standardLayout(shapeOf(1, 2)), 1, 2, true);
  TCBGrid* grid = new TCBGrid();
  grid->SetKnl(kernel.get());
  AnalysisMode = 1;
  ASSERT_TRUE(ctl->autoMakeGuoLuTable(grid, 1));
  ctl->changeGuoLuText();
  AnalysisMode = 0;
  ASSERT_EQ(ctl->stubCells.size(), 6u);
  EXPECT_EQ(textOf(ctl->stubCells[0]), gb("全部"));
  EXPECT_EQ(textOf(ctl->stubCells[1]), "1");
  EXPECT_EQ(textOf(ctl->stubCells[2]), "    " + gb("明细"));
  EXPECT_EQ(textOf(ctl->stubCells[3]), "2");
  EXPECT_EQ(textOf(ctl->stubCells[4]), "");  // past the end
  EXPECT_EQ(textOf(ctl->stubCells[5]), "");
}

TEST_F(Embed, EditModeClassesAndThePrintExtent) {
  ctl = std::make_unique<TCBETAB>(nullptr, false);
  load(testsupport::standardLayout(shapeOf(3, 2)), 3, 2, false);
  ctl->getFix();
  EXPECT_EQ(rectOf(ctl->gridCell), (LayoutRect{X0, Y0, X0 + W, Y0 + rowHeight}));
  EXPECT_EQ(ctl->headCells.size(), 9u);   // captions, units, labels
  EXPECT_EQ(ctl->stubCells.size(), 4u);   // stub and sequence of two rows
  EXPECT_EQ(ctl->dataCells.size(), 6u);
  EXPECT_EQ(ctl->fixedCells.size(), 3u);  // corner, 甲, 序号
  ctl->clearFix();
  EXPECT_TRUE(ctl->headCells.empty() && ctl->dataCells.empty());

  // The extent takes in the text boxes: the reporting-unit label reaches
  // above the table and further right than its three columns.
  unsigned left = 0, top = 0, right = 0, bottom = 0;
  ctl->getStart(left, top, right, bottom);
  ASSERT_EQ(loaded.textBoxes.size(), 1u);
  const LayoutRect label = loaded.textBoxes[0].rect;
  ASSERT_LT(label.top, geometry.table.top);
  ASSERT_GT(label.right, X0 + 3 * W);
  EXPECT_EQ(left, static_cast<unsigned>(std::min(L, label.left)));
  EXPECT_EQ(top, static_cast<unsigned>(label.top));
  EXPECT_EQ(right, static_cast<unsigned>(label.right));
  EXPECT_EQ(bottom, static_cast<unsigned>(Y0 + 2 * rowHeight));

  // A height of 0 changes nothing.
  const LayoutRect before = rectOf(ctl->stubCells[0]);
  ctl->pool().at(ctl->stubCells[0])->selected = 1;
  ctl->SetRowHeight(0);
  EXPECT_EQ(rectOf(ctl->stubCells[0]), before);
  ctl->SetRowHeight(50);
  EXPECT_EQ(rectOf(ctl->stubCells[0]).bottom - before.top, 50);
}

TEST_F(Embed, LayoutsNotOfThisFormAreRefusedAndLeftAsTheyWere) {
  makeKernel(2, 2);
  struct Case {
    const char* name;
    testsupport::LayoutSketch sketch;
    const char* message;
  };
  auto noMarker = testsupport::standardLayout(shapeOf(2, 2));
  for (auto& c : noMarker.cells)
    if (c.text == gb("甲")) c.text = gb("乙");
  auto nothingBelow = testsupport::standardLayout(shapeOf(2, 0));
  auto blanks = testsupport::standardLayout(shapeOf(2, 2));
  std::vector<Case> cases{{"no marker", noMarker, "非本系统的报表格式!"},
                          {"nothing under the marker", nothingBelow, "甲栏未定义!"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ctl = std::make_unique<TCBETAB>(nullptr, true);
    load(c.sketch, 2, 2, false);
    const int before = cellCount();
    seam.events.clear();
    seam.beeps = 0;
    auto grid = std::unique_ptr<TCBGrid>(newGrid());
    EXPECT_FALSE(ctl->autoMakeCompTable(grid.get()));
    EXPECT_FALSE(ctl->autoMakeBaseTable(grid.get()));
    EXPECT_EQ(ctl->gridCell, noSlot);
    EXPECT_EQ(cellCount(), before);
    EXPECT_EQ(grid->parentWidget(), nullptr);  // the caller keeps it
    EXPECT_EQ(seam.count(testsupport::SeamEvent::Information), 2);
    EXPECT_EQ(seam.lastText(), QString::fromUtf8(c.message));
    EXPECT_EQ(seam.beeps, 2);
  }
  // A marker written with blanks around it is found.
  for (auto& c : blanks.cells)
    if (c.text == gb("甲")) c.text = " " + gb("甲") + " ";
  ctl = std::make_unique<TCBETAB>(nullptr, true);
  load(blanks, 2, 2, true);
  EXPECT_TRUE(ctl->autoMakeCompTable(newGrid()));
}

TEST_F(Embed, APoolTooSmallForTheRowsLeavesTheLayoutUnchanged) {
  makeKernel(2, 40);
  ctl = std::make_unique<TCBETAB>(nullptr, true);
  load(testsupport::standardLayout(shapeOf(2, 40)), 2, 40, true);
  // Use up the pool but for a few slots.
  while (ctl->pool().freeCount() > 5) ctl->pool().alloc();
  const int before = cellCount();
  auto grid = std::unique_ptr<TCBGrid>(newGrid());
  EXPECT_FALSE(ctl->autoMakeCompTable(grid.get()));
  EXPECT_EQ(ctl->gridCell, noSlot);
  EXPECT_EQ(cellCount(), before);
  EXPECT_EQ(seam.lastText(), QString::fromUtf8("单元数超过限制"));
}

// Whether the rectangle holds a dark pixel.
bool inked(const QImage& img, const QRect& r) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(img.pixel(x, y)) < 128) return true;
  return false;
}

TEST_F(Embed, ScrollingTheGridMovesTheHeadsAndTheStubWithIt) {
  makeKernel(8, 12);
  load(testsupport::standardLayout(shapeOf(8, 12)), 8, 12, true);
  ctl->resize(560, 400);
  ctl->show();
  TCBGrid* grid = newGrid();
  ASSERT_TRUE(ctl->autoMakeCompTable(grid));
  QApplication::processEvents();

  // The grid lies over its cell and ends at the client's right edge (+1).
  EXPECT_EQ(grid->geometry().topLeft(), QPoint(X0, Y0));
  EXPECT_EQ(grid->geometry().x() + grid->width(), ctl->clientArea().width() + 1);
  EXPECT_EQ(ctl->hiddenWidth(), 0);
  EXPECT_EQ(ctl->firstShownRow(), 0);

  const QRect caption1(X0 + 4, geometry.table.top + 4, W - 8, rowHeight - 8);  // the first column's caption "产值"
  const QRect stubRow1(L + 4, Y0 + 4, S - L - 8, rowHeight - 8);
  QImage before(ctl->size(), QImage::Format_RGB32);
  {
    QPainter p(&before);
    ctl->renderTo(p, ctl->clientArea());
  }
  EXPECT_TRUE(inked(before, caption1));
  EXPECT_FALSE(inked(before, stubRow1));  // rows 1 to 3 have no stub text

  // Across to the last column: the heads move left by the hidden columns.
  grid->MoveCurCell(8, 1, true, true);
  QApplication::processEvents();
  ASSERT_GT(grid->LeftCol(), 1);
  EXPECT_EQ(ctl->hiddenWidth(), (grid->LeftCol() - 1) * W);
  // Down past the window: the stub shows the grid's first row.
  grid->MoveBy(11);
  QApplication::processEvents();
  const std::int32_t f = ctl->firstShownRow();
  ASSERT_GE(f, 3);

  QImage after(ctl->size(), QImage::Format_RGB32);
  {
    QPainter p(&after);
    ctl->renderTo(p, ctl->clientArea());
  }
  if (const QString dir = qEnvironmentVariable("ZEMB_LAYOUT_PICTURES"); !dir.isEmpty())
    ctl->grab().save(dir + "/scrolled.embedded.png");
  EXPECT_FALSE(inked(after, caption1));  // "产值" scrolled out with its column
  EXPECT_TRUE(inked(after, stubRow1));   // the stub text of row f + 1 at the grid's top
  // Drawing twice gives the same picture.
  ctl->TitleMoveFunc(5, 7);
  QApplication::processEvents();
  QImage again(ctl->size(), QImage::Format_RGB32);
  {
    QPainter p(&again);
    ctl->renderTo(p, ctl->clientArea());
  }
  EXPECT_EQ(again, after);
}

// The open cell's arrow keys cross into the embedded grid at the edge next
// to the cell left, and the grid's arrow keys past its edges open the
// neighbouring layout cell; with no cell beyond, the grid keeps the key.
TEST_F(Embed, NavigationCrossesTheGridEdgeBothWays) {
  makeKernel(3, 4);
  load(testsupport::standardLayout(shapeOf(3, 4)), 3, 4, true);
  ctl->resize(700, 500);
  ctl->show();
  TCBGrid* grid = newGrid();
  ASSERT_TRUE(ctl->autoMakeCompTable(grid));
  QApplication::processEvents();
  const int firstCol = grid->firstDataCol, lastCol = grid->ColCount() - 1;

  // The cell covering a table point.
  const auto at = [&](int x, int y) {
    std::int32_t found = noSlot;
    for (const hx* l = ctl->firstLine; l; l = l->next)
      ctl->walkTopChain(l->firstBelow, [&](std::int32_t s) {
        const LayoutRect r = rectOf(s);
        if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) found = s;
      });
    return found;
  };
  const auto open = [&](std::int32_t slot) {
    ASSERT_NE(slot, noSlot);
    ctl->activeCell = slot;
    ctl->ActiveCell(slot);
  };
  const std::int32_t label1 = at(X0 + 1, Y0 - 1);  // the label "1" above the data area
  const std::int32_t seq1 = at(S + 1, Y0 + 1);     // the sequence cell of the first row
  ASSERT_NE(label1, noSlot);
  ASSERT_NE(seq1, noSlot);

  struct Case {
    const char* what;
    std::int32_t from;
    void (TCBETAB::*move)();
    int startRecord, startCol;  // where the grid stood before
    int record, col;            // where the grid's cursor enters
  };
  const Case into[] = {
      {"down from the label row: the first record", label1, &TCBETAB::TableItemDown, 3, 2, 1, 2},
      {"right from the row's sequence cell: the first data column", seq1, &TCBETAB::TableTAB, 2, 3, 2, firstCol},
  };
  for (const Case& c : into) {
    SCOPED_TRACE(c.what);
    grid->First();
    grid->MoveBy(c.startRecord - 1);
    grid->MoveCol(c.startCol);
    open(c.from);
    const int beeps = seam.beeps;
    (ctl.get()->*c.move)();
    EXPECT_EQ(seam.beeps, beeps);
    EXPECT_EQ(ctl->activeCell, noSlot);  // no layout cell open while the grid has the cursor
    EXPECT_EQ(grid->recordPos, c.record);
    EXPECT_EQ(grid->Col(), c.col);
  }

  // Out of the grid: Up on the first record opens the label above, Left on
  // the first data column the row's sequence cell.
  struct Out {
    const char* what;
    int record, col, key;
    std::int32_t to;
  };
  const Out out[] = {
      {"up from the first record: the first cell above the data area", 1, firstCol + 1, Qt::Key_Up, label1},
      {"left from the first data column", 3, firstCol, Qt::Key_Left, seq1},
  };
  for (const Out& o : out) {
    SCOPED_TRACE(o.what);
    ctl->activeCell = noSlot;
    grid->First();
    grid->MoveBy(o.record - 1);
    grid->MoveCol(o.col);
    int key = o.key;
    grid->KeyDown(key, Qt::NoModifier);
    ASSERT_NE(o.to, noSlot);
    EXPECT_EQ(ctl->activeCell, o.to);
    EXPECT_EQ(grid->recordPos, o.record);  // the grid stays where it was
  }

  // Inside the grid the keys stay the grid's: Up from the third record.
  ctl->activeCell = noSlot;
  grid->First();
  grid->MoveBy(2);
  int up = Qt::Key_Up;
  grid->KeyDown(up, Qt::NoModifier);
  EXPECT_EQ(ctl->activeCell, noSlot);
  EXPECT_EQ(grid->recordPos, 2);

  // At the table's bottom right nothing lies beyond the grid: Right on the
  // last column of the last record leaves the cursor in the grid.
  grid->Last();
  grid->MoveCol(lastCol);
  int right = Qt::Key_Right;
  grid->KeyDown(right, Qt::NoModifier);
  EXPECT_EQ(ctl->activeCell, noSlot);
}

// Packing over the grid's values: each data column takes the widest need
// among every row's value (8 a byte + 16) and its caption, wherever in the
// rows the widest stands; the grid's columns follow; restoring gives back
// the widths from before, cycle after cycle.
TEST_F(Embed, PackingTakesTheWidestValueOfEveryRowAndRestoresExactly) {
  wide[{2, 2}] = "12345678";  // a middle row: 8 x 8 + 16 = 80
  wide[{3, 1}] = "1234";      // 48, wider than the caption "产值" (32)
  makeKernel(3, 4);
  load(testsupport::standardLayout(shapeOf(3, 4)), 3, 4, true);
  ctl->resize(700, 500);
  ctl->show();
  TCBGrid* grid = newGrid();
  ASSERT_TRUE(ctl->autoMakeCompTable(grid));
  grid->MoveBy(1);  // the grid stands on the second row
  const int recordBefore = grid->recordPos;
  const auto before = ctl->dataColumnWidths();
  ASSERT_EQ(before, (std::vector<std::int32_t>{W, W, W}));
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    ctl->GetPackColWidths();
    EXPECT_EQ(ctl->dataColumnWidths(), (std::vector<std::int32_t>{48, 80, 32}));
    EXPECT_EQ(grid->GetColWidths(1), 47);
    EXPECT_EQ(grid->GetColWidths(2), 79);
    EXPECT_EQ(grid->GetColWidths(3), 31);
    EXPECT_EQ(grid->recordPos, recordBefore);
    ctl->RestoreColWidths();
    EXPECT_EQ(ctl->dataColumnWidths(), before);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(grid->GetColWidths(k), W - 1) << k;
  }
}

// A data cell with a fixed text shows and prints that text in place of its
// value, so packing makes its column wide enough for the text as it stands,
// blanks inside it included (8 a byte + 16).
TEST_F(Embed, PackingMakesRoomForFixedTexts) {
  makeKernel(3, 4);
  testsupport::StandardLayoutSpec plan = shapeOf(3, 4);
  plan.fixedTexts = {{2, 3, "不 填 报"}};  // 8 bytes: 8 x 8 + 16 = 80
  load(testsupport::standardLayout(plan), 3, 4, true);
  setCurrentNoMeaningCells(&ctl->fixTextTable());
  ctl->resize(700, 500);
  ctl->show();
  TCBGrid* grid = newGrid();
  ASSERT_TRUE(ctl->autoMakeCompTable(grid));
  ctl->GetPackColWidths();
  EXPECT_EQ(ctl->dataColumnWidths(), (std::vector<std::int32_t>{32, 32, 80}));
  EXPECT_EQ(grid->GetColWidths(3), 79);
  setCurrentNoMeaningCells(nullptr);
}

}  // namespace
