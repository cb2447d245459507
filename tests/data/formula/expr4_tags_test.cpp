// Index tags whose keys and filters are formula-language expressions.
#include "data/formula/expr4_tag_engine.h"
#include "platform/dbf/data4.h"
#include "platform/dbf/key_evaluator.h"
#include "support/scripted_seam.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds UNITS.DBF in a temporary directory with six rows. The rows mix upper- and lower-case
// codes, negative zero, a blank date and blank or differing STAT values, so that each tag below
// has ties and exclusions to sort.
class Tags : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  Code4 code;
  Data4* data = nullptr;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};

  void SetUp() override {
    // Registers the formula engine, so i4create parses tag keys and filters with it; TearDown sets
    // the engine back to nullptr so later tests do not inherit it.
    installFormulaEngine();
    code.safety = 0;
    // The field list ends with a null-named entry; DAT is a date field stored as 8 characters.
    static const FIELD4INFO fields[] = {
        {"CODE", 'C', 4, 0}, {"NUM", 'N', 7, 1}, {"STAT", 'C', 1, 0}, {"DAT", 'D', 8, 0}, {nullptr, 0, 0, 0}};
    data = d4create(code, (dir.path().toStdString() + "/UNITS.DBF").c_str(), fields);
    ASSERT_TRUE(data);
    struct {
      const char* code;
      double num;
      const char* stat;
      const char* date;
    } rows[] = {
        {"b02", 5, "0", "20010301"}, {"A01", -2.5, " ", "19991231"}, {"C03", 0, "1", "        "},
        {"a01", -0.0, "0", "20000101"}, {"B01", -100, "2", "20000102"}, {"c01", 12, " ", "20000101"},
    };
    // Each row is started, blanked so no earlier buffer content remains, filled, then appended.
    for (const auto& r : rows) {
      d4appendStart(data);
      d4blank(data);
      Field4(*data, "CODE").assign(r.code);
      Field4(*data, "NUM").assignDouble(r.num);
      Field4(*data, "STAT").assign(r.stat);
      Field4(*data, "DAT").assign(r.date);
      d4append(data);
    }
  }
  void TearDown() override {
    d4close(data);
    dbf::setExpressionEngine(nullptr);
  }

  // The codes in the order of the tag, with its filter applied.
  std::string walk(const char* tag) {
    // walk follows the selected tag from d4top and steps with d4skip until a non-zero return, so
    // only records that pass the tag's filter appear. Each record adds the first three characters
    // of its 4-wide CODE.
    d4tagSelect(data, d4tag(data, tag));
    std::string out;
    for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1)) {
      if (!out.empty()) out += ' ';
      out += Field4(*data, "CODE").str().substr(0, 3);
    }
    return out;
  }
};

// OPEN keeps STAT '0' or ' ', and UPPER makes A01 and a01 tie, which come out in record order
// here. BYSTR's filter drops the two zeros. STR(NUM,7,1) texts order by their first differing
// byte: "    5.0" < "   -2.5" < "   12.0" < " -100.0". BYDATE's last member 1 gives descending
// order, and YEAR >= 2000 drops 1999 and the blank date. MIXED's filter passes every row because
// every CODE holds '0'. Its keys run from "01" + "19991231" up to C03's "03" + a blank date.
TEST_F(Tags, KeysAndFiltersAreFormulaExpressions) {
  const TAG4INFO tags[] = {
      {"OPEN", "UPPER(CODE)", "STAT=='0' .OR. STAT==' '", 0, 0},
      {"BYNUM", "NUM", nullptr, 0, 0},
      {"BYSTR", "STR(NUM,7,1)+CODE", "NUM <> 0 .AND. .NOT. DELETED()", 0, 0},
      {"BYDATE", "DAT", "YEAR(DAT) >= 2000", 0, 1},
      {"MIXED", "SUBSTR(CODE,2,2)+DTOS(DAT)", "'0' $ STAT + CODE", 0, 0},
      {nullptr, nullptr, nullptr, 0, 0},
  };
  ASSERT_TRUE(i4create(data, nullptr, tags)) << code.errorCode;
  EXPECT_EQ(walk("OPEN"), "A01 a01 b02 c01");
  // negative below zero (with negative zero) below positive
  EXPECT_EQ(walk("BYNUM"), "B01 A01 C03 a01 b02 c01");
  // STR keys are texts: blanks sort before "-"
  EXPECT_EQ(walk("BYSTR"), "b02 A01 c01 B01");
  EXPECT_EQ(walk("BYDATE"), "b02 B01 a01 c01");
  EXPECT_EQ(walk("MIXED"), "A01 a01 c01 B01 b02 C03");

  // A record changed and written moves in every tag.
  d4tagSelect(data, d4tag(data, "BYNUM"));
  d4top(data);
  Field4(*data, "NUM").assignDouble(50);
  Field4(*data, "STAT").assign("0");
  d4flush(data);
  EXPECT_EQ(walk("BYNUM"), "A01 C03 a01 b02 c01 B01");
  EXPECT_EQ(walk("OPEN"), "A01 a01 B01 b02 c01");
}

TEST_F(Tags, ARecordWrittenWhileARefusalIsPendingKeepsItsPlaceInEveryTag) {
  const TAG4INFO tags[] = {
      {"OPEN", "UPPER(CODE)", "STAT=='0' .OR. STAT==' '", 0, 0},
      {"BYCODE", "UPPER(CODE)", nullptr, 0, 0},
      {nullptr, nullptr, nullptr, 0, 0},
  };
  ASSERT_TRUE(i4create(data, nullptr, tags)) << code.errorCode;
  d4tagSelect(data, d4tag(data, "BYCODE"));
  // The top of BYCODE is A01.
  ASSERT_EQ(d4top(data), 0);  // A01
  // A value too wide for its field is refused and leaves its failure pending;
  // the record is still written with the other fields changed.
  Field4(*data, "NUM").assignDouble(1e12);
  const int refused = code.errorCode;
  ASSERT_LT(refused, 0);
  Field4(*data, "CODE").assign("D09");
  Field4(*data, "STAT").assign("0");
  // The flush writes CODE and STAT and updates both tags despite the pending error.
  d4flush(data);
  EXPECT_EQ(code.errorCode, refused);  // the caller still sees its own failure
  // Cleared before walking, because a held error makes evaluations refuse and would stop the tags
  // from being read.
  code.errorCode = 0;
  EXPECT_EQ(walk("BYCODE"), "a01 B01 b02 c01 C03 D09");
  // The record now reads D09 and sorts last; its STAT '0' keeps it in OPEN.
  EXPECT_EQ(walk("OPEN"), "a01 b02 c01 D09");
}

// Tag creation fails, leaving a negative errorCode, for a non-logical filter, an unknown field, a
// single '=' in a filter, and a key that does not parse.
TEST_F(Tags, ExpressionsThatCannotServeAreRefused) {
  for (const char* filter : {"NUM + 1", "NOSUCH == 1", "CODE = 'A'"}) {
    SCOPED_TRACE(filter);
    // Reset on each pass so every check sees only this filter's failure.
    code.errorCode = 0;
    const TAG4INFO tags[] = {{"BAD", "CODE", filter, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    EXPECT_FALSE(i4create(data, nullptr, tags));
    EXPECT_LT(code.errorCode, 0);
  }
  code.errorCode = 0;
  const TAG4INFO badKey[] = {{"BAD", "CODE +", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  EXPECT_FALSE(i4create(data, nullptr, badKey));
  EXPECT_LT(code.errorCode, 0);
}

}  // namespace
