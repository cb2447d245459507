/*
 * Tests two table kernels that read and write blocks of report cells from dBASE files created in a
 * temporary directory. `BTKnl` treats every record of one file as a row. Range column 3 maps to
 * field 2, the first data field. `BASEKnl` walks units in key order and places data fields after
 * the given number of classification columns. Its tests open the classification-variable file into
 * `classVariables()` first and release it in `TearDown`. Each test opens the kernel first, then
 * moves or reads, and checks the values returned, the values left in place, or the bytes stored on
 * disk.
 */
#include "data/kernel/base_knl.h"
#include "data/kernel/bt_knl.h"
#include "data/classify/ivar_construction.h"
#include "platform/text/gb2312.h"
#include "support/dbf_tables.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::DbfField;
using testsupport::readDbf;
using testsupport::writeDbf;

// Sets only the four bounds; every other member of `cellRange`, including values and flags, keeps
// its default.
cellRange range(int firstRow, int firstCol, int lastRow, int lastCol) {
  cellRange c;
  c.firstRow = firstRow;
  c.firstCol = firstCol;
  c.lastRow = lastRow;
  c.lastCol = lastCol;
  return c;
}

class OtherTableKernel : public ::testing::Test {
 protected:
  // Row 3 leaves A2 blank so that reading it yields 0.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Another table's file: no unit code; field 2 holds report column 1.
    writeDbf(path(), {{"LN", 'C', 3}, {"A1", 'N', 8, 1}, {"A2", 'N', 8, 1}},
             std::vector<std::vector<std::string>>{
                 {"1", "1.5", "10"}, {"2", "2.5", "20"}, {"3", "3.5", ""}, {"4", "4.5", "40"}});
  }
  std::string path() const { return dir.filePath("TOTAL.DBF").toStdString(); }
  QTemporaryDir dir;
};

TEST_F(OtherTableKernel, ReadsEveryRecordAsARowAndStopsAtTheEnd) {
  BTKnl k;
  ASSERT_EQ(k.open(path()), 1);
  EXPECT_EQ(k.rowsPerUnit, 4);
  EXPECT_EQ(k.top(), 0);
  // Rows 3-6 by columns 3-4 make 8 cells in row order: rows 3 and 4 give (3.5, 0) and (4.5, 40),
  // and rows 5-6 do not exist, so their preset -1 must stay.
  cellRange c = range(3, 3, 6, 4);  // rows 3 to 6 of a file of 4 records
  c.values.assign(8, -1);
  EXPECT_TRUE(k.readBlock(c));
  EXPECT_EQ(c.values, (std::vector<double>{3.5, 0, 4.5, 40, -1, -1, -1, -1}));
  EXPECT_TRUE(c.noMeaning.empty());

  EXPECT_EQ(k.sync(), 0);
  // From row 0, stepping back is refused with 4; a step of 4 gives 3 because 0 + 4 reaches the
  // record count of 4; a step of 3 lands on row 3.
  EXPECT_EQ(k.skipRow(-1), 4);
  EXPECT_EQ(k.skipRow(4), 3);  // row + n reaches the record count
  EXPECT_EQ(k.skipRow(3), 0);
  EXPECT_EQ(k.row, 3);

  cellRange w = range(2, 3, 2, 4);
  w.values = {0, 7.25};
  EXPECT_TRUE(k.writeBlock(w));
  // Range column 2 maps to field 1, the row-number field, which is not a data cell and is refused.
  cellRange column0 = range(1, 2, 1, 2);
  EXPECT_FALSE(k.readBlock(column0));
  cellRange beyond = range(1, 4, 1, 5);  // field 4 does not exist
  EXPECT_FALSE(k.readBlock(beyond));
}

TEST_F(OtherTableKernel, WrittenValuesUseTheFieldsFormat) {
  {
    BTKnl k;
    ASSERT_EQ(k.open(path()), 1);
    cellRange w = range(2, 3, 2, 4);
    w.values = {0, 7.25};
    EXPECT_TRUE(k.writeBlock(w));
  }
  auto rows = readDbf(path());
  // The 0 is stored as a blank field; 7.25 in a width-8, one-decimal field is stored as 7.3.
  EXPECT_EQ(rows[1].values[1], "        ");
  EXPECT_EQ(rows[1].values[2], "     7.3");
}

