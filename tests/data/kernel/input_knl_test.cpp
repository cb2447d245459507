#include "data/kernel/input_knl.h"

#include "data/kernel/column_formats.h"
#include "data/formula/error4.h"
#include "data/dialogs/no_meaning_cells.h"
#include "data/system/process_values.h"
#include "platform/text/gb2312.h"
#include "support/dbf_tables.h"
#include "support/scripted_seam.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

using testsupport::DbfField;
using testsupport::DbfRecord;
using testsupport::readDbf;
using testsupport::SeamEvent;
using testsupport::writeDbf;

// Field text of unit u, row r, report column c in the fixture: u r c as a number.
std::string cellText(int u, int r, int c, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, c == 3 ? "%*d" : "%*d.00", c == 3 ? width : width - 3, u * 100 + r * 10 + c);
  return buf;
}

std::vector<std::string> dataRow(int u, int r) {
  return {"U" + std::to_string(u), std::to_string(r), cellText(u, r, 1, 10), cellText(u, r, 2, 10),
          cellText(u, r, 3, 8)};
}

// A period's files: the data file holds 3 rows per unit, stored out of unit
// order; U3 has only 2 rows; U5 has rows but is not in the unit list; the unit
// list names U4, which has no rows.
class KernelFixture : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    std::vector<DbfRecord> rows;
    for (int u : {2, 1, 3, 5})
      for (int r = 1; r <= (u == 3 ? 2 : 3); ++r) rows.push_back({dataRow(u, r), false});
    rows[3].values[2] = "     12.50";  // U1 row 1, column 1: leading blanks
    rows[4].values[3] = "";             // U1 row 2, column 2: blank
    writeDbf(dataPath(), dataFields(), rows);
    writeDbf(unitPath(), {{"SA01", 'C', 9}, {"NAME", 'C', 20}, {"STAT", 'C', 1}},
             std::vector<std::vector<std::string>>{
                 {"U3", "third", "1"}, {"U1", "first", "0"}, {"U4", "fourth", "0"}, {"U2", "second", ""}});
    writeDbf(otherPath(), {{"SA01", 'C', 9}, {"NOTE", 'C', 10}},
             std::vector<std::vector<std::string>>{{"U1", "note1"}, {"U2", "note2"}});
  }

  static std::vector<DbfField> dataFields() {
    return {{"SA01", 'C', 9}, {"LN", 'C', 3}, {"A1", 'N', 10, 2}, {"A2", 'N', 10, 2}, {"A3", 'N', 8, 0}};
  }
  std::string dataPath() const { return dir.filePath("SDATA.DBF").toStdString(); }
  std::string unitPath() const { return dir.filePath("SSELE.DBF").toStdString(); }
  std::string otherPath() const { return dir.filePath("OTHER.DBF").toStdString(); }

  void openKernel(INPUTKnl& k) { ASSERT_EQ(k.open(otherPath(), dataPath(), unitPath(), "SA01", 3), 1); }

  // The raw text of field j of the data record of unit u, row r (after the kernel is gone).
  std::string stored(int u, int r, int j) {
    for (const auto& rec : readDbf(dataPath()))
      if (text::trim(rec.values[0]) == "U" + std::to_string(u) && text::trim(rec.values[1]) == std::to_string(r))
        return rec.values[j - 1];
    return "<none>";
  }

  static cellRange range(int firstRow, int firstCol, int lastRow, int lastCol, int unitIndex = 0) {
    cellRange c;
    c.firstRow = firstRow;
    c.firstCol = firstCol;
    c.lastRow = lastRow;
    c.lastCol = lastCol;
    c.unitIndex = unitIndex;
    return c;
  }

  QTemporaryDir dir;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam seamScope{seam};
};

