// The three record-copy helpers.
#include "data/system/record_copy.h"

#include "platform/dbf/dbf.h"
#include "support/scripted_seam.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A single Code4 serves both tables. src and dst stay null until makeSource and makeTarget create
// them.
struct Files {
  Code4 cb;
  Data4* src = nullptr;
  Data4* dst = nullptr;
};

class RecordCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    f.cb.safety = 0;
    f.cb.autoOpen = 0;
    // The trailing slash lets file names be appended directly.
    dir = tmp.path().toStdString() + "/";
  }
  // Source: CODE C9, NAME C20, VALUE N10.2, NOTE C5; records "U1".."Un",
  // VALUE = record number; the records in `deleted` marked deleted.
  void makeSource(int n, std::vector<int> deleted = {}) {
    Field4info info;
    info.add("CODE", 'C', 9);
    info.add("NAME", 'C', 20);
    info.add("VALUE", 'N', 10, 2);
    info.add("NOTE", 'C', 5);
    f.src = d4create(f.cb, (dir + "SRC.DBF").c_str(), info);
    ASSERT_NE(f.src, nullptr);
    // Fields are addressed by 1-based position, and VALUE takes the record number, so record 3
    // holds VALUE 3.00.
    for (int i = 1; i <= n; ++i) {
      d4appendStart(f.src);
      d4blank(f.src);
      d4fieldJ(f.src, 1)->assign("U" + std::to_string(i));
      d4fieldJ(f.src, 2)->assign("name" + std::to_string(i));
      d4fieldJ(f.src, 3)->assignDouble(i);
      d4fieldJ(f.src, 4)->assign("n");
      d4append(f.src);
    }
    // Deletion marks are set only after every record is appended, addressing records by number.
    for (int r : deleted) {
      d4go(f.src, r);
      d4delete(f.src);
    }
  }
  void makeTarget(const Field4info& info) {
    f.dst = d4create(f.cb, (dir + "DST.DBF").c_str(), info);
    ASSERT_NE(f.dst, nullptr);
  }
  // Reads field j of target record rec as text with blanks trimmed at both ends. A numeric field
  // holding 5 reads "5.00" and an empty character field reads "".
  std::string at(long rec, int j) {
    d4go(f.dst, rec);
    std::string s = d4fieldJ(f.dst, j)->str();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
  }

  QTemporaryDir tmp;
  std::string dir;
  Files f;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
};

// appendAllRecords copies every record, deleted record 2 included, field by position. A takes
// CODE, B takes NAME, and the source's extra fields are dropped.
TEST_F(RecordCopy, AllRecordsByPositionDeletedOnesIncluded) {
  makeSource(4, {2});
  Field4info info;  // fewer fields than the source
  info.add("A", 'C', 9);
  info.add("B", 'C', 20);
  makeTarget(info);
  appendAllRecords(f.src, f.dst);
  ASSERT_EQ(d4recCount(f.dst), 4);
  EXPECT_EQ(at(2, 1), "U2");
  EXPECT_EQ(at(4, 2), "name4");
  d4go(f.dst, 2);
  EXPECT_FALSE(d4deleted(f.dst));  // appended as an ordinary record
}

// Only deleted records 2 and 5 are copied, by position. C receives VALUE as 5.00, and E, past the
// source's last field, stays blank.
TEST_F(RecordCopy, DeletedRecordsOnlyIntoAWiderTarget) {
  makeSource(5, {2, 5});
  Field4info info;  // more fields than the source
  info.add("A", 'C', 9);
  info.add("B", 'C', 20);
  info.add("C", 'N', 10, 2);
  info.add("D", 'C', 5);
  info.add("E", 'C', 8);
  makeTarget(info);
  appendDeletedRecords(f.src, f.dst);
  ASSERT_EQ(d4recCount(f.dst), 2);
  EXPECT_EQ(at(1, 1), "U2");
  EXPECT_EQ(at(2, 1), "U5");
  EXPECT_EQ(at(2, 3), "5.00");
  EXPECT_EQ(at(2, 5), "");
  EXPECT_FALSE(d4deleted(f.dst));
}

// appendByName pairs fields by name. VALUE is copied despite different decimals, NAME is skipped
// because its width differs, and CODE is copied.
TEST_F(RecordCopy, ByNameWithAStep) {
  makeSource(10);
  Field4info info;
  info.add("VALUE", 'N', 10, 4);  // same width, other decimals: copied
  info.add("NAME", 'C', 30);      // other width: skipped
  info.add("CODE", 'C', 9);
  makeTarget(info);
  // A step of 3 over 10 records takes records 1, 4, 7 and 10. The return value is the number
  // appended, 4.
  EXPECT_EQ(appendByName(f.src, f.dst, QStringLiteral("正在转入数据..."), 3), 4);
  ASSERT_EQ(d4recCount(f.dst), 4);
  const char* codes[] = {"U1", "U4", "U7", "U10"};
  for (int r = 1; r <= 4; ++r) {
    EXPECT_EQ(at(r, 3), codes[r - 1]);
    EXPECT_EQ(at(r, 2), "");
  }
  // at() last positioned the target on record 4, copied from source record 10, whose VALUE is 10.
  EXPECT_DOUBLE_EQ(d4fieldJ(f.dst, 1)->getDouble(), 10.0);
  EXPECT_EQ(seam.lastProgressCaption, QStringLiteral("正在转入数据..."));
  // The progress maximum is 10 / 3 in integer division, 3, and the last position reported equals
  // it.
  EXPECT_EQ(seam.lastProgressMaximum, 3);  // 10 / 3
  EXPECT_EQ(seam.positions.back(), 3);
  EXPECT_EQ(seam.progressOpen, 0);  // closed at the end

  // A step of 0 copies every record instead of looping forever.
  EXPECT_EQ(appendByName(f.src, f.dst, QStringLiteral("x"), 0), 10);
  // The second call appends all 10 records after the 4 already present.
  EXPECT_EQ(d4recCount(f.dst), 14);
}

}  // namespace
