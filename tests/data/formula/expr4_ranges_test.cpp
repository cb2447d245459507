// Cell ranges in formulas over an in-memory kernel: calculations, checks
// with their failure records, no-meaning cells, "@", PTOTAL, the mended
// errors, and evaluations nested inside a block read.
#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "data/formula/cell_refs.h"
#include "data/kernel/cur_knl.h"
#include "data/formula/error4.h"
#include "data/system/file_names.h"
#include "data/dialogs/no_meaning_cells.h"
#include "data/system/process_values.h"
#include "expr4_fixture.h"
#include "support/scripted_seam.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>

namespace {

using formulatest::FormulaTable;

// A kernel over cells in memory: units from 1, rows from 1, columns as field
// numbers (report column c is field c + 2). Its data file only lends its
// field count to whole-row references.
class MemoryKnl : public INPUTKnl {
 public:
  // Keyed by (unit, row, field number); a missing key reads as 0.
  std::map<std::tuple<int, int, int>, double> cells;
  int units = 2;
  int current = 1;
  int reads = 0;
  int writes = 0;
  // Run at the start of every readBlock, so a test can evaluate other expressions nested inside an
  // outer evaluation.
  std::function<void()> duringRead;

  MemoryKnl(Data4* fieldSource, int rows) {
    dataFile = fieldSource;
    rowsPerUnit = rows;
  }
  // The data file belongs to the FormulaTable, so the pointer is dropped before destruction.
  ~MemoryKnl() override { dataFile = nullptr; }

  // Takes a report column and adds 2 to get the stored field number.
  double& cell(int unit, int row, int col) { return cells[{unit, row, col + 2}]; }

  bool readBlock(cellRange& r) override {
    ++reads;
    if (duringRead) duringRead();
    // unitIndex 0 or less means the current unit; a unit past units fails the read, which is how
    // L1@3 becomes an error.
    int unit = r.unitIndex > 0 ? r.unitIndex : current;
    if (unit > units) return false;
    std::size_t k = 0;
    NoMeaningCells* fixed = currentNoMeaningCells();
    // With a no-meaning table installed, the flags are sized once to one per cell, in the same
    // row-major order as values.
    if (fixed && r.noMeaning.empty()) r.noMeaning.assign(r.cellCount(), 0);
    for (int row = r.firstRow; row <= r.lastRow; ++row)
      for (int col = r.firstCol; col <= r.lastCol; ++col, ++k) {
        // Indexed with eight report columns per row: row 2, field 7 is (2-1)*8 + 7-3 = 12.
        bool none = fixed && fixed->isFixed(static_cast<std::size_t>((row - 1) * 8 + col - 3));
        if (none) r.noMeaning[k] = 1;
        auto it = cells.find({unit, row, col});
        // Flagged cells and missing cells both read as 0.
        r.values[k] = none || it == cells.end() ? 0 : it->second;
      }
    return true;
  }
  bool writeBlock(cellRange& r) override {
    ++writes;
    int unit = r.unitIndex > 0 ? r.unitIndex : current;
    std::size_t k = 0;
    for (int row = r.firstRow; row <= r.lastRow; ++row)
      for (int col = r.firstCol; col <= r.lastCol; ++col, ++k) cells[{unit, row, col}] = r.values[k];
    return true;
  }
};

class Ranges : public ::testing::Test {
 protected:
  FormulaTable table;  // 12 fields: whole rows are fields 3 to 12
  // Four rows per unit; only the field count comes from table.data.
  MemoryKnl knl{table.data, 4};
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};