TEST_F(KernelFixture, NavigatesUnitByUnitAndRowByRow) {
  INPUTKnl k;
  openKernel(k);
  EXPECT_EQ(k.unitCount, 4);
  EXPECT_EQ(k.unitCode, "U1");
  EXPECT_EQ(k.unitPos, 1);
  EXPECT_EQ(k.skipUnit(-1), 4);  // before the first unit
  EXPECT_EQ(k.unitPos, 1);

  EXPECT_EQ(k.skipUnit(1), 0);
  EXPECT_EQ(k.unitCode, "U2");
  EXPECT_EQ(k.skipRow(1), 0);
  EXPECT_EQ(k.row, 1);
  EXPECT_EQ(k.skipRow(-1), 0);
  EXPECT_EQ(k.skipRow(-1), 4);  // before the first row: refused, nothing moves
  EXPECT_EQ(k.row, 0);
  EXPECT_EQ(k.skipRow(5), 3);  // beyond the unit: nothing moves
  EXPECT_EQ(k.row, 0);
  EXPECT_EQ(k.skipRow(2), 0);
  EXPECT_EQ(k.skipRow(1), 3);  // one past the unit's last row
  EXPECT_EQ(k.row, 3);
  EXPECT_EQ(k.skipRow(-1), 0);  // back from one past the last row
  EXPECT_EQ(k.row, 2);
  EXPECT_EQ(text::trim(d4fieldJ(k.dataFile, 2)->str()), "3");
  EXPECT_EQ(k.skipRow(1), 3);
  EXPECT_EQ(k.skipRow(0), 0);

  EXPECT_EQ(k.bottom(), 0);
  EXPECT_EQ(k.unitPos, 4);
  EXPECT_EQ(k.unitCode, "U4");
  EXPECT_EQ(k.skipUnit(1), 3);  // past the last unit: nothing moves
  EXPECT_EQ(k.unitPos, 4);
  EXPECT_EQ(k.top(), 0);
  EXPECT_EQ(k.unitCode, "U1");
  EXPECT_EQ(k.skipUnit(2), 0);
  EXPECT_EQ(k.unitCode, "U3");
  EXPECT_EQ(k.unitPos, 3);

  // The other file follows the unit.
  EXPECT_EQ(k.top(), 0);
  EXPECT_EQ(k.skipUnit(1), 0);
  EXPECT_EQ(text::trim(d4field(k.otherFile, "NOTE")->str()), "note2");

  // syncToMaster takes the unit list's current record as the unit.
  d4top(k.unitList);
  d4skip(k.unitList, 2);
  EXPECT_EQ(k.syncToMaster(), 0);
  EXPECT_EQ(k.unitPos, 3);
  EXPECT_EQ(k.unitCode, "U3");
  EXPECT_EQ(k.row, 0);
  EXPECT_EQ(seam.count(SeamEvent::Information), 1);  // only U4 (the bottom) was missing
}

TEST_F(KernelFixture, AUnitWithoutRowsIsReportedAndNothingOfAnotherUnitIsTouched) {
  auto kernel = std::make_unique<INPUTKnl>();
  INPUTKnl& k = *kernel;
  openKernel(k);
  EXPECT_EQ(k.skipUnit(3), 0);
  EXPECT_EQ(k.unitCode, "U4");
  EXPECT_EQ(seam.beeps, 1);
  EXPECT_EQ(seam.lastText(), QStringLiteral("数据列表库中不存在U4单位"));
  EXPECT_FALSE(k.onCurrentUnit());
  EXPECT_EQ(k.skipRow(1), 3);

  cellRange c = range(1, 3, 1, 5);
  c.values = {-1, -1, -1};
  EXPECT_FALSE(k.readBlock(c));
  EXPECT_EQ(c.values, (std::vector<double>{-1, -1, -1}));  // U5 (the next key) was not read
  c.values = {9, 9, 9};
  EXPECT_FALSE(k.writeBlock(c));
  kernel.reset();
  EXPECT_EQ(stored(5, 1, 3), cellText(5, 1, 1, 10));
}

