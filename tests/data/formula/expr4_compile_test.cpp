// The compiler: postfix order, priorities, literals, constant arguments and
// every compile error with the message it shows.
#include "data/formula/error4.h"
#include "expr4_fixture.h"
#include "support/scripted_seam.h"

#include <gtest/gtest.h>

namespace {

using formulatest::describe;
using formulatest::FormulaTable;

// steps is compared with describe(); error is checked only when steps is null.
struct CompileCase {
  const char* text;
  const char* steps;  // expected steps, or nullptr when the compile fails
  int error;          // the code recorded on failure
};

// Compiles against the one-record FormulaTable and captures messages through the scripted seam, so
// compile errors arrive as seam events instead of dialogs.
class Compile : public ::testing::Test {
 protected:
  FormulaTable table;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};

  Expr4Ptr compile(const std::string& text) {
    // The recorded error must be cleared first: expr4parseLow refuses at once while errorCode is
    // negative, so one failed case would otherwise fail every later one.
    table.code.errorCode = 0;
    return Expr4Ptr(expr4parseLow(table.data, text));
  }
};

TEST_F(Compile, StepsInPostfixOrder) {
  // Operators are rendered with the operand-type letters of the overload chosen, so ranges ('+AA')
  // and numbers ('+nn') pick different entries. A stray ')' or ',' ends the expression. STR keeps
  // (length, decimals), with decimals clamped so STR(NF,5,5) gives (5,3) and STR(NF,-1) falls back
  // to (10,0). SUBSTR stores a zero-based start, and its count is cut to the field:
  // SUBSTR(CF,4,10) on the six-wide CF gives (3,3).
  const CompileCase cases[] = {
      // assignment binds last; ranges add cell by cell
      {"L3 = L1 + L2", "L3 L1 L2 +AA =AA", 0},
      {"H5L3 = H1L3 / H2L3", "H5L3 H1L3 H2L3 /AA =AA", 0},
      {"L5 == L1 + L2 + L3", "L5 L1 L2 +AA L3 +AA ==AA", 0},
      {"L1 = 5", "L1 5 =An", 0},
      {"5 >= L3", "5 L3 >=nA", 0},
      {"L3@2", "L3 2 @An", 0},
      {"'TAB001'->L5", "'TAB001' L5 ->CA", 0},
      {"PTOTAL(L1)", "L1 PTOTALA", 0},
      {"PTOTAL('TAB001'->L1@2)", "'TAB001' L1 ->CA 2 @An PTOTALA", 0},
      // priorities and grouping
      {"1+2*3", "1 2 3 *nn +nn", 0},
      {"(1+2)*3", "1 2 +nn 3 *nn", 0},
      {"1-2-3", "1 2 -nn 3 -nn", 0},
      {"2^3*4", "2 3 ^nn 4 *nn", 0},
      {"2**3", "2 3 **nn", 0},
      {"NF <= 5 .AND. NF <> 4", "NF 5 <=nn NF 4 <>nn .AND.2", 0},
      {"LA .AND. LB .AND. LC", "LA LB LC .AND.3", 0},
      {"LA .AND. LB .OR. LC", "LA LB .AND.2 LC .OR.2", 0},
      {"LA .OR. LB .AND. LC .OR. LF", "LA LB LC .AND.2 LF .OR.3", 0},
      {".NOT. NF == 5", "NF 5 ==nn .NOT.L", 0},
      {".NOT. LA .AND. LB", "LA .NOT.L LB .AND.2", 0},
      {"la .and. .t.", "LA .T. .AND.2", 0},
      {"CF == 'ab' .OR. CF==[x]", "CF 'ab' ==CC CF 'x' ==CC .OR.2", 0},
      {"STAT=='0' .OR. STAT==' '", "STAT '0' ==CC STAT ' ' ==CC .OR.2", 0},
      // signs and literals
      {"-5", "-5", 0},
      {"+5 - -2.5", "5 -2.5 -nn", 0},
      {".5*2", "0.5 2 *nn", 0},
      {"'abc", "'abc'", 0},
      {"h1l1", "H1L1", 0},
      {"H1L1", "H1L1", 0},
      {"CF->", nullptr, -420},
      {"DF + 1", "DF 1 +dn", 0},
      {"DF - DF", "DF DF -dd", 0},
      {"H1L1 = 5) + 7", "H1L1 5 =An", 0},
      {"LA,LB", "LA", 0},
      // functions and their constant arguments
      {"STR(NF)", "NF STRn(10,0)", 0},
      {"STR(NF,6,2)", "NF STRn(6,2)", 0},
      {"STR(NF,5,5)", "NF STRn(5,3)", 0},
      {"STR(NF,-1)", "NF STRn(10,0)", 0},
      {"SUBSTR(CF,2,3)", "CF SUBSTRC(1,3)", 0},
      {"SUBSTR(CF,4,10)", "CF SUBSTRC(3,3)", 0},
      {"LEFT(CF,2)", "CF LEFTC(0,2)", 0},
      {"upper(CF)+DTOS(DF)", "CF UPPERC DF DTOSD +CC", 0},
      {"DTOC(DF+1)", "DF 1 +dn DTOCd", 0},
      {"IIF(LF, 1, NF)", "LF 1 NF IIFLnn", 0},
      {"DATE()", "DATE", 0},
      {"\xD4\xC2()", "\xD4\xC2", 0},
      {"\xD4\xC2 == '2'", "\xD4\xC2 '2' ==CC", 0},
  };
  for (const CompileCase& c : cases) {
    SCOPED_TRACE(c.text);
    Expr4Ptr e = compile(c.text);
    if (c.steps) {
      ASSERT_TRUE(e) << "error " << table.code.errorCode;
      EXPECT_EQ(describe(e.get()), c.steps);
    } else {
      EXPECT_FALSE(e);
      EXPECT_EQ(table.code.errorCode, c.error);
    }
  }
}

