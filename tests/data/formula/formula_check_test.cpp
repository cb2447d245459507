// The formula text check: the operator rule, one kind of reference, and row
// and column numbers inside the table, each with its message.
#include "data/formula/formula_check.h"
#include "support/scripted_seam.h"

#include <gtest/gtest.h>

namespace {

// checkFormula takes 20 rows and 10 columns here. It returns 1 to pass, or 0 after one beep and
// one information event with a fixed caption. A formula must use one kind of reference only: Ln,
// Hn or HnLm. H0 passes, while row 21 and column 11 or more fail, even with leading zeros or a
// very long number. With condition 1, a single '=' is refused; with 0, only the '=' form passes.
TEST(FormulaCheck, MessagesAndResults) {
  struct {
    const char* text;
    int condition;
    const char* message;  // nullptr when the text passes
  } cases[] = {
      {"L5 > 100", 1, nullptr},
      {"L12 > 100", 1, "列号超出范围!"},
      {"H3 > H2", 1, nullptr},
      {"H3 > L2", 1, "单元类型不匹配!"},
      {"H3L2 >= H1L1 + H2", 1, "单元类型不匹配!"},
      {"H21L1 == 0", 1, "行号超出范围!"},
      {"H21L11 == 0", 1, "列号超出范围!"},
      {"H0L1 == 0", 1, nullptr},
      {"L3 <> L2", 1, nullptr},
      {"L3 = L2", 1, "输入的运算符不对!"},
      {"L3 = L1 + L2", 0, nullptr},
      {"L3 == L1 + L2", 0, "输入的运算符不对!"},
      {"L3 >= L1", 0, "输入的运算符不对!"},
      {"PTOTAL(L1) + L2", 0, nullptr},
      {"l5 == L99x", 1, nullptr},
      {"UPPER(CODE) == 'A' .AND. L2 > 0", 1, nullptr},
      {"L0000000000000000000000000000007 > 1", 1, nullptr},
      {"L99999999999999999999999999 > 1", 1, "列号超出范围!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new seam per case, so beeps and events count from zero.
    testsupport::ScriptedSeam seam;
    ui::ScopedSeam scoped(seam);
    EXPECT_EQ(checkFormula(c.text, 20, 10, c.condition), c.message ? 0 : 1);
    if (c.message) {
      EXPECT_EQ(seam.beeps, 1);
      ASSERT_EQ(seam.events.size(), 1u);
      EXPECT_EQ(seam.events[0].text, QString::fromUtf8(c.message));
      EXPECT_EQ(seam.events[0].caption, QStringLiteral("提示信息"));
    } else {
      EXPECT_TRUE(seam.events.empty());
    }
  }
}

TEST(FormulaCheck, ScanResults) {
  // scan returns 0 for a valid text, -2 for a column out of range, -3 for a row out of range and
  // -1 for mixed reference kinds. The highest column and row are kept after the scan.
  EXPECT_EQ(checkExpr("H3L4 + H2L9", 5, 9).scan(), 0);
  EXPECT_EQ(checkExpr("H3L4 + H2L10", 5, 9).scan(), -2);
  EXPECT_EQ(checkExpr("H6L4", 5, 9).scan(), -3);
  EXPECT_EQ(checkExpr("H6L10", 5, 9).scan(), -2);  // columns are checked first
  EXPECT_EQ(checkExpr("L1 + H1", 5, 9).scan(), -1);
  checkExpr c("H3L4 + H2L9", 5, 9);
  c.scan();
  EXPECT_EQ(c.highestCol(), 9);
  EXPECT_EQ(c.highestRow(), 3);
}

}  // namespace
