// The record grid bound to a data kernel: a small kernel over two files
// stands in, with the unit list (CODE, STAT) and the data file (UNIT, ROWNO,
// A, B) whose rows are stored unit by unit.
#include "data/grid/cb_grid_core.h"

#include "data/kernel/column_formats.h"
#include "data/kernel/cur_knl.h"
#include "data/kernel/input_knl.h"
#include "data/dialogs/no_meaning_cells.h"
#include "data/system/process_values.h"

#include "tests/platform/dbf/dbf_test_util.h"
#include "tests/support/kernel_globals.h"
#include "tests/support/scripted_seam.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using dbftest::walk;

class FakeKernel : public INPUTKnl {
 public:
  FakeKernel(Data4* units, Data4* data, int rows) {
    unitList = units;
    dataFile = data;
    rowsPerUnit = rows;
    firstDataField = 3;
    unitCount = static_cast<int>(d4recCount(units));
    for (long r = d4recCount(data); r >= 1; --r) {
      d4go(data, r);
      first_[text::trim(d4fieldJ(data, 1)->str())] = r;
    }
  }
  ~FakeKernel() override {
    unitList = nullptr;
    dataFile = nullptr;
  }
  int top() override {
    unitPos = 1;
    int rc = d4top(unitList);
    sync();
    return rc;
  }
  int sync() override {
    unitCode = text::trim(d4fieldJ(unitList, 1)->str());
    row = 0;
    auto it = first_.find(unitCode);
    if (it == first_.end()) {
      d4go(dataFile, d4recCount(dataFile));
      d4skip(dataFile, 1);  // past the end: the unit has no rows
    } else {
      d4go(dataFile, it->second);
    }
    return 0;
  }
  int skipUnit(int n) override {
    if (unitPos + n > unitCount) return 3;
    if (unitPos + n <= 0) return 4;
    d4skip(unitList, n);
    unitPos += n;
    sync();
    return 0;
  }
  int skipRow(int n) override {
    if (row + n >= rowsPerUnit) return 3;
    if (row + n < 0) return 4;
    int rc = d4skip(dataFile, n);
    row += n;
    return rc;
  }
  int bottom() override {
    d4bottom(unitList);
    unitPos = unitCount;
    return sync();
  }

 private:
  std::map<std::string, long> first_;
};

struct KernelGrid : ::testing::Test {
  dbftest::TempDir dir;
  Code4 code;
  Data4* units = nullptr;
  Data4* data = nullptr;
  std::unique_ptr<FakeKernel> knl;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  FixTextTable fixed;

  // Units U1 (4 rows), U2 (no rows), U3 (4 rows); A = unit * 100 + row, B blank.
  void SetUp() override {
    dbftest::quiet(code);
    FIELD4INFO uf[] = {{"CODE", 'C', 4, 0}, {"STAT", 'C', 1, 0}, {nullptr, 0, 0, 0}};
    FIELD4INFO df[] = {{"UNIT", 'C', 4, 0}, {"ROWNO", 'N', 3, 0}, {"A", 'N', 8, 0}, {"B", 'N', 8, 2}, {nullptr, 0, 0, 0}};
    units = d4create(code, dir.file("units.dbf").c_str(), uf);
    data = d4create(code, dir.file("data.dbf").c_str(), df);
    for (const char* u : {"U1", "U2", "U3"}) {
      d4appendStart(units, 0);
      d4blank(units);
      d4fieldJ(units, 1)->assign(u);
      d4append(units);
    }
    for (int u : {1, 3})
      for (int r = 0; r < 4; ++r) {
        d4appendStart(data, 0);
        d4blank(data);
        d4fieldJ(data, 1)->assign("U" + std::to_string(u));
        d4fieldJ(data, 2)->assignDouble(r);
        d4fieldJ(data, 3)->assignDouble(u * 100 + r);
        d4append(data);
      }
    knl = std::make_unique<FakeKernel>(units, data, 4);
    curKnl = knl.get();
    installColumnFormatSource([](bool) {
      return std::vector<ColumnFormat>{{"A", 1, 100}, {"B", 2, 1}};
    });
  }
  void TearDown() override { testsupport::resetKernelGlobals(); }
  double valueAt(long rec, int field) {
    d4go(data, rec);
    return d4fieldJ(data, field)->getDouble();
  }
};

TEST_F(KernelGrid, ShowsTheUnitsRowsScaledByTheMultipliers) {
  CBGridCore g;
  g.visibleRows = 10;
  g.bindKernel(knl.get());
  EXPECT_TRUE(g.kernelMode());
  EXPECT_EQ(g.recordCount, 4);
  ASSERT_EQ(g.columnCount(), 2);
  EXPECT_EQ(g.column(1)->times, 100);
  EXPECT_EQ(g.column(1)->len, 6);  // 8 less the multiplier's two digits
  EXPECT_EQ(g.column(1)->dec, 1);
  EXPECT_EQ(*g.cellText(2, 1), "1.0");  // 102 / 100 with one decimal
  EXPECT_EQ(*g.cellText(2, 2), "");

  BaseTableMode = 1;
  g.makeFieldList();
  EXPECT_EQ(g.column(1)->times, 1);
  EXPECT_EQ(*g.cellText(2, 1), "102");
}