// Lengths follow the operands: CF+CG is 6+3=9, SUBSTR(CF,5,9) keeps the 2 characters left of six,
// and a computed number 'n' is 8 bytes against NF's 10. A reference 'A' has length 3 alone and 0
// once combined.
TEST_F(Compile, ResultTypesAndLengths) {
  struct {
    const char* text;
    char type;
    int len;
  } cases[] = {
      {"CF", 'C', 6},        {"NF", 'N', 10},          {"NF+0", 'n', 8},   {"DF", 'D', 8},
      {"DF+0", 'd', 8},      {"LF", 'L', 4},           {"CF+CG", 'C', 9},  {"TRIM(CF)", 'C', 6},
      {"STR(NF,7,1)", 'C', 7}, {"SUBSTR(CF,5,9)", 'C', 2}, {"TIME()", 'C', 8}, {"DTOC(DF)", 'C', 8},
      {"L1", 'A', 3},        {"L1+L2", 'A', 0},        {"MF", 'C', 1024},  {"\xD4\xC2", 'C', 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Expr4Ptr e = compile(c.text);
    ASSERT_TRUE(e);
    EXPECT_EQ(expr4resultType(e.get()), c.type);
    EXPECT_EQ(expr4resultLength(e.get()), c.len);
  }
  // Key lengths differ from result lengths: a number key takes 8 bytes and a logical key 1.
  EXPECT_EQ(expr4keyLength(compile("NF").get()), 8);
  EXPECT_EQ(expr4keyLength(compile("LF").get()), 1);
  EXPECT_STREQ(expr4sourceText(compile("CF + CG").get()), "CF + CG");
  EXPECT_STREQ(expr4sourceText(nullptr), "");
}

TEST_F(Compile, ErrorsAreReportedWithTheirTexts) {
  // Builds 21 operands joined by .AND. (-440); deep opens 33 parentheses, and longText is a
  // 602-character literal, both -920.
  std::string many = "LA";
  for (int i = 0; i < 20; ++i) many += " .AND. LA";
  std::string deep(33, '(');
  deep += "1";
  std::string longText = "'" + std::string(600, 'x') + "'";
  const CompileCase cases[] = {
      {"XX->CF", nullptr, -420},
      {"'tab001'->L5", nullptr, -420},
      {"'TAB0011'->L5", nullptr, -420},
      {"'../../x'->L5", nullptr, -420},
      {"CF->L5", nullptr, -420},
      {"IIF(LF, CF, CG)", nullptr, -422},
      {"SUBSTR(CF,NF,3)", nullptr, -425},
      {"STR(NF,NF)", nullptr, -425},
      {"LEFT(CF,NF)", nullptr, -425},
      {"UPPER(CF, CF)", nullptr, -430},
      {"DATE(1)", nullptr, -430},
      {"SUBSTR(CF,2)", nullptr, -430},
      {many.c_str(), nullptr, -440},
      {"(NF", nullptr, -450},
      {"UPPER(CF", nullptr, -450},
      {"CF + NF", nullptr, -460},
      {"UPPER(NF)", nullptr, -460},
      {"LF .AND. NF", nullptr, -460},
      {"1.AND.2", nullptr, -460},
      {"L1@L2", nullptr, -460},
      {"5 = L1", nullptr, -460},
      {"FOO(1)", nullptr, -470},
      {"CF CG", nullptr, -480},
      {"L1:L3", nullptr, -480},
      {"NF # 2", nullptr, -480},
      {"-H1L1", nullptr, -490},
      {"NF +", nullptr, -490},
      {"", nullptr, -490},
      {"ABCDEFGHIJK", nullptr, -490},
      {deep.c_str(), nullptr, -920},
      {longText.c_str(), nullptr, -920},
      {"NOSUCH", nullptr, -210},
  };
  // Each case must fail, record its code and show exactly one information message beginning with
  // the bare error4message for that code.
  for (const CompileCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Cleared per case so count and lastText see only this compile's message.
    seam.events.clear();
    EXPECT_FALSE(compile(c.text));
    EXPECT_EQ(table.code.errorCode, c.error);
    ASSERT_EQ(seam.count(testsupport::SeamEvent::Information), 1);
    QString shown = seam.lastText();
    EXPECT_TRUE(shown.startsWith(error4message(c.error))) << shown.toStdString();
  }
}

// The details are the offending token and then the whole source. For a wrong argument count they
// are the source, the word Function and the function name.
TEST_F(Compile, DetailsOfTheMessages) {
  compile("XX->CF");
  EXPECT_EQ(seam.lastText(), error4message(-420, "XX", "XX->CF"));
  compile("UPPER(CF, CF)");
  EXPECT_EQ(seam.lastText(), error4message(-430, "UPPER(CF, CF)", "Function", "UPPER"));
  compile("NOSUCH + 1");
  EXPECT_EQ(seam.lastText(), error4message(-210, "NOSUCH", "NOSUCH + 1"));
}

TEST_F(Compile, SwitchesAndARecordedErrorSilenceOrRefuse) {
  // Expression errors not reported: nothing shown, nothing recorded.
  table.code.errExpr = 0;
  EXPECT_FALSE(compile("CF CG"));
  EXPECT_EQ(table.code.errorCode, 0);
  table.code.errFieldName = 0;
  EXPECT_FALSE(compile("NOSUCH"));
  EXPECT_TRUE(seam.events.empty());
  // A negative error code refuses at once, silently.
  table.code.errExpr = 1;
  table.code.errorCode = -60;
  EXPECT_FALSE(expr4parseLow(table.data, "1+1"));
  EXPECT_TRUE(seam.events.empty());
  // Errors off: recorded, not shown.
  table.code.errorCode = 0;
  table.code.errOff = 1;
  EXPECT_FALSE(expr4parseLow(table.data, "CF CG"));
  EXPECT_EQ(table.code.errorCode, -480);
  EXPECT_TRUE(seam.events.empty());
}

TEST_F(Compile, NameAtTheEndOfTheTextAndCellRefKinds) {
  // A name that ends the text is read without running past it.
  EXPECT_TRUE(compile("NF"));
  // Whitespace after a final name is skipped, not read as another token.
  EXPECT_TRUE(compile("NF \t\n"));
  struct {
    const char* text;
    int kind;
  } kinds[] = {{"H3", 1}, {"L5", 2}, {"H3L5", 3}, {"h3", 0}, {"H", 0}, {"HL5", 0},
               {"H3L", 0}, {"L5H3", 0}, {"H03L007", 3}, {"H3L5X", 0}, {"", 0}};
  // 1 for Hn, 2 for Ln, 3 for HnLm and 0 for anything else, including lowercase, a missing number,
  // reversed order and trailing text; leading zeros are accepted.
  for (const auto& k : kinds) EXPECT_EQ(cellRefKind(k.text), k.kind) << k.text;
}

}  // namespace
