/*
 * Exercises record navigation and writing in the engine over small tables built by
 * dbftest::codesTable: return codes and positions at both ends, deletion marks, writing a changed
 * record however the cursor leaves it, reads over large files, whole-file byte scans, appends, the
 * Code4 list of open files and aliases, and the reporting of open and create failures. Each test
 * makes its files in its own TempDir with its own Code4. The navigation cases are table-driven:
 * each step gives a call, the code it must return, and the record number and eof flag it must
 * leave.
 */
#include <gtest/gtest.h>

#include "dbf_test_util.h"

namespace {

using dbftest::TempDir;

// One call and its expected outcome. n is the skip count or the record number, and is ignored for
// top and bottom.
struct NavStep {
  const char* op;  // "top", "bottom", "skip", "go"
  long n;
  int rc;          // expected result (negative: an error code)
  long recNo;      // expected record number afterwards
  bool eof;
};

struct NavCase {
  const char* name;
  int records;
  std::vector<NavStep> steps;
};

// Any op other than top, bottom or skip is taken as go.
int run(Data4* d, const NavStep& s) {
  std::string op = s.op;
  if (op == "top") return d4top(d);
  if (op == "bottom") return d4bottom(d);
  if (op == "skip") return d4skip(d, s.n);
  return d4go(d, s.n);
}

TEST(DbfNavigation, CodesAndPositionsAtBothEnds) {
  // Worked through for three records: from record 2, skip 5 returns r4eof at record 4 (count + 1)
  // with eof set; skip -1 from there lands on the last record, 3; skip -1 from record 1 returns
  // r4bof and stays on 1 without eof; a further skip from eof stays at 4. For an empty file, top
  // and bottom both report r4eof at record 1, since count + 1 is 1.
  const std::vector<NavCase> cases = {
      {"three records",
       3,
       {{"top", 0, 0, 1, false},
        {"skip", 1, 0, 2, false},
        {"skip", 5, r4eof, 4, true},
        {"skip", -1, 0, 3, false},
        {"skip", -2, 0, 1, false},
        {"skip", -1, r4bof, 1, false},
        {"bottom", 0, 0, 3, false},
        {"skip", 1, r4eof, 4, true},
        {"skip", 1, r4eof, 4, true},
        {"skip", -3, 0, 1, false},
        {"skip", 0, 0, 1, false},
        {"go", 2, 0, 2, false},
        {"skip", -5, r4bof, 1, false}}},
      {"d4go outside the file refuses and stays",
       3,
       {{"go", 2, 0, 2, false},
        {"go", 0, dbf::kErrParameter, 2, false},
        {"go", 4, dbf::kErrParameter, 2, false},
        {"go", -7, dbf::kErrParameter, 2, false},
        {"go", 3, 0, 3, false}}},
      {"empty file",
       0,
       {{"top", 0, r4eof, 1, true},
        {"bottom", 0, r4eof, 1, true},
        {"skip", 1, r4eof, 1, true},
        {"go", 1, dbf::kErrParameter, 1, true}}},
  };
  for (const NavCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Code4 code;
    dbftest::quiet(code);
    std::vector<std::pair<std::string, double>> rows;
    // Rows are "R1".."Rn" with values 1..n. The table is closed and reopened so each case starts
    // from a plain open.
    for (int i = 1; i <= c.records; ++i) rows.push_back({"R" + std::to_string(i), i});
    d4close(dbftest::codesTable(code, dir.file("NAV.DBF"), rows));
    Data4* d = d4open(code, dir.file("NAV.DBF").c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_LT(d4recNo(d), 0) << "no current record right after opening";
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const NavStep& s = c.steps[i];
      SCOPED_TRACE(std::string(s.op) + " " + std::to_string(s.n) + " (step " + std::to_string(i) + ")");
      EXPECT_EQ(run(d, s), s.rc);
      EXPECT_EQ(d4recNo(d), s.recNo);
      EXPECT_EQ(d4eof(d) != 0, s.eof);
      // At eof the record buffer reads blank: six spaces in field 1 and zero in field 3. Steps
      // that returned an error code are not checked for the record's contents.
      if (s.eof) {
        EXPECT_EQ(d4fieldJ(d, 1)->str(), "      ") << "the record past the end is blank";
        EXPECT_EQ(d4fieldJ(d, 3)->getDouble(), 0);
      } else if (s.rc >= 0) {
        EXPECT_EQ(text::trim(d4fieldJ(d, 1)->str()), "R" + std::to_string(s.recNo));
      }
    }
    EXPECT_EQ(d4recCount(d), c.records);
    d4close(d);
  }
}

// A deletion mark does not hide the record: a walk still visits A, B and C, and the count stays 3.
// After reopening, d4recall clears the mark, and leaving record 2 and coming back shows that the
// clearing was written.
TEST(DbfNavigation, DeletedRecordsStayVisibleAndCount) {
  TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  Data4* d = dbftest::codesTable(code, dir.file("DEL.DBF"), {{"A", 1}, {"B", 2}, {"C", 3}});
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d4go(d, 2), 0);
  EXPECT_EQ(d4deleted(d), 0);
  EXPECT_EQ(d4delete(d), 0);
  EXPECT_EQ(d4deleted(d), 1);
  EXPECT_EQ(dbftest::walk(d), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(d4recCount(d), 3);
  d4close(d);

  Data4* again = d4open(code, dir.file("DEL.DBF").c_str());
  ASSERT_NE(again, nullptr);
  d4go(again, 2);
  EXPECT_EQ(d4deleted(again), 1) << "the mark was written";
  EXPECT_EQ(d4recall(again), 0);
  d4go(again, 1);
  d4go(again, 2);
  EXPECT_EQ(d4deleted(again), 0);
  d4close(again);
}

// A record changed and then left is written whichever way the pointer leaves it.
TEST(DbfNavigation, ChangedRecordIsWrittenWhenLeft) {
  // Every way of leaving must write record 2's changed fields and its deletion mark. The close
  // case does nothing itself and relies on the d4close that follows.
  struct Leave {
    const char* name;
    std::function<void(Data4*)> leave;
  };
  const std::vector<Leave> ways = {
      {"skip", [](Data4* d) { d4skip(d, 1); }},
      {"skip back", [](Data4* d) { d4skip(d, -1); }},
      {"go", [](Data4* d) { d4go(d, 3); }},
      {"top", [](Data4* d) { d4top(d); }},
      {"bottom", [](Data4* d) { d4bottom(d); }},
      {"flush", [](Data4* d) { d4flush(d); }},
      {"append", [](Data4* d) { d4appendBlank(d); }},
      {"close", [](Data4*) {}},
  };
  for (const Leave& w : ways) {
    SCOPED_TRACE(w.name);
    TempDir dir;
    Code4 code;
    dbftest::quiet(code);
    Data4* d = dbftest::codesTable(code, dir.file("CHG.DBF"), {{"A", 1}, {"B", 2}, {"C", 3}});
    ASSERT_NE(d, nullptr);
    d4go(d, 2);
    d4fieldJ(d, 2)->assign("changed");
    d4fieldJ(d, 3)->assignDouble(-7.5);
    d4delete(d);
    w.leave(d);
    d4close(d);

    // A separate Code4 opens the file again, so the checks read what reached the disk.
    Code4 other;
    Data4* r = d4open(other, dir.file("CHG.DBF").c_str());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(d4go(r, 2), 0);
    EXPECT_EQ(text::trim(d4fieldJ(r, 2)->str()), "changed");
    EXPECT_DOUBLE_EQ(d4fieldJ(r, 3)->getDouble(), -7.5);
    EXPECT_EQ(d4deleted(r), 1);
    d4go(r, 1);
    // codesTable filled field 2 with "NA", so record 1 must still hold it.
    EXPECT_EQ(text::trim(d4fieldJ(r, 2)->str()), "NA") << "the neighbour record is untouched";
    d4close(r);
  }
}

// A file many read-ahead blocks long: scans in both directions, steps back
// and forth between distant records, and a change written in between all
// read the right records (the blocks are clipped at both ends of the file).
TEST(DbfNavigation, ReadsTheRightRecordsWhateverTheReadingPattern) {
  TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  constexpr long kCount = 3000;  // about 80 KB
  std::vector<std::pair<std::string, double>> rows;
  for (long i = 1; i <= kCount; ++i) rows.push_back({std::to_string(i), double(i)});
  ASSERT_NE(dbftest::codesTable(code, dir.file("BIG.DBF"), rows), nullptr);
  // Closes the table codesTable left open, so the file is read fresh through d4open.
  code.closeAll();
  Data4* d = d4open(code, dir.file("BIG.DBF").c_str());
  ASSERT_NE(d, nullptr);
  auto codeIs = [&](long rec) {
    return d4recNo(d) == rec && text::trim(d4fieldJ(d, 1)->str()) == std::to_string(rec);
  };
  long n = 0;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) ASSERT_TRUE(codeIs(++n)) << n;
  EXPECT_EQ(n, kCount);
  // The loop breaks once record 1 has been checked, so no skip back from the first record is
  // attempted.
  for (int rc = d4bottom(d); rc == 0; rc = d4skip(d, -1)) {
    ASSERT_TRUE(codeIs(n)) << n;
    if (--n == 0) break;
  }
  EXPECT_EQ(n, 0);
  // Alternates between record 1500 and records up to 300 away on either side, so each read jumps
  // back and forth across the file.
  for (long i = 1; i <= 300; ++i) {
    ASSERT_EQ(d4go(d, 1500), 0);
    ASSERT_TRUE(codeIs(1500));
    ASSERT_EQ(d4go(d, 1500 + i), 0);
    ASSERT_TRUE(codeIs(1500 + i)) << i;
    ASSERT_EQ(d4go(d, 1500 - i), 0);
    ASSERT_TRUE(codeIs(1500 - i)) << i;
  }
  // The change to record 1801 is still unwritten when the cursor moves off it and back, and it
  // must come back unchanged.
  ASSERT_EQ(d4go(d, 1801), 0);
  d4fieldJ(d, 2)->assign("changed");
  ASSERT_EQ(d4skip(d, -1), 0);
  ASSERT_EQ(d4skip(d, 1), 0);
  EXPECT_EQ(text::trim(d4fieldJ(d, 2)->str()), "changed");
  EXPECT_TRUE(codeIs(1801));
}

