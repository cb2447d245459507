/*
 * Tests loading the variable definitions table and drilling through a code table one segment level
 * at a time. IVARConstruction reads the definitions from a given path, or from the year directory
 * under sysInfo's install path, and an invalid file leaves it with no variables. OPCode keeps its
 * current level and the code it saved on the way down. At each step it asks its grid to rebuild
 * the MYTAG tag with a filter from codeLevelFilter, and TagLog records those requests instead of
 * building them. The last test builds real tags to show which codes each level's filter selects.
 */
#include "data/system/system_info.h"
#include "data/classify/code_level_filter.h"
#include "data/formula/error4.h"
#include "data/formula/expr4_tag_engine.h"
#include "data/classify/ivar_construction.h"
#include "data/classify/op_code.h"
#include "support/dbf_tables.h"
#include "support/scripted_seam.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::DbfField;
using testsupport::readDbf;
using testsupport::writeDbf;

// IA01 is the letter, IA02 the name, IA03 the code length and IA04 the segment digits, in the same
// order as makeIvarItem's arguments.
const std::vector<DbfField> ivarFields = {{"IA01", 'C', 1}, {"IA02", 'C', 30}, {"IA03", 'C', 1}, {"IA04", 'C', 3}};

class IvarFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  // Frees the loaded variables after each test.
  void TearDown() override { vars.release(); }
  std::string path() const { return dir.filePath("IVAR.DBF").toStdString(); }
  QTemporaryDir dir;
  IVARConstruction vars;
};

// The letter "h" is loaded as H and also written back upper-cased to the file, and the name loses
// its surrounding blanks. Length 7 with "223" gives three segments, and zeroText[0] is the zeros
// of the later segments: 2 + 3 gives "00000". A blank segment field gives one segment of the whole
// length, 4.
TEST_F(IvarFile, LoadsVariablesAndWritesUpperCasedLettersBack) {
  writeDbf(path(), ivarFields,
           std::vector<std::vector<std::string>>{{"h", "  行业分类  ", "7", "223"}, {"R", "Region", "4", ""}});
  ASSERT_EQ(vars.openFile(path()), 1);
  ASSERT_EQ(vars.itemCount(), 2);
  EXPECT_EQ(vars.items[0].letter, 'H');
  EXPECT_EQ(vars.items[0].segCount, 3);
  EXPECT_EQ(vars.items[0].zeroText[0], "00000");
  EXPECT_EQ(vars.items[1].segLen[0], 4);
  EXPECT_EQ(vars.itemNames(), (std::vector<std::string>{"行业分类", "Region"}));
  // find returns a pointer into items, or nullptr for a letter that is not loaded.
  EXPECT_EQ(vars.find('R'), &vars.items[1]);
  EXPECT_EQ(vars.find('Q'), nullptr);
  EXPECT_EQ(readDbf(path())[0].values[0], "H");
}

// open() builds the path from sysInfo's install path and year. The test swaps in its own sysInfo
// and restores the saved one at the end. A year with no directory fails and clears the items.
TEST_F(IvarFile, OpenReadsTheYearDirectorysFile) {
  ASSERT_TRUE(QDir(dir.path()).mkpath("2002"));
  writeDbf(dir.filePath("2002/Ivar.dbf").toStdString(), ivarFields,
           std::vector<std::vector<std::string>>{{"A", "a", "2", ""}});
  auto saved = std::move(sysInfo);
  sysInfo = std::make_unique<SysInfo>();
  sysInfo->instPath = dir.path().toStdString();
  sysInfo->year = "2002";
  EXPECT_EQ(vars.open(), 1);
  EXPECT_EQ(vars.itemCount(), 1);
  sysInfo->year = "2003";
  EXPECT_EQ(vars.open(), 0);
  EXPECT_EQ(vars.itemCount(), 0);
  sysInfo = std::move(saved);
}