TEST_F(OtherTableKernel, AFileThatCannotBeOpenedIsReported) {
  BTKnl k;
  EXPECT_EQ(k.open(dir.filePath("MISSING.DBF").toStdString()), 0);
  // After a failed open, `top` still answers 0 while `sync` and `skipRow` answer 3.
  EXPECT_EQ(k.top(), 0);
  EXPECT_EQ(k.sync(), 3);
  EXPECT_EQ(k.skipRow(1), 3);
  cellRange c = range(1, 3, 1, 3);
  c.values = {-1};
  EXPECT_FALSE(k.readBlock(c));
  EXPECT_EQ(c.values[0], -1);
  EXPECT_FALSE(k.writeBlock(c));
}

class BaseKernel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Defines classification variables H and R, which `BASEKnl` needs to count the classification
    // columns.
    writeDbf(dir.filePath("IVAR.DBF").toStdString(),
             {{"IA01", 'C', 1}, {"IA02", 'C', 30}, {"IA03", 'C', 1}, {"IA04", 'C', 3}},
             std::vector<std::vector<std::string>>{{"h", "Industry", "4", "22"}, {"R", "Region", "6", ""}});
    ASSERT_EQ(classVariables().openFile(dir.filePath("IVAR.DBF").toStdString()), 1);
    // Field 2 the unit code, two classification columns, two fields, then data.
    std::vector<std::vector<std::string>> rows;
    // B2 is written before B1 to show that reading follows key order; v is the unit digit followed
    // by the row, e.g. B1 row 2 gives A1 "12" and A2 "125".
    for (const char* unit : {"B2", "B1"})
      for (int r = 1; r <= 2; ++r) {
        const std::string v = std::to_string(unit[1] - '0') + std::to_string(r);
        rows.push_back({"x", unit, "1100", "110000", "k", std::to_string(r), v, v + "5"});
      }
    writeDbf(path(),
             {{"F1", 'C', 1}, {"SA01", 'C', 9}, {"H", 'C', 4}, {"R", 'C', 6}, {"K", 'C', 1}, {"LN", 'C', 2},
              {"A1", 'N', 6}, {"A2", 'N', 6}},
             rows);
  }
  void TearDown() override { classVariables().release(); }
  std::string path() const { return dir.filePath("BASE.DBF").toStdString(); }
  QTemporaryDir dir;
};

TEST_F(BaseKernel, ReadsDataColumnsAfterTheClassificationColumnsUnitByUnit) {
  BASEKnl k;
  // The 2 passed here is the number of classification columns placed before the two remaining
  // fields and the data.
  ASSERT_EQ(k.open(path(), 2), 1);
  EXPECT_EQ(k.unitPos, 0);
  // The field of range column j is (2 classification variables) + j + 2.
  cellRange c = range(1, 3, 2, 4);
  EXPECT_TRUE(k.readBlock(c));
  EXPECT_EQ(c.values, (std::vector<double>{11, 115, 12, 125}));  // B1 comes first in key order
  // Columns 5-6 map to fields 2 + 5 + 2 = 9 and 10, beyond the file's 8 fields.
  cellRange d = range(1, 5, 2, 6);  // fields 9-10 do not exist
  EXPECT_FALSE(k.readBlock(d));

  c = range(1, 3, 2, 3);
  EXPECT_EQ(k.skipUnit(1), 0);
  EXPECT_EQ(k.unitPos, 1);
  EXPECT_TRUE(k.readBlock(c));
  EXPECT_EQ(k.unitCode, "B2");
  EXPECT_EQ(c.values, (std::vector<double>{21, 22}));
  // From unit position 1, a step of -2 goes before the first unit and is refused with 4.
  EXPECT_EQ(k.skipUnit(-2), 4);
  EXPECT_EQ(k.bottom(), 0);
  EXPECT_EQ(k.goLast(), 0);

  c.values = {5, 5};
  EXPECT_FALSE(k.writeBlock(c));  // read-only
  // Record 0 is B2 row 1, whose A1 still holds 21 after the refused write.
  EXPECT_EQ(text::trim(readDbf(path())[0].values[6]), "21");
}

TEST_F(BaseKernel, AFileThatCannotBeOpenedGivesZero) {
  BASEKnl k;
  EXPECT_EQ(k.open(dir.filePath("NONE.DBF").toStdString(), 2), 0);
  cellRange c = range(1, 3, 1, 3);
  EXPECT_FALSE(k.readBlock(c));
  EXPECT_EQ(k.skipUnit(1), 3);
}

}  // namespace