// A scan of the records' bytes: every record in order, deleted ones marked,
// the current record's change written first and the current record left as
// it was; records still gathered for a file being built are there too. Files
// scanned one after another, of other record widths, read their own bytes
// (the read-ahead memory a closed file leaves is used again).
TEST(DbfNavigation, EveryRecordIsHandedOverAsItsBytes) {
  TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  // Three CODE widths give three record sizes. The files are scanned one after another under the
  // same Code4.
  for (int width : {6, 40, 3}) {
    SCOPED_TRACE("code width " + std::to_string(width));
    const std::string path = dir.file("SCAN" + std::to_string(width) + ".DBF");
    const FIELD4INFO fields[] = {{"CODE", 'C', width, 0}, {"VALUE", 'N', 10, 2}, {nullptr, 0, 0, 0}};
    Data4* d = d4create(code, path.c_str(), fields);
    ASSERT_NE(d, nullptr);
    d4bulkAppend(d, 1);
    constexpr long kCount = 40000;  // past one piece read at a time
    for (long r = 1; r <= kCount; ++r) {
      d4appendStart(d, 0);
      d4blank(d);
      d4fieldJ(d, 1)->assign(std::to_string(r % 1000));
      d4fieldJ(d, 2)->assignDouble(static_cast<double>(r));
      d4append(d);
    }
    // Record 7 is marked deleted and record 12345 is left with an unwritten change before the
    // scan.
    ASSERT_EQ(d4go(d, 7), 0);
    d4delete(d);
    ASSERT_EQ(d4go(d, 12345), 0);
    d4fieldJ(d, 2)->assignDouble(-5);  // not yet written
    long seen = 0;
    bool inOrder = true;
    std::string deleted, changed;
    // The callback receives each record number and the record's raw bytes: byte 0 is the deletion
    // flag ('*' when deleted), then width bytes of CODE, then the 10-byte VALUE field.
    ASSERT_EQ(d4forEachRecord(d, [&](long rec, const char* bytes) {
                inOrder = inOrder && rec == ++seen &&
                          text::trim(std::string(bytes + 1, static_cast<std::size_t>(width))) == std::to_string(rec % 1000);
                if (bytes[0] == '*') deleted += std::to_string(rec);
                // -5 with two decimals, right-justified in 10 bytes, reads "     -5.00".
                if (rec == 12345) changed.assign(bytes + 1 + width, 10);
              }),
              0);
    EXPECT_EQ(seen, kCount);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(deleted, "7");
    EXPECT_EQ(changed, "     -5.00");
    // After the scan the cursor is still on record 12345, and its buffer still holds -5.
    EXPECT_EQ(d4recNo(d), 12345);
    EXPECT_EQ(d4fieldJ(d, 2)->getDouble(), -5);
    ASSERT_EQ(d4close(d), 0);
    // Read back record by record after the file is closed.
    d = d4open(code, path.c_str());
    ASSERT_NE(d, nullptr);
    long n = 0;
    bool right = true;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
      ++n;
      // Record 12345 must read -5 and every other record its own number, which shows the pending
      // change was written.
      right = right && d4fieldJ(d, 2)->getDouble() == (n == 12345 ? -5.0 : static_cast<double>(n));
    }
    EXPECT_EQ(n, kCount);
    EXPECT_TRUE(right);
    d4close(d);
  }
}