TEST_F(KernelFixture, BlockReadsValuesBlanksAndStopsAtTheUnitsRows) {
  INPUTKnl k;
  openKernel(k);
  cellRange c = range(1, 3, 2, 5);  // rows 1-2, report columns 1-3
  EXPECT_TRUE(k.readBlock(c));
  EXPECT_EQ(c.values, (std::vector<double>{12.5, 112, 113, 121, 0, 123}));
  EXPECT_TRUE(c.noMeaning.empty());  // no layout: no flags

  // A range reaching beyond the unit's rows reads the rows there are; the
  // short unit U3 (2 rows of 3) never reads the next unit's first row.
  k.skipUnit(2);
  cellRange d = range(2, 4, 5, 4);
  d.values.assign(4, -1);
  EXPECT_TRUE(k.readBlock(d));
  EXPECT_EQ(d.values, (std::vector<double>{322, -1, -1, -1}));
}

TEST_F(KernelFixture, BlockWritesWithTheFieldsWidthAndZeroAsBlank) {
  {
    INPUTKnl k;
    openKernel(k);
    cellRange c = range(2, 3, 3, 5);
    c.values = {3.14159, 0, -42.5, 1234567.891, 7, 0};
    EXPECT_TRUE(k.writeBlock(c));
    // U3 has 2 rows: writing rows 2-3 writes row 2 only, and nothing of U5.
    k.skipUnit(2);
    c.values = {1, 1, 1, 1, 1, 1};
    EXPECT_TRUE(k.writeBlock(c));
  }
  EXPECT_EQ(stored(1, 2, 3), "      3.14");
  EXPECT_EQ(stored(1, 2, 4), "          ");
  EXPECT_EQ(stored(1, 2, 5), "     -43");  // A3 has no decimals: -42.5 rounds away from zero
  EXPECT_EQ(stored(1, 3, 3), "1234567.89");
  EXPECT_EQ(stored(1, 3, 4), "      7.00");
  EXPECT_EQ(stored(1, 3, 5), "        ");
  EXPECT_EQ(stored(1, 1, 3), "     12.50");  // row 1 untouched
  EXPECT_EQ(stored(3, 2, 3), "      1.00");
  EXPECT_EQ(stored(5, 1, 3), cellText(5, 1, 1, 10));
  EXPECT_EQ(stored(5, 1, 4), cellText(5, 1, 2, 10));
}

TEST_F(KernelFixture, ATooWideValueIsRefusedAndTheFieldKeepsItsValue) {
  {
    INPUTKnl k;
    openKernel(k);
    cellRange c = range(1, 5, 1, 5);
    c.values = {123456789012.0};
    EXPECT_FALSE(k.writeBlock(c));
  }
  EXPECT_EQ(stored(1, 1, 5), cellText(1, 1, 3, 8));
}

TEST_F(KernelFixture, BoundsOutsideTheDataReadAndWriteNothing) {
  auto kernel = std::make_unique<INPUTKnl>();
  INPUTKnl& k = *kernel;
  openKernel(k);
  k.skipUnit(1);
  const std::vector<cellRange> bad = {
      range(0, 3, 1, 3),     // row 0
      range(1, 2, 1, 3),     // column 0 (the row-number field)
      range(1, 0, 1, 0),     // before every field
      range(1, 5, 1, 6),     // a field that does not exist
      range(2, 3, 1, 3),     // reversed rows
      range(1, 4, 1, 3),     // reversed columns
      range(4, 3, 4, 3),     // first row beyond the unit
      range(1, 3, 1, 3, 5),  // unit 5 of a list of 4
      range(1, 3, 1, 3, -1),
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(testing::Message() << b.firstRow << "," << b.firstCol << "-" << b.lastRow << "," << b.lastCol
                                    << " unit " << b.unitIndex);
    cellRange c = b;
    c.values.assign(c.cellCount(), -1);
    EXPECT_FALSE(k.readBlock(c));
    for (double v : c.values) EXPECT_EQ(v, -1);
    c.values.assign(c.cellCount(), 5);
    EXPECT_FALSE(k.writeBlock(c));
    EXPECT_EQ(k.unitCode, "U2");
  }
  cellRange shortValues = range(1, 3, 1, 5);
  shortValues.values = {1};  // fewer values than cells: nothing is written
  EXPECT_FALSE(k.writeBlock(shortValues));
  kernel.reset();
  for (int r = 1; r <= 3; ++r)
    for (int j = 3; j <= 5; ++j) EXPECT_EQ(stored(2, r, j), dataRow(2, r)[j - 1]) << r << "," << j;
}