  void SetUp() override {
    curKnl = &knl;
    failCount = 0;
    // columns 1, 2, 3, 5 of unit 1 and column 1 of unit 2
    const double c1[] = {1, 2, 3, 4}, c2[] = {10, 20, 30, 40}, c3[] = {0, 5, 7, 2};
    const double c5[] = {11, 99, 33, 0};
    for (int r = 1; r <= 4; ++r) {
      knl.cell(1, r, 1) = c1[r - 1];
      knl.cell(1, r, 2) = c2[r - 1];
      knl.cell(1, r, 3) = c3[r - 1];
      knl.cell(1, r, 5) = c5[r - 1];
      knl.cell(2, r, 1) = 100 * r;
    }
  }
  void TearDown() override {
    curKnl = nullptr;
    setCurrentNoMeaningCells(nullptr);
    freeCellRefs();
  }

  Expr4Ptr compile(const char* text) {
    table.code.errorCode = 0;
    Expr4Ptr e(expr4parseLow(table.data, text));
    EXPECT_TRUE(e) << text;
    return e;
  }
  int check(const char* text) {
    Expr4Ptr e = compile(text);
    int v = expr4true(e.get());
    freeCellRefs();
    return v;
  }
  double number(const char* text) {
    Expr4Ptr e = compile(text);
    char* result = nullptr;
    EXPECT_EQ(expr4evaluate(e.get(), &result), 8) << text;
    freeCellRefs();
    return result ? getDouble(result) : -1;
  }
  void calculate(const char* text) {
    Expr4Ptr e = compile(text);
    char* result = nullptr;
    EXPECT_GE(expr4evaluate(e.get(), &result), 0) << text;
    freeCellRefs();
  }
};

TEST_F(Ranges, CalculationWritesEveryRowOfTheUnit) {
  calculate("L3 = L1 + L2");
  // L1 + L2 is 1+10, 2+20, 3+30, 4+40, that is 11 times the row.
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(knl.cell(1, r, 3), 11 * r) << r;
  EXPECT_EQ(knl.cell(2, 1, 3), 0);  // other units untouched
  calculate("H4L3 = H1L2 / H1L4");  // division by zero gives 0
  EXPECT_EQ(knl.cell(1, 4, 3), 0);
  calculate("L4 = L2 * 2 - 1 + 0 / L1");
  // Row 3: 30*2 - 1 + 0/3 = 59.
  EXPECT_EQ(knl.cell(1, 3, 4), 59);
  calculate("L6 = 100 / L3");
  // Row 2 of L3 is 22 from the first calculation, so 100/22.
  EXPECT_EQ(knl.cell(1, 2, 6), 100.0 / 22);
  calculate("H2 = 7");  // a whole row: columns 1 to 10
  EXPECT_EQ(knl.cell(1, 2, 1), 7);
  EXPECT_EQ(knl.cell(1, 2, 10), 7);
  // Field 13 is past the table's twelve fields, so the whole row stops at field 12 (column 10).
  EXPECT_EQ(knl.cells.count({1, 2, 13}), 0u);
}

TEST_F(Ranges, CheckRecordsEveryFailingCell) {
  // Rows 1 and 3 pass with 11 and 33; row 2 fails with 99 against 22, and row 4 with 0 against 44.
  EXPECT_EQ(check("L5 == L1 + L2"), 0);
  ASSERT_EQ(failCount, 2);
  EXPECT_EQ(failPositions[0], 2);
  EXPECT_EQ(failLeftValues[0], 99);
  EXPECT_EQ(failRightValues[0], 22);
  EXPECT_EQ(failPositions[1], 4);
  EXPECT_EQ(failLeftValues[1], 0);
  EXPECT_EQ(failRightValues[1], 44);
  // A passing check leaves failCount at 0, clearing the two failures from before.
  EXPECT_EQ(check("L1 + L2 == L2 + L1"), 1);
  EXPECT_EQ(failCount, 0);
}