// Starting from an empty table, each appendBlank makes the new record current and raises the count
// by one.
TEST(DbfNavigation, AppendMakesTheNewRecordCurrentAndKeepsTheHeaderCountTrue) {
  TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  Data4* d = dbftest::codesTable(code, dir.file("APP.DBF"), {});
  ASSERT_NE(d, nullptr);
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(d4appendBlank(d), 0);
    EXPECT_EQ(d4recNo(d), i);
    EXPECT_EQ(d4recCount(d), i);
    // The header on disk already holds the new count (a crash loses nothing appended).
    std::string bytes = dbftest::readFile(dir.file("APP.DBF"));
    ASSERT_GE(bytes.size(), 8u);
    // In the dBase header, byte 4 is the low byte of the record count. The file must also end with
    // the 0x1A end-of-file byte after every append.
    EXPECT_EQ(static_cast<unsigned char>(bytes[4]), i);
    EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 0x1A);
  }
  // appendStart keeps the current contents; blank empties them.
  d4go(d, 1);
  d4fieldJ(d, 1)->assign("X");
  d4appendStart(d, 0);
  d4append(d);
  EXPECT_EQ(text::trim(d4fieldJ(d, 1)->str()), "X");
  d4go(d, 1);
  EXPECT_EQ(text::trim(d4fieldJ(d, 1)->str()), "X") << "the changed record was written before the append";
  EXPECT_EQ(d4recCount(d), 4);
  d4close(d);
}