TEST_F(KernelFixture, AUnitByNumberLeavesTheKernelWhereItWas) {
  auto kernel = std::make_unique<INPUTKnl>();
  INPUTKnl& k = *kernel;
  openKernel(k);
  k.skipUnit(1);  // on U2, row 1
  k.skipRow(1);
  const long dataRec = d4recNo(k.dataFile);
  const long unitRec = d4recNo(k.unitList);

  cellRange c = range(1, 3, 2, 3, 3);  // unit 3 of the list: U3
  EXPECT_TRUE(k.readBlock(c));
  EXPECT_EQ(c.values, (std::vector<double>{311, 321}));
  cellRange w = range(1, 4, 1, 4, 1);  // unit 1: U1
  w.values = {55};
  EXPECT_TRUE(k.writeBlock(w));

  EXPECT_EQ(k.unitCode, "U2");
  EXPECT_EQ(k.unitPos, 2);
  EXPECT_EQ(k.row, 1);
  EXPECT_EQ(d4recNo(k.dataFile), dataRec);
  EXPECT_EQ(d4recNo(k.unitList), unitRec);
  cellRange mine = range(1, 3, 1, 3);
  EXPECT_TRUE(k.readBlock(mine));
  EXPECT_EQ(mine.values[0], 211);
  kernel.reset();
  EXPECT_EQ(stored(1, 1, 4), "     55.00");
}

TEST_F(KernelFixture, NoMeaningCellsReadZeroAreFlaggedAndWrittenBlank) {
  FixTextTable fixed(9);      // 3 rows x 3 data columns
  fixed.set(1, "无");         // row 1, report column 2
  fixed.set(8, "-");          // row 3, report column 3
  setCurrentNoMeaningCells(&fixed);
  {
    INPUTKnl k;
    openKernel(k);
    cellRange c = range(1, 3, 1, 5);  // H1
    EXPECT_TRUE(k.readBlock(c));
    EXPECT_EQ(c.values, (std::vector<double>{12.5, 0, 113}));
    EXPECT_EQ(c.noMeaning, (std::vector<unsigned char>{0, 1, 0}));
    k.skipUnit(1);
    cellRange all = range(1, 3, 3, 5);
    EXPECT_TRUE(k.readBlock(all));
    EXPECT_EQ(all.values, (std::vector<double>{211, 0, 213, 221, 222, 223, 231, 232, 0}));
    EXPECT_EQ(all.noMeaning, (std::vector<unsigned char>{0, 1, 0, 0, 0, 0, 0, 0, 1}));
    all.values.assign(9, 8);
    EXPECT_TRUE(k.writeBlock(all));
  }
  // A short table (fewer entries than cells) is read within its bounds.
  FixTextTable shortTable(2);
  shortTable.set(1, "x");
  setCurrentNoMeaningCells(&shortTable);
  {
    INPUTKnl k;
    openKernel(k);
    cellRange c = range(3, 3, 3, 5);
    EXPECT_TRUE(k.readBlock(c));
    EXPECT_EQ(c.noMeaning, (std::vector<unsigned char>{0, 0, 0}));
  }
  setCurrentNoMeaningCells(nullptr);
  EXPECT_EQ(stored(2, 1, 4), "          ");
  EXPECT_EQ(stored(2, 3, 5), "        ");
  EXPECT_EQ(stored(2, 1, 3), "      8.00");
  EXPECT_EQ(stored(2, 3, 4), "      8.00");
}

