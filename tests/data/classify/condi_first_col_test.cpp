/*
 * Tests the condition compiler, which turns text such as A(11-13,15)B(2) into a filter expression
 * over the variables that a lookup function describes by code length and segments. A compile
 * returns 1 and gives the filter, or returns 0 and gives an error number. Codes are cut to the
 * segments they fill before they become SUBSTR comparisons. The free functions condiCheck,
 * condiToFilter and condiMatch find their variables through the global condiVariables() hook,
 * which each test sets and then clears, and they report errors through the installed UI seam.
 */
#include "data/classify/condi_first_col.h"

#include "tests/platform/dbf/dbf_test_util.h"
#include "tests/support/scripted_seam.h"

#include <gtest/gtest.h>

namespace {

// Lays the segments back to back, so each start is the running sum of the earlier lengths: {2, 2,
// 2} gives starts 0, 2 and 4, and segCount ends as the number of lengths given.
CondiVariable variable(char letter, int length, std::initializer_list<int> segs) {
  CondiVariable v;
  v.letter = letter;
  v.codeLength = length;
  v.segCount = 0;
  int start = 0;
  for (int s : segs) {
    v.segStart[v.segCount] = start;
    v.segLen[v.segCount] = s;
    start += s;
    ++v.segCount;
  }
  return v;
}

// Variables A (length 6, segments 2, 2, 2) and B (length 1).
std::optional<CondiVariable> lookupAB(char letter) {
  if (letter == 'A') return variable('A', 6, {2, 2, 2});
  if (letter == 'B') return variable('B', 1, {1});
  return std::nullopt;
}

// Ranges become a >= and <= pair, and the items of a list are joined with .OR. inside parentheses.
// Each variable's group is joined with .AND. Blanks anywhere are ignored, and .t. comes out as .T.
// in either case. The second case also shows normalisation: 110000 keeps only its filled first
// segment, giving SUBSTR(A,1,2), and 111100 keeps four characters.
TEST(CondiFirstCol, CompilesConditionsIntoFilters) {
  struct Case {
    const char* text;
    const char* filter;
  } cases[] = {
      {"A(11-13,15)B(2)",
       "(SUBSTR(A,1,2)>='11' .AND. SUBSTR(A,1,2)<='13' .OR. SUBSTR(A,1,2)=='15') .AND. (SUBSTR(B,1,1)=='2')"},
      {" A ( 110000 , 111100 ) ", "(SUBSTR(A,1,2)=='11' .OR. SUBSTR(A,1,4)=='1111')"},
      {"A(111111)", "(SUBSTR(A,1,6)=='111111')"},
      {".t.", ".T."},
      {".T.", ".T."},
  };
  for (const auto& c : cases) {
    condiFirstCol k(c.text, lookupAB);
    EXPECT_EQ(k.compileQuiet(), 1) << c.text;
    EXPECT_EQ(k.filter(), c.filter) << c.text;
  }
}

// As the cases show, error 1 is an unknown letter or two letters together, and 2 is a letter not
// followed by "(". Error 3 is a bad or unclosed list or text left after it. Error 4 is a
// parenthesis with no letter before it.
TEST(CondiFirstCol, ErrorsTable) {
  struct Case {
    const char* text;
    int error;
  } cases[] = {
      {"a(11)", 1},  // letters are exact case
      {"C(11)", 1},  // no such variable
      {"AB(11)", 1},
      {"A 11", 2},
      {"A(11-)", 3},
      {"A(11-12-13)", 3},
      {"A(11", 3},   // never closed
      {"A()", 3},
      {"A(11)*", 3},
      {"A(1\xB1\xB1)", 3},
      {"(11)", 4},
      {"A(11))", 3},
      {")A(11)", 4},
  };
  for (const auto& c : cases) {
    condiFirstCol k(c.text, lookupAB);
    EXPECT_EQ(k.compileQuiet(), 0) << c.text;
    EXPECT_EQ(k.error(), c.error) << c.text;
  }
}

// Trailing segments that are all zeros are dropped, and the SUBSTR length follows what is left:
// 111100 with segments 2, 2, 2 loses its last "00" and compares 4 characters. A code already
// short, or one with no zero segment, is kept whole.
TEST(CondiFirstCol, NormalisesCodesBySegments) {
  struct Case {
    const char* code;
    const char* normal;
  } cases[] = {{"110000", "11"}, {"11", "11"}, {"111100", "1111"}, {"1111", "1111"}, {"111111", "111111"}};
  for (const auto& c : cases) {
    condiFirstCol one(std::string("A(") + c.code + ")", lookupAB);
    ASSERT_EQ(one.compileQuiet(), 1);
    std::string expected = std::string("(SUBSTR(A,1,") + std::to_string(std::string(c.normal).size()) + ")=='" +
                           c.normal + "')";
    EXPECT_EQ(one.filter(), expected) << c.code;
  }
}

TEST(CondiFirstCol, CheckAndToFilterShowErrorsThroughTheSeam) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  // condiCheck and condiToFilter reach the variables only through this global, and it is cleared
  // at the end so later tests start without it.
  condiVariables() = lookupAB;
  EXPECT_EQ(condiCheck("A(11)"), 1);
  EXPECT_EQ(seam.beeps, 0);
  // A failing check beeps once and shows that error's message through the seam. A passing one
  // makes no sound.
  EXPECT_EQ(condiCheck("A 11"), 0);
  EXPECT_EQ(seam.beeps, 1);
  EXPECT_EQ(seam.lastText(), QString::fromUtf8("缺少左括号"));

