// Evaluation of texts, numbers, dates, logicals and the dBASE functions over
// one record.
#include "data/formula/date4.h"
#include "data/formula/error4.h"
#include "data/system/process_values.h"
#include "expr4_fixture.h"
#include "support/scripted_seam.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using formulatest::FormulaTable;

// Each test gets a fresh FormulaTable and a ScriptedSeam. The seam is installed through ScopedSeam
// for the test's lifetime, so any message the engine raises lands in seam. The cases fix the
// record's values: NF is 12.5 (LastComparedValuesAreKept), NEG is -3 (NF - NEG * 2 gives 18.5), CF
// is ABCDEF and CG is xyz (CF + CG).
class Evaluate : public ::testing::Test {
 protected:
  FormulaTable table;
  testsupport::ScriptedSeam seam;
  // Declared after seam so it is built after it and torn down before it, since members are
  // constructed in declaration order.
  ui::ScopedSeam scoped{seam};

  // The value of an expression as text: numbers with %g, logicals T/F,
  // texts as they are.
  std::string value(const char* text) {
    // Cleared first because a pending error in the settings makes every later evaluation refuse,
    // as TrueChecksTheTypeFirst shows; without this, one failing case would break all the cases
    // after it.
    table.code.errorCode = 0;
    Expr4Ptr e(expr4parseLow(table.data, text));
    // A null parse reports the error code the compiler left, so a failing case names its cause.
    if (!e) return "compile error " + std::to_string(table.code.errorCode);
    char* result = nullptr;
    // A negative length means the evaluation failed, and result is read only after a success.
    int len = expr4evaluate(e.get(), &result);
    if (len < 0) return "evaluation error";
    // The result type picks the decoding. 'n' and 'd' are both doubles, dates as day numbers (DF +
    // 0 gives 2451545), and %.10g prints 13.5 and 1024 without trailing zeros. 'L' is an int shown
    // as T or F. Anything else is len raw bytes.
    switch (expr4resultType(e.get())) {
      case 'n':
      case 'd': {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.10g", getDouble(result));
        return buf;
      }
      case 'L': return getInt(result) ? "T" : "F";
      // Built from the explicit length so the trailing NUL bytes that TRIM, LTRIM and MF results
      // carry stay in the compared text.
      default: return std::string(result, static_cast<std::size_t>(len));
    }
  }
};

TEST_F(Evaluate, NumbersAndTheComparisonTolerance) {
  const std::pair<const char*, const char*> cases[] = {
      {"NF + 1", "13.5"},
      {"NF - NEG * 2", "18.5"},
      {"NF / 0", "0"},
      {"(NF + 1) / (NEG + 3)", "0"},
      {"2 ^ 10", "1024"},
      {"2 ** 0.5 * 2 ** 0.5", "2"},
      {"0 == 0.000001", "T"},
      {"0.000001 == 0", "F"},
      {"1 == 1.0000005", "T"},
      {"1.0000005 == 1", "T"},
      {"1 <> 1.0000005", "F"},
      {"1 >= 1.0000005", "T"},
      {"1 > 0.9999995", "F"},
      {"1 < 1.000002", "T"},
      {"NEG < 0 .AND. NF > 10", "T"},
      {".NOT. NF > 10 .OR. LC", "F"},
      {"LA .AND. LB .AND. LC", "F"},
      {"LF == .T.", "T"},
      {"LC <> .F.", "F"},
  };
  // The expression text is streamed into each failure so the failing case is named.
  for (const auto& [text, expected] : cases) EXPECT_EQ(value(text), expected) << text;
}

// After a numeric comparison, the globals lastLeftValue and lastRightValue hold its two operands,
// here NF's 12.5 and the constant 10.
TEST_F(Evaluate, LastComparedValuesAreKept) {
  value("NF > 10");
  EXPECT_EQ(lastLeftValue, 12.5);
  EXPECT_EQ(lastRightValue, 10);
}