TEST_F(KernelFixture, ValuesInMemoryAreReadWithinBoundsWithoutMovingFiles) {
  INPUTKnl k;
  openKernel(k);
  k.skipUnit(1);
  k.skipRow(2);
  const long dataRec = d4recNo(k.dataFile);
  const long unitRec = d4recNo(k.unitList);
  memoryValues = {1, 2, 3, 4, 5, 6, 7};  // 3 columns per row; row 3 is incomplete
  valuesInMemory = 1;
  cellRange c = range(2, 4, 3, 5);
  c.values.assign(4, -1);
  EXPECT_TRUE(k.readBlock(c));
  EXPECT_EQ(c.values, (std::vector<double>{5, 6, -1, -1}));
  cellRange beyond = range(3, 3, 5, 3);
  beyond.values.assign(3, -1);
  EXPECT_TRUE(k.readBlock(beyond));
  EXPECT_EQ(beyond.values, (std::vector<double>{7, -1, -1}));
  cellRange otherUnit = range(1, 3, 1, 3, 3);  // unit 3 is not in memory: its file rows are read
  EXPECT_TRUE(k.readBlock(otherUnit));
  EXPECT_EQ(otherUnit.values[0], 311);
  valuesInMemory = 0;
  memoryValues.clear();
  EXPECT_EQ(d4recNo(k.dataFile), dataRec);
  EXPECT_EQ(d4recNo(k.unitList), unitRec);
  EXPECT_EQ(k.row, 2);
}

TEST_F(KernelFixture, DestructionRecallsDeletedRecords) {
  {
    INPUTKnl k;
    openKernel(k);
    k.skipRow(1);
    d4delete(k.dataFile);
    k.skipUnit(1);
    d4delete(k.dataFile);
  }
  for (const auto& rec : readDbf(dataPath())) EXPECT_FALSE(rec.deleted) << rec.values[0];
}

TEST_F(KernelFixture, SetStatCountsTheUnitsOfAStatus) {
  INPUTKnl k;
  openKernel(k);
  k.skipUnit(1);
  const long before = d4recNo(k.unitList);
  k.setStat(std::string("0"));  // "0" also takes a blank status
  EXPECT_EQ(k.unitCount, 3);
  EXPECT_EQ(d4recNo(k.unitList), before);
  k.setStat(std::string("1"));
  EXPECT_EQ(k.unitCount, 1);
  EXPECT_EQ(k.top(), 0);
  EXPECT_EQ(k.unitCode, "U3");
  EXPECT_EQ(k.skipUnit(1), 3);
  k.setStat(std::string("2"));
  EXPECT_EQ(k.unitCount, 0);
  EXPECT_EQ(k.top(), 3);
  cellRange c = range(1, 3, 1, 3);
  c.values = {-1};
  EXPECT_FALSE(k.readBlock(c));  // no unit: nothing is read
  EXPECT_EQ(c.values[0], -1);
  k.setStat(std::nullopt);
  EXPECT_EQ(k.unitCount, 4);
}

