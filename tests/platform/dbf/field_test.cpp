/*
 * Checks how values are written into fields. Numbers are rounded and formatted to each field's
 * width and decimals, and values that do not fit are refused with kErrParameter without moving a
 * byte of the record. Text is cut to the width without splitting a GB2312 pair. Also covered are
 * name lookup, assignField between types, and create's checks on a field list. Each test builds
 * its tables in a TempDir with the quiet settings. Tests that count reports install a reporter,
 * clear errOff, and remove the reporter before ending.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dbf_test_util.h"

namespace {

using dbftest::gb;
using dbftest::TempDir;

// A record with a numeric field between two text fields, so that a value
// spilling over its width would show in a neighbour.
struct NumberFixture {
  TempDir dir;
  Code4 code;
  Data4* d = nullptr;
  // The record is 1 + 2 + 8 + 4 + 2 = 17 bytes. The "<<" and ">>" markers are checked after the
  // number writes to catch any byte written past N or N0.
  NumberFixture() {
    dbftest::quiet(code);
    FIELD4INFO f[] = {{"LEFT", 'C', 2, 0}, {"N", 'N', 8, 2}, {"N0", 'N', 4, 0},
                      {"RIGHT", 'C', 2, 0}, {nullptr, 0, 0, 0}};
    d = d4create(code, dir.file("NUM.DBF").c_str(), f);
    d4appendBlank(d);
    d4fieldJ(d, 1)->assign("<<");
    d4fieldJ(d, 4)->assign(">>");
  }
};

TEST(DbfFields, AssignDoubleRoundsHalfAwayFromZeroInTheFieldsOwnFormat) {
  NumberFixture fx;
  Field4* n = d4field(fx.d, "N");
  Field4* n0 = d4field(fx.d, "N0");
  struct Case {
    double value;
    const char* two;   // N(8,2)
    const char* zero;  // N(4,0)
  };
  // Half-way values round away from zero, even 2.675, whose double lies just below the half. Small
  // negatives that round to zero come out as "0.00" and "0", never with a minus sign.
  const Case cases[] = {
      {12.5, "   12.50", "  13"},     {2.675, "    2.68", "   3"},   {0.125, "    0.13", "   0"},
      {-0.125, "   -0.13", "   0"},   {-2.5, "   -2.50", "  -3"},   {0.004, "    0.00", "   0"},
      {-0.004, "    0.00", "   0"},   {-0.0, "    0.00", "   0"},   {1234.994, " 1234.99", "1235"},
      {0.1 + 0.2, "    0.30", "   0"}, {99999.995, "********", "****"},  // the last: see the refusal test
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Only the 99999.995 row starts with '*'. It overflows both widths, so it is skipped here and
    // checked as a refusal.
    if (std::string(c.two)[0] == '*') continue;
    ASSERT_EQ(n->assignDouble(c.value), 0);
    EXPECT_EQ(n->str(), c.two);
    ASSERT_EQ(n0->assignDouble(c.value), 0);
    EXPECT_EQ(n0->str(), c.zero);
  }
  // Both neighbours are unchanged after all the writes, so no number spilled past its 8 or 4
  // bytes.
  EXPECT_EQ(d4field(fx.d, "LEFT")->str(), "<<");
  EXPECT_EQ(d4field(fx.d, "RIGHT")->str(), ">>");
}

TEST(DbfFields, ValueTooWideIsRefusedAndNothingChanges) {
  NumberFixture fx;
  int reported = 0;
  // Every report must carry kErrParameter. The six refused calls below must give exactly six
  // reports.
  dbf::setErrorReporter([&](Code4&, int code, const char*, const char*, const char*) {
    EXPECT_EQ(code, dbf::kErrParameter);
    ++reported;
  });
  fx.code.errOff = 0;
  Field4* n = d4field(fx.d, "N");
  Field4* n0 = d4field(fx.d, "N0");
  ASSERT_EQ(n->assignDouble(1.5), 0);
  ASSERT_EQ(n0->assignDouble(-999), 0);
  // A snapshot of the whole 17-byte record, so a partial write by any refused call would show.
  const std::string before(d4record(fx.d), static_cast<std::size_t>(d4recWidth(fx.d)));
  EXPECT_EQ(n->assignDouble(100000), dbf::kErrParameter);       // "100000.00" is 9 wide
  EXPECT_EQ(n->assignDouble(99999.995), dbf::kErrParameter);    // rounds up to 100000.00
  EXPECT_EQ(n0->assignDouble(-1000), dbf::kErrParameter);       // "-1000" is 5 wide
  // Infinity has no fixed-width text at all, so it is refused like an overflow.
  EXPECT_EQ(n0->assignDouble(1.0 / 0.0), dbf::kErrParameter);
  // Nine characters, one more than N's width of 8.
  EXPECT_EQ(n->assign("123456789"), dbf::kErrParameter);
  EXPECT_EQ(n->assign("12a"), dbf::kErrParameter) << "not a number";
  EXPECT_EQ(std::string(d4record(fx.d), before.size()), before) << "no byte of the record moved";
  EXPECT_EQ(reported, 6);
  // errorCode keeps the code of the last refusal.
  EXPECT_EQ(fx.code.errorCode, dbf::kErrParameter);
  EXPECT_EQ(n->assignDouble(99999.99), 0) << "the widest value that fits";
  EXPECT_EQ(n->str(), "99999.99");
  // The blanks around the text are accepted. The value is rewritten with N's 2 decimals and
  // right-aligned: "-3.10" padded to 8.
  EXPECT_EQ(n->assign("  -3.1 "), 0);
  EXPECT_EQ(n->str(), "   -3.10");
  dbf::setErrorReporter(nullptr);
}

// Field A is 5 bytes. B follows it holding "zz", which shows any byte written past A.
TEST(DbfFields, TextIsCutAtTheWidthNeverInsideAPair) {
  TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  FIELD4INFO f[] = {{"A", 'C', 5, 0}, {"B", 'C', 2, 0}, {nullptr, 0, 0, 0}};
  Data4* d = d4create(code, dir.file("CUT.DBF").c_str(), f);
  ASSERT_NE(d, nullptr);
  d4appendBlank(d);
  Field4* a = d4fieldJ(d, 1);
  d4fieldJ(d, 2)->assign("zz");
  struct Case {
    std::string in, out;
  };
  // GBK cases: "AB" plus two pairs is 6 bytes, and a cut at 5 would split the second pair, so it
  // is dropped and a blank added. "A" plus two pairs is exactly 5 and kept whole.
  const Case cases[] = {
      {"ab", "ab   "},
      {"abcdefg", "abcde"},
      {gb("中文字"), gb("中文") + " "},       // 6 bytes: the third character would be split
      {"a" + gb("中文字"), "a" + gb("中文")},  // 7 bytes: cut after the second character
      // Written on a GBK code page: 喆 86 B4, 镕 E9 46 (its second byte "F")
      {"AB\x86\xB4\xE9\x46", "AB\x86\xB4 "},
      {"A\x86\xB4\xE9\x46", "A\x86\xB4\xE9\x46"},
      {"", "     "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(a->assign(c.in), 0);
    EXPECT_EQ(a->str(), c.out);
  }
  EXPECT_EQ(d4fieldJ(d, 2)->str(), "zz");
  d4close(d);
}

// Every text width from 1 to 40 (a short field is written in whole words),
// every text length from empty to past the width: the text, blanks after it,
// and the neighbouring fields untouched.
TEST(DbfFields, TextOfEveryLengthFillsItsFieldAndNoOther) {
  TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  constexpr int kWidest = 40;
  std::vector<std::string> names;
  for (int w = 1; w <= kWidest; ++w) names.push_back("W" + std::to_string(w));
  std::vector<FIELD4INFO> f;
  // names is filled completely before f takes c_str pointers into it, so no reallocation can leave
  // them dangling before d4create reads them.
  for (int w = 1; w <= kWidest; ++w) f.push_back({names[std::size_t(w - 1)].c_str(), 'C', w, 0});
  f.push_back({nullptr, 0, 0, 0});
  Data4* d = d4create(code, dir.file("WIDTHS.DBF").c_str(), f.data());
  ASSERT_NE(d, nullptr);
  d4appendBlank(d);
  // Each field is prefilled with a letter picked by w % 26. A neighbour overwritten by the digits
  // below would no longer match.
  auto fill = [&](int w) { return std::string(std::size_t(w), char('a' + w % 26)); };
  for (int w = 1; w <= kWidest; ++w) d4fieldJ(d, w)->assign(fill(w));
  // 46 characters, enough for the widest field of 40 plus 2.
  const std::string digits = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
  for (int w = 1; w <= kWidest; ++w) {
    Field4* field = d4fieldJ(d, w);
    // n runs to w + 2 to cover texts longer than the field. Width 3 with 5 bytes must read "012",
    // and with 1 byte "0" plus two blanks.
    for (int n = 0; n <= w + 2; ++n) {
      ASSERT_EQ(field->assign(digits.substr(0, std::size_t(n))), 0);
      const std::string want = digits.substr(0, std::size_t(std::min(n, w))) + std::string(std::size_t(w - std::min(n, w)), ' ');
      ASSERT_EQ(field->str(), want) << "width " << w << ", " << n << " bytes";
      if (w > 1) {
        ASSERT_EQ(d4fieldJ(d, w - 1)->str(), fill(w - 1)) << "width " << w << ", " << n << " bytes";
      }
      if (w < kWidest) {
        ASSERT_EQ(d4fieldJ(d, w + 1)->str(), fill(w + 1)) << "width " << w << ", " << n << " bytes";
      }
    }
    // The fill is restored, because the next width checks this field as its left neighbour.
    field->assign(fill(w));
  }
  d4close(d);
}

TEST(DbfFields, LookupByNameIgnoresAsciiCaseAndTakesGbNames) {
  TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  const std::string xiangmu = gb("项目");
  ASSERT_EQ(xiangmu, "\xCF\xEE\xC4\xBF");
  FIELD4INFO f[] = {{"Code", 'C', 4, 0}, {xiangmu.c_str(), 'C', 8, 0}, {nullptr, 0, 0, 0}};
  Data4* d = d4create(code, dir.file("NAMES.DBF").c_str(), f);
  ASSERT_NE(d, nullptr);
  // Names are stored in upper case, so "Code" reads back as "CODE".
  EXPECT_STREQ(f4name(d4fieldJ(d, 1)), "CODE");
  EXPECT_EQ(d4fieldNumber(d, "code"), 1);
  EXPECT_EQ(d4fieldNumber(d, "CoDe"), 1);
  EXPECT_EQ(d4fieldNumber(d, xiangmu.c_str()), 2);
  EXPECT_EQ(d4field(d, xiangmu.c_str()), d4fieldJ(d, 2));
  // Field numbers count from 1, and 0 or past the last field give nullptr.
  EXPECT_EQ(d4fieldJ(d, 0), nullptr);
  EXPECT_EQ(d4fieldJ(d, 3), nullptr);

  int reported = 0;
  dbf::setErrorReporter([&](Code4&, int, const char*, const char*, const char*) { ++reported; });
  code.errOff = 0;
  // With errFieldName at 0 an unknown name returns nullptr silently, with errorCode untouched. At
  // 1 the same miss reports once and sets kErrFieldName.
  code.errFieldName = 0;
  EXPECT_EQ(d4field(d, "NOPE"), nullptr);
  EXPECT_EQ(reported, 0);
  EXPECT_EQ(code.errorCode, 0);
  code.errFieldName = 1;
  EXPECT_EQ(d4field(d, "NOPE"), nullptr);
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(code.errorCode, dbf::kErrFieldName);
  dbf::setErrorReporter(nullptr);
  d4close(d);
}

TEST(DbfFields, AssignFieldConvertsBetweenTypes) {
  TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  FIELD4INFO f[] = {{"C", 'C', 8, 0}, {"N", 'N', 8, 2}, {"W", 'N', 10, 3}, {"D", 'D', 8, 0},
                    {"L", 'L', 1, 0}, {"M", 'M', 10, 0}, {"S", 'N', 2, 0}, {nullptr, 0, 0, 0}};
  Data4* src = d4create(code, dir.file("SRC.DBF").c_str(), f);
  Data4* dst = d4create(code, dir.file("DST.DBF").c_str(), f);
  ASSERT_TRUE(src && dst);
  d4appendBlank(src);
  d4appendBlank(dst);
  auto fs = [&](const char* n) { return d4field(src, n); };
  auto fd = [&](const char* n) { return d4field(dst, n); };
  // The leading blank shows that text read as a number is parsed past blanks.
  fs("C")->assign(" 42.5");
  fs("N")->assignDouble(-12.25);
  fs("D")->assign("20240229");
  fs("L")->assign("T");
  fs("M")->assign(gb("备注文字"));

  EXPECT_EQ(fd("N")->assignField(*fs("N")), 0);
  EXPECT_EQ(fd("N")->str(), "  -12.25");
  EXPECT_EQ(fd("W")->assignField(*fs("N")), 0);
  EXPECT_EQ(fd("W")->str(), "   -12.250") << "number to number in the target's format";
  EXPECT_EQ(fd("N")->assignField(*fs("C")), 0);
  EXPECT_EQ(fd("N")->str(), "   42.50") << "text read as a number";
  EXPECT_EQ(fd("C")->assignField(*fs("N")), 0);
  EXPECT_EQ(fd("C")->str(), "  -12.25");
  EXPECT_EQ(fd("D")->assignField(*fs("D")), 0);
  EXPECT_EQ(fd("D")->str(), "20240229");
  EXPECT_EQ(fd("L")->assignField(*fs("L")), 0);
  EXPECT_TRUE(fd("L")->isTrue());
  EXPECT_EQ(fd("M")->assignField(*fs("M")), 0);
  EXPECT_EQ(Field4memo(*fd("M")).str(), gb("备注文字"));
  EXPECT_EQ(fd("C")->assignField(*fs("M")), 0);
  EXPECT_EQ(fd("C")->str(), gb("备注文字"));
  // S is N(2,0), and -12.25 rounds to -12, three characters. It is refused, and S keeps the blanks
  // of its blank record.
  EXPECT_EQ(fd("S")->assignField(*fs("N")), dbf::kErrParameter) << "-12 needs 3 places";
  EXPECT_EQ(fd("S")->str(), "  ");
  d4close(src);
  d4close(dst);
  // Reopening shows the memo and the last number written to N, 42.5 from the text field, survived
  // the close.
  Data4* again = d4open(code, dir.file("DST.DBF").c_str());
  ASSERT_NE(again, nullptr);
  d4top(again);
  EXPECT_EQ(Field4memo(*again, "M").str(), gb("备注文字"));
  EXPECT_EQ(d4field(again, "N")->getDouble(), 42.5);
  d4close(again);
}

TEST(DbfFields, CreateRefusesBadFieldListsAndCopiesAnOpenFilesFields) {
  TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  struct Case {
    const char* why;
    FIELD4INFO f;
  };
  const Case bad[] = {
      {"empty name", {"", 'C', 1, 0}},        {"name too long", {"ELEVENCHARS", 'C', 1, 0}},
      {"unknown type", {"X", 'Q', 4, 0}},     {"text too wide", {"X", 'C', 255, 0}},
      {"zero width", {"X", 'C', 0, 0}},       {"number too wide", {"X", 'N', 21, 0}},
      {"decimals too many", {"X", 'N', 4, 3}},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.why);
    FIELD4INFO list[] = {c.f, {nullptr, 0, 0, 0}};
    // Clears the error so each case's negative code is its own.
    error4set(&code, 0);
    EXPECT_EQ(d4create(code, dir.file("BAD.DBF").c_str(), list), nullptr);
    EXPECT_LT(code.errorCode, 0);
  }
  // "A" and "a" collide because names are compared without ASCII case.
  FIELD4INFO dup[] = {{"A", 'C', 1, 0}, {"a", 'N', 2, 0}, {nullptr, 0, 0, 0}};
  EXPECT_EQ(d4create(code, dir.file("BAD.DBF").c_str(), dup), nullptr) << "duplicate name";
  EXPECT_EQ(dir.entries().size(), 0u) << "a refused create leaves no file";

  error4set(&code, 0);
  // D, L and M are given width 0. The copy's checks expect create to give them 8, 1 and 10.
  FIELD4INFO ok[] = {{"CODE", 'C', 6, 0}, {"V", 'N', 12, 3}, {"D", 'D', 0, 0},
                     {"L", 'L', 0, 0},    {"M", 'M', 0, 0},  {nullptr, 0, 0, 0}};
  Data4* src = d4create(code, dir.file("ORIG.DBF").c_str(), ok);
  ASSERT_NE(src, nullptr);
  // Field4info turns an open table's fields into a list d4create accepts.
  Data4* copy = d4create(code, dir.file("COPY.DBF").c_str(), Field4info(*src));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(d4numFields(copy), 5);
  const char types[] = {'C', 'N', 'D', 'L', 'M'};
  const int lens[] = {6, 12, 8, 1, 10};
  for (int j = 1; j <= 5; ++j) {
    EXPECT_STREQ(f4name(d4fieldJ(copy, j)), f4name(d4fieldJ(src, j)));
    EXPECT_EQ(f4type(d4fieldJ(copy, j)), types[j - 1]);
    EXPECT_EQ(f4len(d4fieldJ(copy, j)), lens[j - 1]);
  }
  EXPECT_EQ(f4decimals(d4fieldJ(copy, 2)), 3);
  EXPECT_EQ(d4recWidth(copy), 1 + 6 + 12 + 8 + 1 + 10);
}

}  // namespace