TEST_F(Evaluate, Texts) {
  using namespace std::string_literals;
  const std::pair<const char*, std::string> cases[] = {
      // comparisons over the shorter length; an equal prefix makes the longer greater
      {"CF == 'ABC'", "T"},
      {"'ABC' == CF", "T"},
      {"CF <> 'ABD'", "T"},
      {"'AB' < CF", "T"},
      {"CF < 'AB'", "F"},
      {"CF > 'AB'", "T"},
      {"CF >= 'ABCDEFG'", "F"},
      {"CF <= 'ABCDEFG'", "T"},
      {"'B' > CF", "T"},
      {"'CD' $ CF", "T"},
      {"'DC' $ CF", "F"},
      {"CF + CG", "ABCDEFxyz"},
      {"'ab  ' - CG", "abxyz  "},
      {"TRIM('ab  ') + CG", "abxyz\0\0"s},
      {"LTRIM('  ab')", "ab\0\0"s},
      {"UPPER(CG) + LEFT(CF, 2)", "XYZAB"},
      {"SUBSTR(CF, 4, 10)", "DEF"},
      {"SUBSTR(CF, 2, 3)", "BCD"},
      {"STR(12.5, 6, 2)", " 12.50"},
      {"STR(1234567, 5)", "*****"},
      {"STR(-0.001, 5, 1)", "  0.0"},
      {"STR(NF)", "        13"},
      {"VAL('  12.5abc') + 1", "13.5"},
      {"VAL('x')", "0"},
      {"IIF(LC, 'yes', 'no ')", "no "},
      {"IIF(LF, CG, 'abc')", "xyz"},
      {"MF", "memo text" + std::string(1024 - 9, '\0')},
      {"DEL()", " "},
      {"DELETED()", "F"},
      {"RECNO() + RECCOUNT()", "2"},
      {"\xD4\xC2()", "2"},
      {"\xD4\xC2 == '2'", "T"},
  };
  // The expression text labels each failed case.
  for (const auto& [text, expected] : cases) EXPECT_EQ(value(text), expected) << text;
}

