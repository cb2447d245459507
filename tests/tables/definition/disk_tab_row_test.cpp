// The table definition over the fixture installation's table list, and the
// columns of an analysis table.
#include "tables/definition/disk_tab.h"

#include "data/system/file_names.h"
#include "data/system/process_values.h"
#include "data/system/system_info.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "support/installation.h"
#include "support/scripted_seam.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Encodes to GB bytes, the form the record fields hold, so expectations compare bytes.
std::string gb(const QString& s) { return *text::encode(s); }

// Builds the sample installation in a temporary directory and swaps the global sysInfo and
// dataDir, restoring both in TearDown. TABLIST.DBF is opened with autoOpen and errOpen set to 0.
class TableRow : public ::testing::Test {
 protected:
  void SetUp() override {
    root = tmp.path().toStdString() + "/TUVO";
    ASSERT_TRUE(buildInstallation(root, sampleInstallation(), &inst));
    savedInfo = std::move(sysInfo);
    sysInfo = std::make_unique<SysInfo>();
    sysInfo->instPath = root;
    sysInfo->year = "2002";
    savedDir = dataDir();
    dataDir() = inst.yearDir;
    settings.autoOpen = 0;
    settings.errOpen = 0;
    list = d4open(settings, (inst.yearDir + "TABLIST.DBF").c_str());
    ASSERT_NE(list, nullptr);
  }
  // code4close closes what was opened through settings; AnalysisMode is reset because the analysis
  // test sets it and it is global.
  void TearDown() override {
    code4close(&settings);
    sysInfo = std::move(savedInfo);
    dataDir() = savedDir;
    AnalysisMode = 0;
  }
  QTemporaryDir tmp;
  std::string root;
  Installation inst;
  std::unique_ptr<SysInfo> savedInfo;
  std::string savedDir;
  Code4 settings;
  Data4* list = nullptr;
  ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
};

// readTableRow describes whatever record the list is on, so each d4top or d4skip must come before
// it.
TEST_F(TableRow, FollowsTheCurrentRecord) {
  diskTab t(list);
  EXPECT_EQ(t.root, inst.yearDir);  // the data directory at construction
  d4top(list);
  t.readTableRow();
  EXPECT_EQ(t.code, "D10101");
  EXPECT_EQ(t.name, gb(QStringLiteral("工业生产月报")));
  EXPECT_EQ(t.baseKind, '2');
  EXPECT_EQ(t.dataKind, '1');
  EXPECT_EQ(t.kind5, '1');
  EXPECT_EQ(t.defLevel, 'A');
  EXPECT_EQ(t.colCount, 3);
  EXPECT_EQ(t.rowCount, 2);
  EXPECT_EQ(t.itemCount, 1);

  d4skip(list, 1);
  t.readTableRow();
  EXPECT_EQ(t.code, "C20101");
  EXPECT_EQ(t.baseKind, '1');
  EXPECT_EQ(t.defLevel, 'B');
  EXPECT_EQ(t.itemCount, 0);

  // A code in the list that is no table code names no file.
  d4fieldJ(list, 1)->assign("../../");
  t.readTableRow();
  EXPECT_EQ(t.colCount, 0);
  EXPECT_EQ(seam.count(SeamEvent::Information), 1);

  // Past the end: nothing described.
  d4skip(list, 1);
  t.readTableRow();
  EXPECT_EQ(t.code, "");
  EXPECT_EQ(t.colCount, 0);
}

// A registry row (TABNO, BLNUM) and its COL.DBF in <TABNO>/ beside the
// registry, wherever the registry lies: the year's FX/ or a remote data box.
TEST_F(TableRow, AnalysisTableColumnsFromItsColumnFile) {
 // The same registry and column file are built once in the year's FX directory and once in a
 // remote box, so the reading must not depend on where the registry lies.
 for (const auto& [dir, number] : {std::pair<std::string, std::string>{inst.yearDir + "FX/", "F0001"},
                                  {inst.yearDir + "Remote/BOX1/", "F0002"}}) {
  SCOPED_TRACE(dir);
  Field4info reg;
  reg.add("TABNO", 'C', 8);
  reg.add("BLNUM", 'N', 4);
  settings.safety = 0;
  std::filesystem::create_directories(dir + number);
  Data4* fx = d4create(settings, (dir + "FXREG.DBF").c_str(), reg);
  ASSERT_NE(fx, nullptr);
  d4appendStart(fx);
  d4blank(fx);
  d4fieldJ(fx, 1)->assign(number);
  d4fieldJ(fx, 2)->assignDouble(2);
  d4append(fx);
  Field4info cols;
  cols.add("NAME", 'C', 40);
  cols.add("LEN", 'N', 3);
  cols.add("DEC", 'N', 1);
  cols.add("TIMES", 'N', 6);
  cols.add("UNIT", 'C', 8);
  cols.add("C_UNIT", 'C', 4);
  Data4* col = d4create(settings, (dir + number + "/COL.DBF").c_str(), cols);
  ASSERT_NE(col, nullptr);
  // The first NAME carries spaces that colName drops; C_UNIT 千 before UNIT 元 gives showUnit 千元,
  // while C_UNIT 无 leaves only 人.
  const std::string rows[][6] = {{gb(QStringLiteral(" 产值 ")), "12", "2", "1000", gb(QStringLiteral("元")),
                                  gb(QStringLiteral("千"))},
                                 {gb(QStringLiteral("人数")), "8", "0", "1", gb(QStringLiteral("人")),
                                  gb(QStringLiteral("无"))}};
  for (const auto& r : rows) {
    d4appendStart(col);
    d4blank(col);
    d4fieldJ(col, 1)->assign(r[0]);
    for (int j = 2; j <= 4; ++j) d4fieldJ(col, j)->assignDouble(std::stod(r[j - 1]));
    d4fieldJ(col, 5)->assign(r[4]);
    d4fieldJ(col, 6)->assign(r[5]);
    d4append(col);
  }
  d4close(col);

  // In analysis mode, rowCount comes from ViewRowCount (5), colCount from BLNUM (2), and column
  // codes A1, A2 from the row order.
  AnalysisMode = 1;
  ViewRowCount = 5;
  diskTab t(fx);
  d4top(fx);
  t.readTableRow();
  EXPECT_EQ(t.code, number);
  EXPECT_EQ(t.baseKind, '2');
  EXPECT_EQ(t.colCount, 2);
  EXPECT_EQ(t.rowCount, 5);
  ASSERT_EQ(t.readColumns(), 1);
  ASSERT_EQ(t.repColumns.size(), 2u);
  EXPECT_EQ(t.repColumns[0].colCode, "A1");
  EXPECT_EQ(t.repColumns[0].colName, gb(QStringLiteral("产值")));
  EXPECT_EQ(t.repColumns[0].showUnit, gb(QStringLiteral("千元")));
  EXPECT_EQ(t.repColumns[0].colWidth, 12);
  EXPECT_EQ(t.repColumns[0].showDec, 2);
  EXPECT_EQ(t.repColumns[0].times, 1000u);
  EXPECT_EQ(t.repColumns[1].colCode, "A2");
  EXPECT_EQ(t.repColumns[1].showUnit, gb(QStringLiteral("人")));
 // Reset at the end of each pass, and the registry closed, so the second directory starts from the
 // same state.
 AnalysisMode = 0;
 d4close(fx);
 }
}

}  // namespace