TEST_F(Ranges, NumberComparisons) {
  // A number against a range stops at the first failure and records nothing.
  EXPECT_EQ(check("5 >= L3"), 0);
  EXPECT_EQ(failCount, 0);
  // L3 holds 0, 5, 7, 2: 7 bounds every cell, while 5 fails on row 3.
  EXPECT_EQ(check("7 >= L3"), 1);
  // A range against a number records its failures after those already there.
  failCount = 1;
  // Row 3 (7 > 5) goes into slot 1, after the preset failure.
  EXPECT_EQ(check("L3 <= 5"), 0);
  ASSERT_EQ(failCount, 2);
  EXPECT_EQ(failPositions[1], 3);
  EXPECT_EQ(failLeftValues[1], 7);
  EXPECT_EQ(failRightValues[1], 5);
  // tolerance per cell
  knl.cell(1, 1, 3) = 0.0000005;
  // A difference of 0.0000005 counts as equal; 0.000001 does not.
  EXPECT_EQ(check("H1L3 == 0"), 1);
  knl.cell(1, 1, 3) = 0.000001;
  EXPECT_EQ(check("H1L3 == 0"), 0);
}

TEST_F(Ranges, CellsWithoutMeaningAreSkipped) {
  FixTextTable fixed(32);
  fixed.set(1 * 8 + 4, "x");  // row 2, column 5 (field 7)
  setCurrentNoMeaningCells(&fixed);
  // Row 2 is flagged, so only row 4 fails.
  EXPECT_EQ(check("L5 == L1 + L2"), 0);
  ASSERT_EQ(failCount, 1);
  EXPECT_EQ(failPositions[0], 4);
  fixed.set(3 * 8 + 4, "y");  // row 4 as well: only flagged failures remain
  EXPECT_EQ(check("L5 == L1 + L2"), 1);
  EXPECT_EQ(failCount, 0);
  EXPECT_EQ(rangeTestPassed, 0);
}

TEST_F(Ranges, AtMostCapacityFailuresAreRecorded) {
  // L1 is 0 in all 300 rows, so every row fails; only the first failCapacity are kept, the last at
  // row failCapacity.
  MemoryKnl tall(table.data, 300);
  curKnl = &tall;
  EXPECT_EQ(check("L1 == 1"), 0);
  EXPECT_EQ(failCount, failCapacity);
  EXPECT_EQ(failPositions[failCapacity - 1], failCapacity);
  curKnl = &knl;
}

TEST_F(Ranges, UnitSelectionAndPtotal) {
  // Unit 1 gives 1+2+3+4 = 10, unit 2 gives 100+200+300+400 = 1000, and L1+L2 gives 10+100.
  EXPECT_EQ(number("PTOTAL(L1)"), 10);
  EXPECT_EQ(number("PTOTAL(L1@2)"), 1000);
  EXPECT_EQ(number("PTOTAL(L1 + L2)"), 110);
  // 200 is unit 2, row 2, column 1; row 2 of unit 1 over all columns adds 2+20+5+99.
  EXPECT_EQ(number("PTOTAL(H2L1@2) + PTOTAL(H2)"), 200 + 2 + 20 + 5 + 99);
  calculate("L4 = L1@2 - L1");
  // Row 3: 300 - 3 = 297.
  EXPECT_EQ(knl.cell(1, 3, 4), 297);
  EXPECT_EQ(check("L1@2 > L1"), 1);
  EXPECT_LT(check("L1@3 > 0"), 0);  // beyond the unit list: an error, not unit 1
}

TEST_F(Ranges, MismatchedRangesFailWithoutWriting) {
  // Each formula pairs ranges of different shapes, such as a column against a row or a cell
  // against a column. The evaluation returns -1 with -930 and one message, and the kernel writes
  // nothing.
  for (const char* text : {"L1 = H1", "L1 + H1 == L2", "L1 == H1", "H1L1 = L2", "L1 * H2L2 == 0"}) {
    SCOPED_TRACE(text);
    seam.events.clear();
    int writes = knl.writes;
    Expr4Ptr e = compile(text);
    char* result = nullptr;
    EXPECT_EQ(expr4evaluate(e.get(), &result), -1);
    EXPECT_EQ(knl.writes, writes);
    EXPECT_EQ(table.code.errorCode, -930);
    EXPECT_EQ(seam.count(testsupport::SeamEvent::Information), 1);
    freeCellRefs();
  }
}