TEST_F(KernelFixture, AFailedOpenLeavesAKernelThatAnswersEverything) {
  struct Case {
    std::string name;
    std::function<void(KernelFixture&)> prepare;
    const char* says;  // a text of the one message shown, or none
  };
  // The program shows the table engine's errors in its message box; so does
  // this test, whatever ran before it in the process.
  error4install();
  const std::vector<Case> cases = {
      {"missing data file", [](KernelFixture& f) { QFile::remove(QString::fromStdString(f.dataPath())); }, nullptr},
      {"empty data file", [](KernelFixture& f) { writeDbf(f.dataPath(), dataFields(), std::vector<DbfRecord>{}); },
       "填报单位信息不完整!"},
      {"empty unit list",
       [](KernelFixture& f) {
         writeDbf(f.unitPath(), {{"SA01", 'C', 9}, {"STAT", 'C', 1}}, std::vector<DbfRecord>{});
       },
       "填报单位信息不完整!"},
      {"damaged unit list",
       [](KernelFixture& f) {
         QFile file(QString::fromStdString(f.unitPath()));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
         file.write("not a table");
       },
       "Error Number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.prepare(*this);
    seam.events.clear();
    auto* k = new INPUTKnl;
    EXPECT_EQ(k->open(otherPath(), dataPath(), unitPath(), "SA01", 3), 0);
    EXPECT_EQ(seam.count(SeamEvent::Information), c.says ? 1 : 0);
    if (c.says) {
      EXPECT_TRUE(seam.lastText().contains(QString::fromUtf8(c.says))) << seam.lastText().toStdString();
    }
    EXPECT_EQ(k->top(), 3);
    EXPECT_EQ(k->skipUnit(1), 3);
    EXPECT_EQ(k->skipRow(1), 3);
    EXPECT_EQ(k->bottom(), 3);
    EXPECT_EQ(k->goLast(), 3);
    EXPECT_EQ(k->sync(), 3);
    EXPECT_EQ(k->syncToMaster(), 3);
    k->seekOther();
    k->setStat(std::string("0"));
    EXPECT_EQ(k->makeFieldList(), 0);
    cellRange r = range(1, 3, 1, 3);
    EXPECT_FALSE(k->readBlock(r));
    r.values = {1};
    EXPECT_FALSE(k->writeBlock(r));
    delete k;
  }
}

TEST_F(KernelFixture, FieldListTakesDecimalsAndMultipliersByColumnCode) {
  installColumnFormatSource([](bool fromEp) {
    if (fromEp) return std::vector<ColumnFormat>{{"A1", 4, 1000}};
    return std::vector<ColumnFormat>{{"A2", 2, 10}, {"A1", 1, 100}};
  });
  INPUTKnl k;
  openKernel(k);
  EXPECT_EQ(k.makeFieldList(), 3);
  ASSERT_EQ(k.colList.size(), 3u);
  const colInfo* a1 = k.colList.at(0);
  EXPECT_EQ(a1->caption, "A1");
  EXPECT_EQ(a1->fieldNo, 3);
  EXPECT_EQ(a1->type, 'N');
  EXPECT_EQ(a1->len, 10);
  EXPECT_EQ(a1->dec, 2);
  EXPECT_EQ(a1->owner, k.dataFile);
  EXPECT_EQ(a1->showDec, 1);
  EXPECT_EQ(a1->times, 100);
  EXPECT_EQ(k.colList.at(1)->times, 10);
  EXPECT_EQ(k.colList.at(2)->times, 1);  // no column record: no multiplier
  EXPECT_EQ(k.colList.at(2)->len, 8);

  k.useEp = 1;
  k.firstDataField = 4;
  EXPECT_EQ(k.makeFieldList(), 2);  // rebuilt, not appended
  EXPECT_EQ(k.colList.at(0)->fieldName, "A2");
  EXPECT_EQ(k.colList.at(0)->times, 1);
  installColumnFormatSource(nullptr);
}

// The formula engine's state is saved before a block operation and put back after it.
SavedExprState* liveState = nullptr;
int saves = 0;
int restores = 0;

TEST_F(KernelFixture, BlockOperationsKeepTheFormulaEnginesState) {
  static SavedExprState live;
  live.parts[0] = &live;
  liveState = &live;
  installExprStateAccess({[](SavedExprState& into) {
                            ++saves;
                            into = *liveState;
                          },
                          [](const SavedExprState& from) {
                            ++restores;
                            *liveState = from;
                          }});
  INPUTKnl k;
  openKernel(k);
  saves = restores = 0;
  cellRange c = range(1, 3, 1, 3);
  live.parts[1] = &saves;
  EXPECT_TRUE(k.readBlock(c));
  c.values = {1};
  EXPECT_TRUE(k.writeBlock(c));
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(restores, 2);
  EXPECT_EQ(live.parts[0], &live);
  EXPECT_EQ(live.parts[1], &saves);
  installExprStateAccess({});
}

}  // namespace
