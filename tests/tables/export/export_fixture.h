#pragma once
// A data-entry face set up by hand for the export tests: a small layout in
// the shape the data-area embedding leaves (head, label row, one stub and
// sequence cell per data row, one grid cell over the data area), a record
// grid bound to a data kernel over two units, and the model fields the
// embedding fills (gridCell, stubCells, fixTexts).
#include "data/grid/cb_grid.h"
#include "data/kernel/column_formats.h"
#include "data/kernel/cur_knl.h"
#include "data/kernel/input_knl.h"
#include "platform/text/gb2312.h"
#include "support/dbf_tables.h"
#include "support/kernel_globals.h"
#include "support/scripted_seam.h"
#include "support/tables/layout_builders.h"
#include "tables/layout/layout_model.h"
#include "tables/layout/layout_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace exporttest {

using testsupport::gb;

// The slot of the cell whose left-top corner is (left, top); -1 when none.
inline std::int32_t slotAt(const TCBETABModel& model, std::int32_t left, std::int32_t top) {
  std::int32_t found = noSlot;
  for (const hx* l = model.firstLine; l; l = l->next)
    model.walkTopChain(l->firstBelow, [&](std::int32_t s) {
      const bx* c = model.pool().at(s);
      if (c->left == left && c->top == top) found = s;
    });
  return found;
}

inline std::string readBytes(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  const QByteArray b = f.readAll();
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// Layout (pixels; columns of 16 and lines of 18 pixels map exactly):
//   x 32 | stub | 128 | seq | 160 | A1 | 224 | A2 | 288
//   y 36 captions 72 units 108 label row 144 row 1 180 row 2 216
// The grid cell spans both data columns and both data rows.
class DataFace : public ::testing::Test {
 public:
  static constexpr std::int32_t L = 32, S = 128, X0 = 160, C1 = 224, R = 288;
  static constexpr std::int32_t T = 36, Y1 = 72, Y2 = 108, Y0 = 144, Yr = 180, B = 216;

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // U1 has one row only; U2, after it in key order, has two.
    testsupport::writeDbf(dataPath(), {{"SA01", 'C', 9}, {"LN", 'C', 3}, {"A1", 'N', 10, 2}, {"A2", 'N', 8, 0}},
                          std::vector<std::vector<std::string>>{
                              {"U2", "1", "50.00", "3"}, {"U1", "1", "1234.00", "7"}, {"U2", "2", "", "15"}});
    testsupport::writeDbf(unitPath(), {{"SA01", 'C', 9}, {"STAT", 'C', 1}},
                          std::vector<std::vector<std::string>>{{"U1", "0"}, {"U2", "0"}});
    installColumnFormatSource([](bool) { return std::vector<ColumnFormat>{{"A1", 1, 100}, {"A2", 0, 1}}; });
    kernel = std::make_unique<INPUTKnl>();
    ASSERT_EQ(kernel->open("", dataPath(), unitPath(), "SA01", 2), 1);
    curKnl = kernel.get();

    ASSERT_TRUE(testsupport::writeLayoutFile(layoutPath(), sketch()));
    ASSERT_TRUE(loadLayoutFile(layoutPath(), model, {}, false));
    model.GetRect();

    grid = std::make_unique<TCBGrid>();
    grid->SetKnl(kernel.get());
    ASSERT_EQ(grid->columnCount(), 2);
    grid->SetColWidths(1, C1 - X0 - 1);  // grid columns are one pixel narrower than their cells
    grid->SetColWidths(2, R - C1 - 1);

    // What the embedding leaves in the model.
    model.gridCell = slotAt(model, X0, Y0);
    ASSERT_NE(model.gridCell, noSlot);
    bx g;
    model.readVMMCell(model.gridCell, g);
    g.grid = grid.get();
    model.saveVMMCell(model.gridCell, g);
    for (std::int32_t top : {Y0, Yr})
      for (std::int32_t left : {L, S}) {
        const std::int32_t s = slotAt(model, left, top);
        ASSERT_NE(s, noSlot);
        bx c;
        model.readVMMCell(s, c);
        c.align = 5;
        model.saveVMMCell(s, c);
        model.stubCells.push_back(s);
      }
    model.fixTexts = {"", "", "", gb("无")};  // row 2, column 2
    seam.events.clear();  // the kernel's index-building progress
  }
  void TearDown() override {
    grid.reset();
    testsupport::resetKernelGlobals();
  }

  static testsupport::LayoutSketch sketch() {
    testsupport::LayoutSketch s;
    s.lines = {{L, T, R}, {X0, Y1, R}, {L, Y2, R}, {L, Y0, R}, {L, Yr, X0}, {L, B, R}};
    auto cell = [&](std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, const char* text) {
      testsupport::SketchCell c;
      c.rect = {l, t, r, b};
      c.text = gb(text);
      c.topType = t == T ? borderThick : borderThin;
      c.bottomType = b == B ? borderThick : borderThin;
      c.leftType = l == L ? borderThick : borderThin;
      c.rightType = r == R ? borderThick : borderThin;
      s.cells.push_back(c);
    };
    cell(L, T, X0, Y2, "项目");
    cell(X0, T, C1, Y1, "产值");
    cell(C1, T, R, Y1, "人数");
    cell(X0, Y1, C1, Y2, "万元");
    cell(C1, Y1, R, Y2, "人");
    cell(L, Y2, S, Y0, "甲");
    cell(S, Y2, X0, Y0, "序号");
    cell(X0, Y2, C1, Y0, "1");
    cell(C1, Y2, R, Y0, "2");
    cell(L, Y0, S, Yr, "工业");
    cell(S, Y0, X0, Yr, "1");
    cell(X0, Y0, R, B, "");
    cell(L, Yr, S, B, "农业");
    cell(S, Yr, X0, B, "2");
    return s;
  }

  // Makes unit n (1 or 2) current, as the grid's unit moves do.
  void chooseUnit(int n) {
    ASSERT_EQ(kernel->top(), 0);
    if (n > 1) {
      ASSERT_EQ(kernel->skipUnit(n - 1), 0);
    }
  }

  std::string dataPath() const { return dir.filePath("SDATA.DBF").toStdString(); }
  std::string unitPath() const { return dir.filePath("SSELE.DBF").toStdString(); }
  std::string layoutPath() const { return dir.filePath("T.TAB").toStdString(); }
  std::string outPath(const char* name) const { return dir.filePath(name).toStdString(); }

  QTemporaryDir dir;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam seamScope{seam};
  std::unique_ptr<INPUTKnl> kernel;
  TCBETABModel model{true};
  std::unique_ptr<TCBGrid> grid;
};

}  // namespace exporttest