  std::string text = "  A(11-13,";
  std::string out;
  // The leading blanks are trimmed from the input in place. The output keeps the filter built
  // before the error, which here is only the opening parenthesis because the list is never closed.
  // A blank input gives an empty output.
  condiToFilter(text, out);
  EXPECT_EQ(text, "A(11-13,");
  EXPECT_EQ(out, "(");  // the text built up to the error
  text = "   ";
  condiToFilter(text, out);
  EXPECT_EQ(out, "");
  condiVariables() = nullptr;
}

}  // namespace

namespace {

// condiMatch answers 1 when there is no table, when the condition is blank, or when there is no
// current record. A condition that does not compile answers 0 without a message, and the check
// leaves the record where it was.
TEST(CondiMatch, EmptyConditionsAndFilesWithoutARecordMatch) {
  EXPECT_EQ(condiMatch("A(11)", nullptr), 1);
  dbftest::TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  Data4* data = dbftest::codesTable(code, dir.file("c.dbf"), {{"11", 1}});
  d4top(data);
  EXPECT_EQ(condiMatch("   ", data), 1);
  condiVariables() = lookupAB;
  EXPECT_EQ(condiMatch("a(11)", data), 0);  // does not compile: no match, no message
  condiVariables() = nullptr;
  EXPECT_EQ(d4recNo(data), 1);
  d4skip(data, 1);
  EXPECT_EQ(condiMatch("A(11)", data), 1);  // past the end: no current record
}

}  // namespace

#include "data/formula/expr4_tag_engine.h"

namespace {

// Here condiMatch compiles the condition and has the formula engine evaluate it on the current
// record. Record 1 (A 110203, B 2) passes A(11-13)B(2) because "11" lies in the range. Record 2 (A
// 150000) passes only A(15). The engine and the error reporter are reset at the end.
TEST(CondiMatch, TestsTheCurrentRecordThroughTheFormulaEngine) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  installFormulaEngine();
  dbftest::TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  FIELD4INFO f[] = {{"A", 'C', 6, 0}, {"B", 'C', 1, 0}, {nullptr, 0, 0, 0}};
  Data4* data = d4create(code, dir.file("u.dbf").c_str(), f);
  for (auto [a, b] : {std::pair{"110203", "2"}, std::pair{"150000", "2"}}) {
    d4appendStart(data, 0);
    d4blank(data);
    d4fieldJ(data, 1)->assign(a);
    d4fieldJ(data, 2)->assign(b);
    d4append(data);
  }
  condiVariables() = lookupAB;
  d4go(data, 1);
  EXPECT_EQ(condiMatch("A(11-13)B(2)", data), 1);
  EXPECT_EQ(condiMatch("A(15)", data), 0);
  d4go(data, 2);
  EXPECT_EQ(condiMatch("A(15)", data), 1);
  EXPECT_EQ(condiMatch("A(11-13,16)", data), 0);
  // Evaluating the conditions did not move the table off record 2.
  EXPECT_EQ(d4recNo(data), 2);
  condiVariables() = nullptr;
  dbf::setExpressionEngine(nullptr);
  dbf::setErrorReporter({});
}

}  // namespace
