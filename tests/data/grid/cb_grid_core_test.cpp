#include "data/grid/cb_grid_core.h"

#include "tests/platform/dbf/dbf_test_util.h"
#include "tests/support/fault_runs.h"
#include "tests/support/scripted_seam.h"

#include <gtest/gtest.h>

namespace {

using dbftest::codesTable;
using dbftest::TempDir;
using dbftest::rowsUpTo;
using dbftest::walk;

// A grid core that records the hooks it was asked for.
struct Core : CBGridCore {
  int repaints = 0;
  void repaintAll() override { ++repaints; }
};

struct GridFile : ::testing::Test {
  TempDir dir;
  Code4 code;
  Data4* data = nullptr;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  void SetUp() override { dbftest::quiet(code); }
  Data4* make(int n, const std::string& name = "codes.dbf") {
    data = codesTable(code, dir.file(name), rowsUpTo(n));
    return data;
  }
  std::vector<std::string> shownCodes(CBGridCore& g) {
    std::vector<std::string> out;
    g.forgetRows();
    for (int r = 1; r <= std::min(g.visibleRows, g.recordCount); ++r)
      out.push_back(g.cellText(g.rowWindow().indexOfRow(r), 1).value_or("?"));
    return out;
  }
};

TEST_F(GridFile, BindsColumnsAndShowsTheWindowRows) {
  Core g;
  g.visibleRows = 3;
  g.bindFile(make(10));
  ASSERT_EQ(g.columnCount(), 3);
  EXPECT_EQ(g.column(1)->fieldName, "CODE");
  EXPECT_EQ(g.column(3)->type, 'N');
  EXPECT_EQ(g.column(3)->len, 10);
  EXPECT_EQ(g.column(3)->dec, 2);
  EXPECT_EQ(g.recordCount, 10);
  EXPECT_EQ(shownCodes(g), (std::vector<std::string>{"001", "002", "003"}));
  EXPECT_EQ(*g.cellText(0, 3), "1.00");

  g.MoveBy(5);
  EXPECT_EQ(d4recNo(data), 6);  // the file follows the current record
  EXPECT_EQ(shownCodes(g), (std::vector<std::string>{"004", "005", "006"}));
  g.Last();
  EXPECT_EQ(g.recordPos, 10);
  EXPECT_EQ(d4recNo(data), 10);
  EXPECT_EQ(shownCodes(g), (std::vector<std::string>{"008", "009", "010"}));
  g.First();
  EXPECT_EQ(d4recNo(data), 1);
  EXPECT_EQ(g.windowRow, 0);

  // Drawing a row leaves the file on the current record.
  g.MoveBy(1);
  g.forgetRows();
  EXPECT_EQ(*g.cellText(2, 1), "003");
  EXPECT_EQ(d4recNo(data), 2);
}

TEST_F(GridFile, CodeTablesAndLookupFiles) {
  Core g;
  g.bindFile(make(3));
  // A code table matches only the full blank-padded field text.
  m_Code table[] = {{"002   ", "two"}, {"001", "one"}, {nullptr, nullptr}};
  g.setEnum("CODE", table);
  EXPECT_EQ(*g.cellText(1, 1), "two");
  EXPECT_EQ(*g.cellText(0, 1), "");

  // A code list keyed on IB01+IB02: the field name's first letter filled
  // with blanks to IB01's width (three in the register programs' lists, one
  // in others), then the code.
  for (const int letterWidth : {3, 1}) {
    SCOPED_TRACE(letterWidth);
    FIELD4INFO f[] = {{"IB01", 'C', letterWidth, 0}, {"IB02", 'C', 6, 0}, {"IB03", 'C', 8, 0},
                      {nullptr, 0, 0, 0}};
    const std::string name = "look" + std::to_string(letterWidth) + ".dbf";
    Data4* lookup = d4create(code, dir.file(name).c_str(), f);
    ASSERT_NE(lookup, nullptr);
    d4appendStart(lookup, 0);
    d4blank(lookup);
    d4fieldJ(lookup, 1)->assign("N");
    d4fieldJ(lookup, 2)->assign("N001");
    d4fieldJ(lookup, 3)->assign("first");
    d4append(lookup);
    TAG4INFO tags[] = {{"K", "IB01+IB02", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    ASSERT_NE(i4create(lookup, nullptr, tags), nullptr);
    g.setEnumData("NAME", lookup);
    g.forgetRows();
    EXPECT_EQ(g.column(2)->lookupField, 2);
    EXPECT_EQ(*g.cellText(0, 2), "first");
    EXPECT_EQ(*g.cellText(1, 2), "");  // a code the lookup file lacks: empty
  }
}

TEST_F(GridFile, AnIndexTagGivesTheOrderAndTheCount) {
  Core g;
  g.visibleRows = 5;
  g.bindFile(make(6));
  d4top(data);
  d4skip(data, 2);
  d4fieldJ(data, 2)->assign("zzz");
  d4flush(data);
  g.makeCDX({{"BYNAME", "NAME", "CODE<>'002'", 0, 0}, {"DESC", "CODE", "", 0, 1}});
  g.selectTag(0);
  EXPECT_EQ(g.recordCount, 5);  // the records passing the tag
  EXPECT_EQ(shownCodes(g), (std::vector<std::string>{"001", "004", "005", "006", "003"}));
  // A deleted record stays shown and counted; counting leaves the file where it was.
  g.MoveBy(2);
  d4delete(data);
  const long at = d4recNo(data);
  EXPECT_EQ(g.recCount(), 5);
  EXPECT_EQ(d4recNo(data), at);
  EXPECT_EQ(g.recordPos, 3);
  g.selectTag(1);
  EXPECT_EQ(g.recordCount, 6);
  EXPECT_EQ(shownCodes(g)[0], "006");
  g.indexClose();
  EXPECT_EQ(g.cdxIndex, nullptr);
  EXPECT_EQ(shownCodes(g)[0], "001");
  g.indexOpen();  // the production index again, first tag selected
  ASSERT_NE(g.cdxIndex, nullptr);
  EXPECT_EQ(g.recordCount, 5);
}

TEST_F(GridFile, SavesTypedTextsIntoTheCurrentRecord) {
  Core g;
  g.bindFile(make(3));
  g.MoveBy(1);
  EXPECT_EQ(g.saveText("a b", 2), 1);
  EXPECT_EQ(g.saveText("12 3.45", 3), 1);  // plain mode: the text as typed, blanks removed
  // A third decimal is refused, not rounded away: the operator is told.
  EXPECT_EQ(g.saveText("1.234", 3), -1);
  EXPECT_EQ(seam.beeps, 1);
  EXPECT_TRUE(seam.lastText().contains(QString::fromUtf8("最多2位小数"))) << seam.lastText().toStdString();
  d4flush(data);
  EXPECT_EQ(walk(data, 2)[1], "ab");
  EXPECT_EQ(walk(data, 3)[1], "123.45");
  d4go(data, 2);
  EXPECT_EQ(g.editTextFor(2), "ab");
}

TEST_F(GridFile, AppendDeleteAndZapKeepValidPositions) {
  Core g;
  g.visibleRows = 4;
  g.bindFile(make(3));
  g.Append();
  EXPECT_EQ(g.recordCount, 4);
  EXPECT_EQ(g.recordPos, 4);
  EXPECT_EQ(g.windowRow, 3);

  // Delete removes the current record and every marked one.
  g.First();
  g.doIns();  // marks 001, moves to 002
  EXPECT_EQ(g.recordPos, 2);
  g.MoveBy(1);
  g.Delete();
  EXPECT_EQ(walk(data), (std::vector<std::string>{"002", ""}));
  EXPECT_EQ(g.recordCount, 2);
  EXPECT_GE(g.windowRow, 0);
  EXPECT_LE(g.windowRow, g.recordPos - 1);

  g.MoveBy(-5);
  g.Delete();
  g.Delete();
  EXPECT_EQ(d4recCount(data), 0);
  EXPECT_EQ(g.recordCount, 0);
  EXPECT_EQ(g.recordPos, 1);
  EXPECT_EQ(g.windowRow, 0);
  g.Delete();  // nothing left: nothing happens
  g.zap();

  g.bindFile(data);
  g.Append();
  g.Append();
  g.zap();
  EXPECT_EQ(d4recCount(data), 0);
  EXPECT_EQ(g.recordPos, 1);
  EXPECT_EQ(g.windowRow, 0);
}

TEST_F(GridFile, InsertPutsABlankRecordBeforeTheCurrentOneAndLosesNothing) {
  Core g;
  g.bindFile(make(5));
  g.MoveBy(2);  // on 003
  d4go(data, 5);
  d4delete(data);  // a mark after the current record moves with its record
  d4go(data, 3);
  EXPECT_EQ(g.insertRec(), 1);
  EXPECT_EQ(d4recNo(data), 3);
  EXPECT_EQ(g.recordPos, 3);
  EXPECT_EQ(g.recordCount, 6);
  EXPECT_EQ(walk(data), (std::vector<std::string>{"001", "002", "", "003", "004", "005"}));
  d4go(data, 6);
  EXPECT_TRUE(d4deleted(data));
  d4go(data, 4);
  EXPECT_FALSE(d4deleted(data));
  EXPECT_EQ(walk(data, 3)[3], "3.00");

  g.top();
  EXPECT_EQ(g.insertRec(), 1);
  EXPECT_EQ(walk(data)[0], "");
  EXPECT_EQ(d4recCount(data), 7);
  // No scratch file is left anywhere near the data.
  for (const auto& e : dir.entries()) EXPECT_TRUE(e == "codes.dbf") << e;

  Core empty;
  empty.bindFile(make(0, "empty.dbf"));
  EXPECT_EQ(empty.insertRec(), 0);
  EXPECT_EQ(d4recCount(data), 0);
}

// A copy over an existing file, failed at each of its file operations and
// ended at each: the old file or the whole copy, never part of one.
TEST_F(GridFile, EveryFailureAndEveryCrashOfACopyLeavesTheOldFileOrTheWholeCopy) {
  Core g;
  g.bindFile(make(30));
  ASSERT_EQ(g.copyFile(dir.file("out.dbf"), 1), 1);
  d4go(data, 2);
  d4delete(data);
  d4go(data, 1);
  testsupport::FaultRun run;
  run.name = "grid copy to a file";
  run.root = dir.path();
  run.seam = &seam;
  run.operation = [&] { return g.copyFile(dir.file("out.dbf"), 0) == 1; };
  testsupport::expectWhole(testsupport::runFaultSweeps(run));
}

TEST_F(GridFile, CopiesAndAppendsBetweenFiles) {
  Core g;
  g.bindFile(make(4));
  d4go(data, 2);
  d4delete(data);
  d4go(data, 4);
  d4delete(data);
  d4go(data, 1);

  EXPECT_EQ(g.copyFile(dir.file("marked.dbf"), 0), 1);
  EXPECT_EQ(g.copyFile(dir.file("all"), 1), 1);
  Code4 other;
  dbftest::quiet(other);
  Data4* marked = d4open(other, dir.file("marked.dbf").c_str());
  Data4* all = d4open(other, dir.file("all.dbf").c_str());
  ASSERT_TRUE(marked && all);
  EXPECT_EQ(walk(marked), (std::vector<std::string>{"002", "004"}));
  EXPECT_EQ(walk(all).size(), 4u);
  d4close(marked);
  d4close(all);

  // Onto its own file: refused with a message, the file untouched.
  EXPECT_EQ(g.copyFile(dir.file("CODES.DBF"), 1), 0);
  EXPECT_EQ(g.appendFrom(dir.file("codes")), 0);
  EXPECT_EQ(seam.count(testsupport::SeamEvent::Information), 2);
  EXPECT_EQ(d4recCount(data), 4);

  EXPECT_EQ(g.appendFrom(dir.file("marked.dbf")), 1);
  EXPECT_EQ(walk(data), (std::vector<std::string>{"001", "002", "003", "004", "002", "004"}));
  EXPECT_EQ(g.recordCount, 6);
  EXPECT_EQ(g.appendFrom(dir.file("missing.dbf")), 0);

  // Empty file: no copy is made; no marked records: an empty copy.
  Core e;
  e.bindFile(make(0, "empty.dbf"));
  EXPECT_EQ(e.copyFile(dir.file("none.dbf"), 1), 0);
  EXPECT_FALSE(dbftest::readFile(dir.file("none.dbf")).size());
  g.clearBlock();
  EXPECT_EQ(g.copyFile(dir.file("nomarks.dbf"), 0), 1);
  Data4* nomarks = d4open(other, dir.file("nomarks.dbf").c_str());
  ASSERT_NE(nomarks, nullptr);
  EXPECT_EQ(d4recCount(nomarks), 0);
}

TEST_F(GridFile, FileToFileAppends) {
  make(3);
  Code4 other;
  dbftest::quiet(other);
  Data4* target = codesTable(other, dir.file("t.dbf"), {{"002", 9}});
  d4go(data, 1);
  d4delete(data);
  d4go(data, 2);
  d4delete(data);
  CBGridCore::appendDeleted(data, target);  // 002 is there already
  EXPECT_EQ(walk(target), (std::vector<std::string>{"002", "001"}));
  CBGridCore::appendAll(data, target);
  EXPECT_EQ(walk(target), (std::vector<std::string>{"002", "001", "003"}));
  EXPECT_EQ(CBGridCore::appendFrom(data, target, 1, 3, 0), 3);  // position 2 only; it is marked
  EXPECT_EQ(walk(target).size(), 3u);
  d4go(data, 3);
  d4fieldJ(data, 3)->assignDouble(77);
  d4flush(data);
  CBGridCore::appendNow(data, target, 1);  // 003 exists: overwritten
  EXPECT_EQ(walk(target, 3).back(), "77.00");
  EXPECT_EQ(walk(target).size(), 3u);
}

TEST_F(GridFile, FindMatchesTheWholePaddedText) {
  Core g;
  g.bindFile(make(3));
  g.MoveBy(1);
  EXPECT_EQ(g.find(1, "003"), 0);
  EXPECT_EQ(g.find(1, "003   "), 1);
  EXPECT_EQ(d4recNo(data), 2);  // back where it was
}

TEST_F(GridFile, SearchModes) {
  Core g;
  g.visibleRows = 3;
  g.bindFile(make(8));
  d4go(data, 5);
  d4fieldJ(data, 2)->assign(dbftest::gb("北京市"));
  d4go(data, 7);
  // "京" placed so that its bytes also occur across the boundary of two other characters.
  d4fieldJ(data, 2)->assign(dbftest::gb("天津"));
  d4flush(data);
  d4go(data, 1);

  g.searchMode = 2;
  g.searchText = "  " + dbftest::gb("京") + " ";
  ASSERT_TRUE(g.search());
  EXPECT_EQ(g.searchText, dbftest::gb("京"));
  EXPECT_EQ(g.recordPos, 5);
  EXPECT_EQ(d4recNo(data), 5);
  EXPECT_FALSE(g.search());  // F4: the next match; none after record 5
  EXPECT_EQ(d4recNo(data), 5);
  EXPECT_EQ(seam.lastText(), QString::fromUtf8("未找到满足条件的记录!"));
  EXPECT_EQ(seam.beeps, 1);

  // Mode 1 from the last record finds nothing, even when that record matches.
  g.searchMode = 1;
  g.searchText = "008";
  g.Last();
  EXPECT_FALSE(g.search());
  // From the first record itself when asked (the locate dialog's first search).
  g.searchText = "001";
  g.top();
  EXPECT_FALSE(g.search());
  EXPECT_TRUE(g.search(true));
  EXPECT_EQ(g.recordPos, 1);

  g.searchMode = 3;
  for (const char* bad : {"0", "-2", "9", "x"}) {
    g.searchText = bad;
    EXPECT_FALSE(g.search()) << bad;
  }
  g.searchText = "6";
  ASSERT_TRUE(g.search());
  EXPECT_EQ(d4recNo(data), 6);
  EXPECT_EQ(g.recordPos, 6);
  EXPECT_LE(g.windowRow, 2);
}

TEST_F(GridFile, MarksAreClearedAndTheRecordKeptOnClose) {
  make(4);
  {
    Core g;
    g.bindFile(data);
    g.doIns();
    g.doIns();
    EXPECT_EQ(g.recordPos, 3);
    g.Last();
    g.doIns();  // the last record: marked, no move
    EXPECT_EQ(g.recordPos, 4);
    d4go(data, 1);
    EXPECT_TRUE(d4deleted(data));
    d4go(data, 4);
    EXPECT_TRUE(d4deleted(data));
    d4go(data, 3);
  }
  EXPECT_EQ(d4recNo(data), 3);
  for (int r = 1; r <= 4; ++r) {
    d4go(data, r);
    EXPECT_FALSE(d4deleted(data)) << r;
  }
  {
    Core g;
    g.recallOnClose = 0;
    g.bindFile(data);
    g.doIns();
    g.DoCtrY();  // removes the current (002) and every marked record (001)
  }
  EXPECT_EQ(walk(data), (std::vector<std::string>{"003", "004"}));
}

}  // namespace