TEST_F(KernelGrid, MovesKeepTheKernelsRowAndWrapAtTheUnitEnd) {
  CBGridCore g;
  g.visibleRows = 10;
  g.bindKernel(knl.get());
  g.MoveBy(2);
  EXPECT_EQ(knl->row, 2);
  EXPECT_EQ(d4recNo(data), 3);
  g.MoveBy(5);
  EXPECT_EQ(g.recordPos, 4);
  EXPECT_EQ(knl->row, 3);
  g.MoveBy(1);  // Down on the last row: back to the first row
  EXPECT_EQ(g.recordPos, 1);
  EXPECT_EQ(knl->row, 0);
  EXPECT_EQ(d4recNo(data), 1);
}

TEST_F(KernelGrid, SavesWithTheMultiplierAndRefusesWhatDoesNotFit) {
  CBGridCore g;
  g.visibleRows = 10;
  g.updateStat = 1;
  g.bindKernel(knl.get());
  g.MoveBy(1);
  EXPECT_EQ(g.editTextFor(1), "1.0");
  EXPECT_EQ(g.saveText("12.3", 1), 1);  // 12.3 x 100
  d4flush(data);
  EXPECT_DOUBLE_EQ(valueAt(2, 3), 1230);
  d4go(units, 1);
  EXPECT_EQ(d4fieldJ(units, 2)->str(), "1");  // the unit has data

  d4go(data, 2);
  knl->row = 1;
  EXPECT_EQ(g.saveText("9999999", 1), -1);  // 999999900 does not fit 8 places
  EXPECT_EQ(g.saveText("1.25", 1), -1);      // the column keeps one decimal
  EXPECT_EQ(seam.beeps, 2);
  ASSERT_EQ(seam.count(testsupport::SeamEvent::Information), 2);
  EXPECT_TRUE(seam.events[0].text.contains(QString::fromUtf8("超出本栏宽度"))) << seam.events[0].text.toStdString();
  EXPECT_TRUE(seam.events[1].text.contains(QString::fromUtf8("最多1位小数"))) << seam.events[1].text.toStdString();
  d4flush(data);
  EXPECT_DOUBLE_EQ(valueAt(2, 3), 1230);
  EXPECT_DOUBLE_EQ(valueAt(3, 3), 102);  // the neighbouring record untouched
  EXPECT_EQ(d4code(data)->errorCode, 0);
}

TEST_F(KernelGrid, AUnitWithoutRowsShowsAndSavesNothing) {
  CBGridCore g;
  g.visibleRows = 10;
  g.bindKernel(knl.get());
  ASSERT_EQ(g.masterSkip(1), 0);
  EXPECT_EQ(knl->unitCode, "U2");
  EXPECT_FALSE(g.cellText(0, 1).has_value());
  EXPECT_FALSE(g.currentRowEditable());
  EXPECT_EQ(g.saveText("5", 1), 0);
  EXPECT_EQ(walk(data, 3).size(), 8u);
  EXPECT_EQ(g.BlockCopy(), 0);
}

TEST_F(KernelGrid, UnitNavigationAtTheEnds) {
  CBGridCore g;
  g.visibleRows = 2;
  g.bindKernel(knl.get());
  g.MoveBy(3);
  EXPECT_EQ(g.masterSkip(-1), 4);  // before the first unit: nothing moves
  EXPECT_EQ(g.recordPos, 4);
  EXPECT_EQ(knl->row, 3);
  EXPECT_EQ(g.masterSkip(2), 0);
  EXPECT_EQ(knl->unitCode, "U3");
  EXPECT_EQ(knl->row, 3);  // the same row in the new unit
  EXPECT_EQ(d4recNo(data), 8);
  EXPECT_EQ(g.masterSkip(1), 3);

  keepCursor = 0;
  EXPECT_EQ(g.masterTop(), 0);
  EXPECT_EQ(g.recordPos, 1);
  EXPECT_EQ(g.windowRow, 0);
  keepCursor = 1;

  // The unit list moved by someone else; the cursor row is kept but the
  // window row stays inside a window of two rows.
  knl->skipRow(3);
  d4go(units, 3);
  g.locateWithMaster();
  EXPECT_EQ(knl->unitCode, "U3");
  EXPECT_EQ(g.recordPos, 4);
  EXPECT_EQ(g.windowRow, 1);
  EXPECT_EQ(knl->row, 3);
}

TEST_F(KernelGrid, BlockCopyNeverPastesPastTheUnitsLastRow) {
  // Fixed text at row 1, column 2 of the layout.
  fixed.set(1 * 2 + 1, "--");
  setCurrentNoMeaningCells(&fixed);
  CBGridCore g;
  g.visibleRows = 10;
  g.bindKernel(knl.get());
  for (long r : {1, 2, 3}) {
    d4go(data, r);
    d4delete(data);
  }
  d4go(data, 2);
  d4fieldJ(data, 4)->assignDouble(5.5);
  d4go(data, 1);
  g.MoveBy(2);  // the second-to-last row
  EXPECT_EQ(g.BlockCopy(), 2);
  d4flush(data);
  EXPECT_DOUBLE_EQ(valueAt(3, 3), 100);  // row 0 pasted on row 2
  EXPECT_DOUBLE_EQ(valueAt(4, 3), 101);  // row 1 on row 3
  EXPECT_DOUBLE_EQ(valueAt(4, 4), 0);    // row 1's B is a fixed text: taken as 0
  EXPECT_DOUBLE_EQ(valueAt(5, 3), 300);  // the next unit untouched
  d4go(data, 3);
  EXPECT_EQ(knl->row, 2);
  EXPECT_EQ(d4recNo(data), 3);
}

}  // namespace
