// A file being built (d4bulkAppend) gathers its appended records in memory:
// the file written must be the same, byte for byte, as record by record, and
// the records must be there for every read through the handle before that.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbf_test_util.h"

namespace {

using dbftest::TempDir;

const FIELD4INFO kFields[] = {{"CODE", 'C', 9, 0}, {"NAME", 'C', 60, 0}, {"VALUE", 'N', 14, 2}, {nullptr, 0, 0, 0}};

// Enough records of ~84 bytes to pass the 1 MiB the memory holds more than once.
constexpr long kRecords = 30000;

void appendOne(Data4* d, long r) {
  d4appendStart(d, 0);
  d4blank(d);
  d4fieldJ(d, 1)->assign("U" + std::to_string(r % 977));
  d4fieldJ(d, 2)->assign(dbftest::gb("名称") + std::to_string(r));
  d4fieldJ(d, 3)->assignDouble(r * 0.37 - 1000);
  d4append(d);
}

// Appends every record, doing `between` after record `at` when given.
std::string build(const std::string& path, bool bulk, long at = 0, void (*between)(Data4*) = nullptr) {
  Code4 c;
  dbftest::quiet(c);
  Data4* d = d4create(c, path.c_str(), kFields);
  if (bulk) d4bulkAppend(d, 1);
  for (long r = 1; r <= kRecords; ++r) {
    appendOne(d, r);
    if (r == at && between) between(d);
  }
  EXPECT_EQ(d4close(d), 0);
  EXPECT_GE(c.errorCode, 0);
  return dbftest::readFile(path);
}

TEST(DbfBulkAppend, WritesTheSameBytesAsRecordByRecord) {
  TempDir dir;
  const std::string plain = build(dir.file("PLAIN.DBF"), false);
  ASSERT_GT(plain.size(), std::size_t(kRecords) * (1 + 9 + 60 + 14));
  struct Case {
    const char* why;
    long at;
    void (*between)(Data4*);
  };
  const Case cases[] = {
      {"appends only", 0, nullptr},
      {"an earlier record read while records wait",
       12345,
       [](Data4* d) {
         ASSERT_EQ(d4go(d, 12345), 0);
         EXPECT_EQ(text::trim(d4fieldJ(d, 1)->str()), "U" + std::to_string(12345 % 977));
         ASSERT_EQ(d4go(d, 7), 0);
         EXPECT_EQ(d4recCount(d), 12345);
       }},
      {"an earlier record changed while records wait",
       20000,
       [](Data4* d) {
         ASSERT_EQ(d4go(d, 19999), 0);
         d4fieldJ(d, 3)->assignDouble(5);
         ASSERT_EQ(d4flush(d), 0);
         d4fieldJ(d, 3)->assignDouble(19999 * 0.37 - 1000);
         ASSERT_EQ(d4flush(d), 0);
       }},
      {"a tag built over the waiting records", 777,
       [](Data4* d) {
         const TAG4INFO tags[] = {{"BYCODE", "CODE", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
         Index4* index = i4create(d, nullptr, tags);
         ASSERT_NE(index, nullptr);
         d4tagSelect(d, Tag4(*d, "BYCODE"));
         ASSERT_EQ(d4seek(d, "U777"), 0);
         EXPECT_EQ(d4recNo(d), 777);
         d4tagSelect(d, static_cast<Tag4*>(nullptr));
         i4close(index);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    const std::string path = dir.file("BULK.DBF");
    EXPECT_TRUE(build(path, true, k.at, k.between) == plain);
    ::unlink(path.c_str());
  }
}

// Records of every length around the sizes copied in fixed pieces (16, 32
// and 64 bytes): blanked and filled records come out whole, with no byte of
// a neighbour.
TEST(DbfBulkAppend, RecordsOfEveryShortLengthAreCopiedWhole) {
  TempDir dir;
  for (int width : {2, 8, 15, 16, 17, 24, 31, 32, 33, 48, 63, 64, 65, 66, 100}) {
    SCOPED_TRACE("record of " + std::to_string(width) + " bytes");
    const std::string name = "W" + std::to_string(width);
    auto built = [&](bool bulk) {
      const std::string path = dir.file(name + (bulk ? "B.DBF" : "P.DBF"));
      // A text field filling the record behind its deletion mark.
      const FIELD4INFO fields[] = {{"T", 'C', width - 1, 0}, {nullptr, 0, 0, 0}};
      Code4 c;
      dbftest::quiet(c);
      Data4* d = d4create(c, path.c_str(), fields);
      if (bulk) d4bulkAppend(d, 1);
      for (int r = 0; r < 300; ++r) {
        d4appendStart(d, 0);
        d4blank(d);
        if (r % 3 != 0) d4fieldJ(d, 1)->assign(std::string(static_cast<std::size_t>(width - 1), static_cast<char>('a' + r % 26)));
        if (r % 5 == 0) d4fieldJ(d, 1)->assign(std::to_string(r).substr(0, static_cast<std::size_t>(width - 1)));
        d4append(d);
      }
      EXPECT_EQ(d4close(d), 0);
      return dbftest::readFile(path);
    };
    const std::string plain = built(false);
    EXPECT_TRUE(built(true) == plain);
    // Record 2 (r = 1) is its letter throughout, record 1 (r = 0) "0" then blanks.
    const std::size_t first = plain.size() - 1 - 300 * static_cast<std::size_t>(width);
    EXPECT_EQ(plain.substr(first, static_cast<std::size_t>(width)), " 0" + std::string(static_cast<std::size_t>(width - 2), ' '));
    EXPECT_EQ(plain.substr(first + static_cast<std::size_t>(width), static_cast<std::size_t>(width)),
              " " + std::string(static_cast<std::size_t>(width - 1), 'b'));
  }
}

// Whole records handed over in one call (d4appendRecord) make the same file
// as d4appendStart, d4assignRecord and d4append, leave the same current
// record, and keep a change made to an earlier record before them.
TEST(DbfBulkAppend, WholeRecordsHandedOverMakeTheSameFileAsTheThreeCalls) {
  TempDir dir;
  struct Case {
    const char* why;
    int width;
    bool bulk;
    bool tagged;
    bool memo;
  };
  const Case cases[] = {
      {"short records, gathered", 22, true, false, false},
      {"records of 33 to 64 bytes, gathered", 48, true, false, false},
      {"long records, gathered past one block", 100, true, false, false},
      {"record by record", 22, false, false, false},
      {"a tag kept as records come", 30, true, true, false},
      {"a memo field", 30, true, false, true},
  };
  constexpr int kCount = 12000;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    auto built = [&](bool oneCall) {
      const std::string path = dir.file(oneCall ? "ONE.DBF" : "THREE.DBF");
      std::vector<FIELD4INFO> fields = {{"T", 'C', k.width - 1 - (k.memo ? 10 : 0), 0}};
      if (k.memo) fields.push_back({"M", 'M', 10, 0});
      fields.push_back({nullptr, 0, 0, 0});
      const TAG4INFO tags[] = {{"BYT", "T", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
      Code4 c;
      dbftest::quiet(c);
      Data4* d = d4create(c, path.c_str(), fields.data(), k.tagged ? tags : nullptr);
      EXPECT_NE(d, nullptr);
      if (!d) return std::string();
      EXPECT_EQ(d4recWidth(d), k.width);
      if (k.bulk) d4bulkAppend(d, 1);
      // The bytes of a blank record, filled behind the deletion mark.
      d4appendStart(d, 0);
      d4blank(d);
      std::string blank(d4record(static_cast<const Data4*>(d)), static_cast<std::size_t>(k.width));
      std::string bytes = blank;
      for (int r = 1; r <= kCount; ++r) {
        const std::string text = std::to_string((r * 7919) % kCount) + std::string(static_cast<std::size_t>(r % 5), 'x');
        bytes = blank;
        bytes.replace(1, text.size(), text);
        bytes[0] = r % 7 == 0 ? '*' : ' ';
        if (oneCall) {
          EXPECT_EQ(d4appendRecord(d, bytes.data()), 0);
        } else {
          d4appendStart(d, 0);
          d4assignRecord(d, bytes.data());
          d4append(d);
        }
        // The record just appended, and an earlier one, changed: each
        // written before the next record.
        if (r == 500) d4fieldJ(d, 1)->assign("changed500");
        if (r == 900) {
          EXPECT_EQ(d4go(d, 3), 0);
          d4fieldJ(d, 1)->assign("changed3");
        }
      }
      EXPECT_EQ(d4recNo(d), kCount);
      EXPECT_EQ(std::string(d4record(static_cast<const Data4*>(d)), static_cast<std::size_t>(k.width)), bytes);
      if (k.tagged) {
        d4tagSelect(d, Tag4(*d, "BYT"));
        EXPECT_EQ(d4seek(d, "changed500"), 0);
        EXPECT_EQ(d4recNo(d), 500);
        EXPECT_EQ(d4seek(d, "changed3"), 0);
        EXPECT_EQ(d4recNo(d), 3);
      }
      EXPECT_EQ(d4close(d), 0);
      EXPECT_GE(c.errorCode, 0);
      return dbftest::readFile(path);
    };
    const std::string three = built(false);
    ASSERT_GT(three.size(), std::size_t(kCount) * static_cast<std::size_t>(k.width));
    EXPECT_NE(three.find(" changed500"), std::string::npos);
    EXPECT_NE(three.find(" changed3"), std::string::npos);
    EXPECT_TRUE(built(true) == three);
  }
}

// The current record handed over as the bytes to append: a copy of it.
TEST(DbfBulkAppend, TheCurrentRecordHandedOverIsAppendedAgain) {
  TempDir dir;
  for (bool bulk : {true, false}) {
    SCOPED_TRACE(bulk ? "gathered" : "record by record");
    const std::string path = dir.file(bulk ? "AGAINB.DBF" : "AGAINP.DBF");
    Code4 c;
    dbftest::quiet(c);
    Data4* d = d4create(c, path.c_str(), kFields);
    ASSERT_NE(d, nullptr);
    if (bulk) d4bulkAppend(d, 1);
    for (long r = 1; r <= 3; ++r) appendOne(d, r);
    for (int again = 0; again < 3; ++again) ASSERT_EQ(d4appendRecord(d, d4record(static_cast<const Data4*>(d))), 0);
    ASSERT_EQ(d4go(d, 2), 0);
    ASSERT_EQ(d4appendRecord(d, d4record(static_cast<const Data4*>(d))), 0);
    EXPECT_EQ(d4recCount(d), 7);
    const char* expected[] = {"U1", "U2", "U3", "U3", "U3", "U3", "U2"};
    for (long r = 1; r <= 7; ++r) {
      ASSERT_EQ(d4go(d, r), 0);
      EXPECT_EQ(text::trim(d4fieldJ(d, 1)->str()), expected[r - 1]) << "record " << r;
    }
    EXPECT_EQ(d4close(d), 0);
  }
}

TEST(DbfBulkAppend, WholeRecordsAreRefusedWhereTheThreeCallsAre) {
  TempDir dir;
  const std::string path = dir.file("SHUT.DBF");
  {
    Code4 c;
    dbftest::quiet(c);
    Data4* d = d4create(c, path.c_str(), kFields);
    appendOne(d, 1);
    d4close(d);
  }
  const std::string before = dbftest::readFile(path);
  Code4 c;
  dbftest::quiet(c);
  c.readOnly = 1;
  Data4* d = d4open(c, path.c_str());
  ASSERT_NE(d, nullptr);
  const std::string bytes(static_cast<std::size_t>(d4recWidth(d)), 'z');
  EXPECT_LT(d4appendRecord(d, bytes.data()), 0);
  EXPECT_EQ(d4appendRecord(d, nullptr), dbf::kErrParameter);
  EXPECT_EQ(d4appendRecord(nullptr, bytes.data()), dbf::kErrParameter);
  EXPECT_EQ(d4recCount(d), 1);
  d4close(d);
  EXPECT_TRUE(dbftest::readFile(path) == before);
}

TEST(DbfBulkAppend, FlushPutsTheWaitingRecordsInTheFile) {
  TempDir dir;
  const std::string path = dir.file("FLUSHED.DBF");
  Code4 c;
  dbftest::quiet(c);
  Data4* d = d4create(c, path.c_str(), kFields);
  d4bulkAppend(d, 1);
  for (long r = 1; r <= 10; ++r) appendOne(d, r);
  ASSERT_EQ(d4flush(d), 0);
  {
    // Another reader of the file finds the ten records while it is open.
    Code4 other;
    dbftest::quiet(other);
    Data4* o = d4open(other, path.c_str());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(d4recCount(o), 10);
    ASSERT_EQ(d4go(o, 10), 0);
    EXPECT_EQ(text::trim(d4fieldJ(o, 1)->str()), "U10");
    d4close(o);
  }
  appendOne(d, 11);
  ASSERT_EQ(d4bulkAppend(d, 0), 0);  // off writes what waits
  appendOne(d, 12);
  EXPECT_EQ(d4close(d), 0);
  Code4 again;
  dbftest::quiet(again);
  Data4* o = d4open(again, path.c_str());
  EXPECT_EQ(d4recCount(o), 12);
  d4close(o);
}

}  // namespace