// Dates are day numbers, so DF - 1 crosses into 1999 and DF + 31 reaches February. STOD gives -1
// for an invalid month and 0 for a blank text. Day 0 shows as blank in DTOS and stays 0 when days
// are added. DTOC writes MM/DD/YY, and CTOD reads the same order, placing 99 in 1999.
TEST_F(Evaluate, Dates) {
  // Today's date is read once, so the DATE() case has a value to compare against.
  QDate today = QDate::currentDate();
  const std::pair<const char*, std::string> cases[] = {
      {"DF + 0", "2451545"},
      {"DTOS(DF)", "20000101"},
      {"DTOS(DF + 31)", "20000201"},
      {"DTOS(DF - 1)", "19991231"},
      {"DF - STOD('19991231')", "1"},
      {"DTOC(DF)", "01/01/00"},
      {"DTOS(CTOD('03/01/99'))", "19990301"},
      {"STOD('20001301')", "-1"},
      {"STOD('        ')", "0"},
      {"DTOS(STOD('        '))", "        "},
      {"STOD('        ') + 5", "0"},
      {"DAY(DF) + MONTH(DF) * 100 + YEAR(DF) * 10000", "20000101"},
      {"YEAR(DATE())", std::to_string(today.year())},
      {"DF == STOD('20000101')", "T"},
      {"DF < STOD('20000102')", "T"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(value(text), expected) << text;
  // Only the length of TIME() is checked, because its text changes from call to call.
  EXPECT_EQ(value("TIME()").size(), 8u);
  // In a date4format picture, CCYY is the four-digit year and MMM a short month name. A longer run
  // of M spells the month padded to the run's width: "March" plus four blanks for nine Ms.
  EXPECT_EQ(date4format(date4days("19990315"), "CCYY-MMM-DD"), "1999-Mar-15");
  EXPECT_EQ(date4format(date4days("19990315"), "DD MMMMMMMMM YYYY"), "15 March     1999");
  // date4parse accepts the month name in any letter case, with the same padding as the picture, so
  // it round-trips with date4format.
  EXPECT_EQ(date4text(date4parse("15 march     1999", "DD MMMMMMMMM YYYY")), "19990315");
  // An unknown month name makes date4parse return -1.
  EXPECT_EQ(date4parse("15 Maz 1999", "DD MMM YYYY"), -1);
  EXPECT_EQ(date4text(date4parse("1999-03-15", "CCYY-MM-DD")), "19990315");
}

// expr4true returns 1 for a logical expression that holds. A non-logical result gives -950, and
// the message names expr4true() and the expected type. The error stays in table.code.errorCode, so
// the logical check and expr4evaluate both refuse until the code is reset to 0.
TEST_F(Evaluate, TrueChecksTheTypeFirst) {
  table.code.errorCode = 0;
  Expr4Ptr check(expr4parseLow(table.data, "NF > 10 .AND. CF == 'ABC'"));
  EXPECT_EQ(expr4true(check.get()), 1);
  Expr4Ptr number(expr4parseLow(table.data, "NF + 1"));
  EXPECT_EQ(expr4true(number.get()), -950);
  EXPECT_EQ(seam.lastText(), error4message(-950, "expr4true()", "Expecting logical result."));
  // While the settings hold an error every evaluation refuses.
  EXPECT_EQ(expr4true(check.get()), -950);
  char* result = nullptr;
  EXPECT_EQ(expr4evaluate(check.get(), &result), -1);
  table.code.errorCode = 0;
  EXPECT_EQ(expr4true(check.get()), 1);
}

// Numeric keys are 8 bytes, and their byte order follows numeric order across negatives, zero and
// large values; -0.0 and 0 give the same key. A logical key is one byte, T. A character key keeps
// the length of its expression, and the trimmed blank moves to the end: 3 + 1 + 1 gives "xyza ". A
// date key is orderedKey of its day number.
TEST_F(Evaluate, KeysOrderNumbersAndDates) {
  const double values[] = {-999999, -3, -0.5, -0.0, 0, 0.01, 2, 12.5, 9999999};
  std::vector<std::string> keys;
  for (double v : values) {
    // The field is assigned before each parse, and the key comes from the record as it stands
    // then.
    Field4(*table.data, "NF").assignDouble(v);
    Expr4Ptr e(expr4parseLow(table.data, "NF"));
    char* key = nullptr;
    ASSERT_EQ(expr4keyValue(e.get(), &key), 8);
    // Taken with an explicit length because the key is raw bytes, which are compared here as bytes
    // rather than read as a C string.
    keys.emplace_back(key, 8);
  }
  for (std::size_t i = 1; i < keys.size(); ++i) {
    // std::string ordering compares bytes as unsigned char, which is the order an index on these
    // keys would use.
    if (values[i] == values[i - 1]) EXPECT_EQ(keys[i - 1], keys[i]) << values[i];  // -0 keys as 0
    else EXPECT_LT(keys[i - 1], keys[i]) << values[i];
  }
  Expr4Ptr logical(expr4parseLow(table.data, "LF"));
  char* key = nullptr;
  EXPECT_EQ(expr4keyValue(logical.get(), &key), 1);
  EXPECT_STREQ(key, "T");
  Expr4Ptr trimmed(expr4parseLow(table.data, "TRIM(CG + ' ') + 'a'"));
  EXPECT_EQ(expr4keyValue(trimmed.get(), &key), 5);
  EXPECT_EQ(std::string(key, 5), "xyza ");
  Expr4Ptr date(expr4parseLow(table.data, "DF"));
  EXPECT_EQ(expr4keyValue(date.get(), &key), 8);
  EXPECT_EQ(std::string(key, 8), expr4::orderedKey(2451545));
}

}  // namespace