TEST_F(IvarFile, AnInvalidFileLeavesNoVariables) {
  ASSERT_EQ(vars.openFile(path()), 0);  // missing
  EXPECT_EQ(vars.itemCount(), 0);

  std::vector<std::vector<std::string>> many;
  // k % 26 gives A to Z and then A again. 27 records are refused, and dropping the last leaves 26
  // distinct letters, which load.
  for (int k = 0; k < 27; ++k) many.push_back({std::string(1, static_cast<char>('A' + k % 26)), "v", "2", ""});
  writeDbf(path(), ivarFields, many);
  EXPECT_EQ(vars.openFile(path()), 0);  // more than 26
  many.pop_back();
  writeDbf(path(), ivarFields, many);
  EXPECT_EQ(vars.openFile(path()), 1);
  EXPECT_EQ(vars.itemCount(), 26);

  // A bad second record empties what the first one loaded.
  writeDbf(path(), ivarFields, std::vector<std::vector<std::string>>{{"A", "ok", "4", "22"}, {"B", "bad", " ", ""}});
  // The second record has a blank length, which makeIvarItem refuses, so the whole load fails and
  // the first record's variable goes too.
  EXPECT_EQ(vars.openFile(path()), 0);
  EXPECT_EQ(vars.itemCount(), 0);
  EXPECT_TRUE(vars.itemNames().empty());

  // A file without the fields is refused, and the program's message box
  // (the table engine's errors) says so.
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  // Sends the table engine's errors to the message box, so the missing IA03 and IA04 fields show
  // up as an Information event through the seam.
  error4install();
  writeDbf(path(), {{"IA01", 'C', 1}, {"IA02", 'C', 30}}, std::vector<std::vector<std::string>>{{"A", "x"}});
  EXPECT_EQ(vars.openFile(path()), 0);
  EXPECT_EQ(vars.itemCount(), 0);
  ASSERT_GE(seam.count(testsupport::SeamEvent::Information), 1);
  EXPECT_TRUE(seam.lastText().contains("Error Number")) << seam.lastText().toStdString();
}

// Records the tag each drill step asks the grid to build.
struct TagLog : OPCodeGrid {
  struct Entry {
    std::string name, key, filter;
    bool redraw;
  };
  std::vector<Entry> entries;
  // Keeps every request in call order, so entries.back() is always the latest rebuild.
  void rebuildTag(const std::string& name, const std::string& key, const std::string& filter, bool redraw) override {
    entries.push_back({name, key, filter, redraw});
  }
};

class CodeList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    writeDbf(path(), {{"IB01", 'C', 1}, {"IB02", 'C', 7}},
             std::vector<std::vector<std::string>>{{"H", "1300000"}, {"H", "1302000"}, {"H", "1302001"}});
    data = d4open(settings, path().c_str());
    ASSERT_NE(data, nullptr);
    // H has code length 7 and segments 2, 2, 3, matching the seven-character codes in IB02.
    h = *makeIvarItem("H", "7", "223");
  }
  void TearDown() override { d4close(data); }
  std::string path() const { return dir.filePath("ICODE.DBF").toStdString(); }
  QTemporaryDir dir;
  Code4 settings;
  Data4* data = nullptr;
  ivarItem h;
  TagLog grid;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scope{seam};
};

TEST_F(CodeList, DrillsDownFromTheCurrentRecordAndBackWithTheSavedCode) {
  OPCode op;
  // The level 0 filter keeps H codes whose last two segments are zero. With 1 as the fifth
  // argument the first rebuild asks for a redraw; the next test passes 0 and gets none.
  ASSERT_EQ(op.init(data, &grid, &h, 0, 1, "IB01", "IB02"), 1);
  ASSERT_EQ(grid.entries.size(), 1u);
  EXPECT_EQ(grid.entries[0].name, "MYTAG");
  EXPECT_EQ(grid.entries[0].key, "IB02");
  EXPECT_EQ(grid.entries[0].filter, "IB01=='H' .AND. SUBSTR(IB02,3,5)=='00000'");
  EXPECT_TRUE(grid.entries[0].redraw);

  d4go(data, 1);  // 1300000
  // Saves the current record's code and filters on its first segment "13", a nonzero second
  // segment and a zero third one.
  op.drillDown(1);
  EXPECT_EQ(op.level, 1);
  EXPECT_EQ(op.savedCode, "1300000");
  EXPECT_EQ(grid.entries.back().filter,
            "IB01=='H' .AND. SUBSTR(IB02,1,2)=='13'.AND. SUBSTR(IB02,3,2)>'00' .AND. SUBSTR(IB02,5,3)=='000'");
  d4go(data, 2);  // 1302000
  op.drillDown(2);
  EXPECT_EQ(grid.entries.back().filter, "IB01=='H' .AND. SUBSTR(IB02,1,4)=='1302' .AND. SUBSTR(IB02,5,3)>'000'");
  const std::size_t before = grid.entries.size();
  // h's three segments allow only levels 0 to 2, so level 3 is refused.
  op.drillDown(3);  // no fourth segment: a beep and nothing else
  EXPECT_EQ(seam.beeps, 1);
  EXPECT_EQ(grid.entries.size(), before);
  EXPECT_EQ(op.level, 2);

  d4go(data, 3);  // going up takes the code saved on the way down, not 1302001
  op.drillDown(1);
  EXPECT_EQ(grid.entries.back().filter,
            "IB01=='H' .AND. SUBSTR(IB02,1,2)=='13'.AND. SUBSTR(IB02,3,2)>'00' .AND. SUBSTR(IB02,5,3)=='000'");
}

