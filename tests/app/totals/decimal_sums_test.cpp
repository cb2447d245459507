// Exact sums of field texts: what adding the stored decimals by hand gives,
// rounded once when written.
#include "app/totals/decimal_sums.h"

#include <gtest/gtest.h>

namespace {

TEST(DecimalSum, AddsTheStoredDecimalsExactly) {
  DecimalSum s(2);
  for (int i = 0; i < 1000; ++i) s.add("   0.10");
  for (int i = 0; i < 1000; ++i) s.add("0.20");
  EXPECT_EQ(s.format(12, 2), "      300.00");
  DecimalSum t(2);
  t.add("1234567890123.45");
  t.add("0.01");
  t.add("-0.46");
  EXPECT_EQ(t.format(20, 2), "    1234567890123.00");
  // Nineteen digits, the most a plain field text holds, and past them.
  DecimalSum u(0);
  u.add("9999999999999999999");
  u.add(" 99999999999999999999");
  EXPECT_EQ(u.format(21, 0), "109999999999999999998");
}

TEST(DecimalSum, ReadsTextsAsTheEngineDoes) {
  struct Case {
    const char* text;
    const char* stored;  // at two decimals, width 8
  } cases[] = {{"", "    0.00"},      {"   ", "    0.00"}, {"abc", "    0.00"}, {" 12abc", "   12.00"},
               {"-1.5", "   -1.50"}, {"+2", "    2.00"},  {".5", "    0.50"},  {"1.005", "    1.01"},
               {"-1.005", "   -1.01"}, {"1.0049", "    1.00"}, {"007", "    7.00"},
               // blanks inside or after, a second point, no integer digits
               {"1 2", "    1.00"},      {"  12.34  ", "   12.34"}, {"1.2.3", "    1.20"}, {"-.5", "   -0.50"}};
  for (const auto& c : cases) {
    DecimalSum s(2);
    s.add(c.text);
    EXPECT_EQ(s.format(8, 2), c.stored) << '"' << c.text << '"';
  }
}

TEST(DecimalSum, RoundsOnceWhenWrittenAndRefusesWhatDoesNotFit) {
  DecimalSum s(2);
  s.add("0.25");
  s.add("0.25");
  s.add("0.05");
  EXPECT_EQ(s.format(5, 1), "  0.6");  // 0.55 rounded once, half away from zero
  EXPECT_EQ(s.format(5, 0), "    1");
  EXPECT_EQ(s.format(6, 3), " 0.550");
  DecimalSum n(1);
  n.add("-0.04");
  EXPECT_EQ(n.format(4, 1), " 0.0");  // no minus sign on zero
  DecimalSum wide(0);
  wide.add("99999");
  wide.add("1");
  EXPECT_EQ(wide.format(5, 0), "");
  EXPECT_EQ(wide.format(6, 0), "100000");
}

TEST(DecimalSum, DividesRoundingHalfAwayFromZero) {
  struct Case {
    long long scaled;
    long n;
    const char* stored;  // at one decimal, width 6
  } cases[] = {{250, 4, "   6.3"}, {-250, 4, "  -6.3"}, {249, 4, "   6.2"}, {100, 3, "   3.3"}, {7, 1, "   0.7"}};
  for (const auto& c : cases)
    EXPECT_EQ(DecimalSum::ofScaled(c.scaled, 1).dividedBy(c.n).format(6, 1), c.stored) << c.scaled << "/" << c.n;
}

}  // namespace