// The alias is the upper-cased base name cut to 10 characters, so "AVERYLONGNAME" becomes
// "AVERYLONGN". code4data finds "tablist" by the upper-cased alias. code4close closes every open
// file.
TEST(DbfNavigation, SettingsObjectTracksFilesAndAliases) {
  TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  Data4* a = dbftest::codesTable(code, dir.file("tablist.dbf"), {{"A", 1}});
  Data4* b = dbftest::codesTable(code, dir.file("AVERYLONGNAME.DBF"), {});
  ASSERT_TRUE(a && b);
  EXPECT_STREQ(d4alias(a), "TABLIST");
  EXPECT_STREQ(d4alias(b), "AVERYLONGN");
  EXPECT_EQ(code4data(&code, "tablist"), a);
  EXPECT_EQ(code4data(&code, "AVERYLONGNAME"), b) << "compared on the first 10 characters";
  EXPECT_EQ(code.openFiles().size(), 2u);
  EXPECT_EQ(code4close(&code), 0);
  EXPECT_TRUE(code.openFiles().empty());

  // Opening finds the file without regard to case and adds the extension.
  Data4* again = d4open(code, dir.file("TABLIST").c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(d4recCount(again), 1);
  EXPECT_EQ(code4initUndo(&code), 0);
  EXPECT_TRUE(code.openFiles().empty());
}

// The reporter only counts calls. With errOpen 0 a failed open sets errorCode but is not reported.
// error4set clears the code, and with errOpen 1 the same failure is reported once.
TEST(DbfNavigation, OpenFailureIsRecordedAndReportedOnlyWhenAsked) {
  TempDir dir;
  int reported = 0;
  dbf::setErrorReporter([&](Code4&, int, const char*, const char*, const char*) { ++reported; });
  {
    Code4 code;
    code.errOpen = 0;
    EXPECT_EQ(d4open(code, dir.file("MISSING.DBF").c_str()), nullptr);
    EXPECT_EQ(code.errorCode, dbf::kErrOpen);
    EXPECT_EQ(reported, 0);
    error4set(&code, 0);
    code.errOpen = 1;
    EXPECT_EQ(d4open(code, dir.file("MISSING.DBF").c_str()), nullptr);
    EXPECT_EQ(reported, 1);
  }
  {
    // With safety on, creating "safe.dbf" refuses because "SAFE.DBF" exists in another case. With
    // safety off the existing file is replaced, and its upper-case name is kept.
    Code4 code;
    code.safety = 1;
    Data4* d = dbftest::codesTable(code, dir.file("SAFE.DBF"), {{"A", 1}});
    ASSERT_NE(d, nullptr);
    d4close(d);
    FIELD4INFO f[] = {{"X", 'C', 1, 0}, {nullptr, 0, 0, 0}};
    EXPECT_EQ(d4create(code, dir.file("safe.dbf").c_str(), f), nullptr) << "safety keeps the file";
    EXPECT_EQ(code.errorCode, dbf::kErrCreate);
    code.safety = 0;
    error4set(&code, 0);
    Data4* replaced = d4create(code, dir.file("safe.dbf").c_str(), f);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(d4recCount(replaced), 0);
    EXPECT_STREQ(d4fileName(replaced), dir.file("SAFE.DBF").c_str()) << "the existing file was replaced";
  }
  // Clears the reporter, whose lambda refers to the local counter.
  dbf::setErrorReporter(nullptr);
}

}  // namespace