TEST_F(Ranges, AssignmentUsedAsACheckWritesNothing) {
  Expr4Ptr e = compile("L1 = 5");
  // An assignment evaluated as a check returns -950, and H1L1 keeps its 1.
  EXPECT_EQ(expr4true(e.get()), -950);
  EXPECT_EQ(knl.writes, 0);
  EXPECT_EQ(knl.cell(1, 1, 1), 1);
}

TEST_F(Ranges, NoCurrentKernelIsAnError) {
  curKnl = nullptr;
  Expr4Ptr e = compile("L1 + 1 == L2");
  EXPECT_LT(expr4true(e.get()), 0);
  EXPECT_EQ(table.code.errorCode, -930);
  EXPECT_TRUE(seam.lastText().contains(QStringLiteral("No current data kernel")));
}

TEST_F(Ranges, OtherTableThatCannotBeOpenedFails) {
  QTemporaryDir year;
  std::string saved = dataDir();
  dataDir() = year.path().toStdString() + "/";
  otherTablePeriod = 3;
  // The year directory holds no TAB001 files, so the open fails with -60 and nothing is cached.
  Expr4Ptr e = compile("'TAB001'->L1 == L1");
  EXPECT_LT(expr4true(e.get()), 0);
  EXPECT_EQ(table.code.errorCode, -60);
  EXPECT_EQ(otherTableCount, 0);
  dataDir() = saved;
}

TEST_F(Ranges, NestedEvaluationDuringABlockReadLeavesTheOuterIntact) {
  // A block read that evaluates index keys, as a record flush does.
  Expr4Ptr key = compile("UPPER(CG) + STR(NF, 6, 1)");
  Expr4Ptr filter = compile("STAT == '0' .AND. NF > 10");
  std::vector<std::string> keys;
  knl.duringRead = [&] {
    char* k = nullptr;
    int len = expr4keyValue(key.get(), &k);
    keys.emplace_back(k, static_cast<std::size_t>(len));
    EXPECT_EQ(expr4true(filter.get()), 1);
  };
  // The left side is 110 + 143*2 = 396 and the right side is 2*12.5 + 371 = 396. The three block
  // reads each run the nested key and filter, and the outer result must still come out true.
  Expr4Ptr outer = compile("PTOTAL(L1 + L2) + PTOTAL(L5) * 2 == 2 * (NF + 0) + 371");
  EXPECT_EQ(expr4true(outer.get()), 1);
  ASSERT_EQ(keys.size(), 3u);
  for (const std::string& k : keys) EXPECT_EQ(k, "XYZ  12.5");
}

// Bounds by kind: a cell fixes one field (column 5 is field 7) and one row; a row spans fields 3
// to 12; a column spans the kernel's rows 1 to 6; a non-reference leaves all four at 0.
TEST(CellRefs, BoundsOfEachKind) {
  FormulaTable table;
  MemoryKnl knl(table.data, 6);
  struct {
    const char* text;
    int firstCol, lastCol, firstRow, lastRow;
  } cases[] = {
      {"H3L5", 7, 7, 3, 3}, {"H2", 3, 12, 2, 2}, {"L4", 6, 6, 1, 6}, {"X1", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    cellRange* r = nullptr;
    addCellRef(&r, c.text, &knl);
    EXPECT_EQ(r->firstCol, c.firstCol) << c.text;
    EXPECT_EQ(r->lastCol, c.lastCol) << c.text;
    EXPECT_EQ(r->firstRow, c.firstRow) << c.text;
    EXPECT_EQ(r->lastRow, c.lastRow) << c.text;
    EXPECT_EQ(r->refText, c.text);
  }
  // Each addCellRef call appends to cellRefList, and freeCellRefs empties it.
  EXPECT_EQ(cellRefList.size(), 4u);
  freeCellRefs();
  EXPECT_TRUE(cellRefList.empty());
}

}  // namespace
