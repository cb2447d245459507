// STR's decimals argument is a constant of any size: it is held to 0..15 (and
// to the length less 2) before anything converts it, in a formula and in the
// key or filter of an index tag. The kept fuzzing input is the formula that
// once overflowed the conversion.
#include "data/formula/expr4_tag_engine.h"
#include "expr4_fixture.h"
#include "support/scripted_seam.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

std::string keptFormula() {
  std::ifstream in(std::string(ZEMB_SOURCE_DIR) + "/fuzz/regressions/formula/repro-str-decimals-ub.txt");
  std::string text{std::istreambuf_iterator<char>(in), {}};
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

class StrDecimals : public ::testing::Test {
 protected:
  formulatest::FormulaTable table;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};

  std::string value(const std::string& text) {
    table.code.errorCode = 0;
    Expr4Ptr e(expr4parseLow(table.data, text));
    if (!e) return "compile error";
    char* result = nullptr;
    const int len = expr4evaluate(e.get(), &result);
    return len < 0 ? "evaluation error" : std::string(result, static_cast<std::size_t>(len));
  }
};

TEST_F(StrDecimals, AreHeldToTheirRange) {
  const std::string kept = keptFormula();
  ASSERT_EQ(kept, "STR(1,10,3000000000)");
  const std::pair<std::string, std::string> cases[] = {
      {kept, "1.00000000"},                                   // at most length - 2
      {"STR(1,20,3000000000)", "   1.000000000000000"},       // at most 15
      {"STR(1,20,16)", "   1.000000000000000"},
      {"STR(1,10,-3000000000)", "         1"},                // negative: none
      {"STR(1,10,-1)", "         1"},
      {"STR(1,10,99999999999999999999)", "1.00000000"},
      {"STR(12.5,6,2)", " 12.50"},                            // in range: as given
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(value(text), expected) << text;
  EXPECT_EQ(seam.events.size(), 0u);
}

TEST_F(StrDecimals, AreHeldToTheirRangeInTagKeysAndFilters) {
  installFormulaEngine();
  const std::string kept = keptFormula();
  const std::string filter = kept + " == '1.00000000'";
  const TAG4INFO tags[] = {{"KEY", kept.c_str(), nullptr, 0, 0},
                           {"FILTERED", "CF", filter.c_str(), 0, 0},
                           {nullptr, nullptr, nullptr, 0, 0}};
  ASSERT_TRUE(i4create(table.data, nullptr, tags)) << table.code.errorCode;
  Tag4 key(*table.data, "KEY");
  EXPECT_EQ(key.keyLength(), 10);
  d4tagSelect(table.data, key);
  EXPECT_EQ(d4seek(table.data, "1.00000000"), 0);
  d4tagSelect(table.data, Tag4(*table.data, "FILTERED"));
  EXPECT_EQ(d4orderCount(table.data), 1);
}

}  // namespace