TEST_F(CodeList, DrillFromAGivenCodeNeitherSavesNorRedraws) {
  OPCode op;
  op.init(data, &grid, &h, 0, 0, "IB01", "IB02");
  EXPECT_FALSE(grid.entries.back().redraw);
  // drillDownFrom takes the code from its argument, so savedCode stays empty.
  op.drillDownFrom(2, "1302000");
  EXPECT_EQ(op.level, 2);
  EXPECT_EQ(op.savedCode, "");
  EXPECT_FALSE(grid.entries.back().redraw);
  EXPECT_EQ(op.filter, "IB01=='H' .AND. SUBSTR(IB02,1,4)=='1302' .AND. SUBSTR(IB02,5,3)>'000'");

  // S has code length 4 with segments 2 and 2, so only levels 0 and 1 exist and drillDown(2)
  // beeps.
  ivarItem two = *makeIvarItem("S", "4", "22");
  OPCode op2;
  op2.init(data, &grid, &two, 0, 1, "IB01", "IB02");
  op2.drillDown(2);
  EXPECT_EQ(seam.beeps, 1);
}

// The filters select the codes of one level under one parent.
TEST(CodeLevelFilterSelection, EachLevelSelectsItsCodes) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("ICODE.DBF").toStdString();
  writeDbf(path, {{"IB01", 'C', 1}, {"IB02", 'C', 7}},
           std::vector<std::vector<std::string>>{{"H", "1300000"},
                                                 {"H", "1302000"},
                                                 {"H", "1302001"},
                                                 {"H", "1302002"},
                                                 {"H", "1303000"},
                                                 {"H", "1400000"},
                                                 {"H", "1401000"},
                                                 {"G", "1300000"}});
  // i4create needs the formula engine to evaluate the tag filters.
  installFormulaEngine();
  auto h = *makeIvarItem("H", "7", "223");
  // Reopens the table each time, builds MYTAG with key IB02 and the given filter, and walks it in
  // key order while d4top or d4skip returns 0. It returns the codes it passed.
  auto select = [&](const std::string& filter) {
    Code4 settings;
    Data4* data = d4open(settings, path.c_str());
    EXPECT_NE(data, nullptr);
    TAG4INFO tags[2] = {{"MYTAG", "IB02", filter.c_str(), 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    EXPECT_NE(i4create(data, nullptr, tags), nullptr);
    d4tagSelect(data, Tag4(*data, "MYTAG"));
    std::vector<std::string> codes;
    for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1)) codes.push_back(d4fieldJ(data, 2)->str());
    d4close(data);
    return codes;
  };
  // Level 0 keeps only H codes ending in 00000, so G's 1300000 is left out. Level 1 under 13
  // excludes 1401000 by its first segment. Level 2 under 1302 keeps codes with a nonzero last
  // segment.
  EXPECT_EQ(select(codeLevelFilter(h, 0, "", "IB01", "IB02")), (std::vector<std::string>{"1300000", "1400000"}));
  EXPECT_EQ(select(codeLevelFilter(h, 1, "1300000", "IB01", "IB02")),
            (std::vector<std::string>{"1302000", "1303000"}));
  EXPECT_EQ(select(codeLevelFilter(h, 2, "1302000", "IB01", "IB02")),
            (std::vector<std::string>{"1302001", "1302002"}));
  dbf::setExpressionEngine(nullptr);
}

}  // namespace
