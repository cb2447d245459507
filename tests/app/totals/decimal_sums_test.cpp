// Exact sums of field texts: what adding the stored decimals by hand gives,
// rounded once when written.
#include "app/totals/decimal_sums.h"

#include "platform/dbf/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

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

// The cells of an aggregation are read sixteen bytes at a time where they
// are in the engine's own form; every text, in that form or not, must read
// as scaledValue reads it.
TEST(FieldScale, ReadsEveryTextAsScaledValueDoes) {
  struct Layout {
    int len, dec, scale;
  } layouts[] = {{14, 2, 2}, {12, 2, 4}, {8, 0, 0},  {16, 3, 3}, {10, 0, 2},
                 {9, 2, 1},  {5, 1, 1},  {20, 4, 4}, {16, 0, 0}, {8, 7, 7}};
  const char* odd[] = {"",       "+5",     "12.3",  "1.2.3", "abc",  "-",      " - ",   "1 2",   "12.345678",
                       "-0.00",  ".5",     "-.50",  "7.",    "1e3",  "--1",    "- 1",   "0.005", "99999999999999999999",
                       "12.34 ", "\t1.00", "1,000", "-12",   "00012", "9.9999", "-0",   "+-1"};
  std::mt19937_64 rng(11);
  for (const Layout& l : layouts) {
    const FieldScale scale(l.len, l.dec, l.scale);
    std::vector<std::string> texts;
    for (const char* t : odd) {
      std::string s(t);
      if (static_cast<int>(s.size()) > l.len) s.resize(static_cast<std::size_t>(l.len));
      const std::string pad(static_cast<std::size_t>(l.len) - s.size(), ' ');
      texts.push_back(pad + s);  // right-justified
      texts.push_back(s + pad);  // left-justified
    }
    // Numbers as the engine writes them, of every size the field holds.
    for (int i = 0; i < 20000; ++i) {
      const int digits = 1 + static_cast<int>(rng() % 17);
      double v = static_cast<double>(rng() % static_cast<std::uint64_t>(std::pow(10.0, digits))) / std::pow(10.0, l.dec);
      if (rng() % 2) v = -v;
      if (auto text = dbf::formatNumber(v, l.len, l.dec)) texts.push_back(*text);
    }
    for (const std::string& t : texts) {
      ASSERT_EQ(static_cast<int>(t.size()), l.len);
      ASSERT_TRUE(scale.read(t.data()) == scaledValue(t, l.scale))
          << '"' << t << "\" in " << l.len << "," << l.dec << " at " << l.scale;
    }
  }
}

// A sum's text, digit by digit, as the reference for the written text.
std::string digitByDigit(__int128 v, int width, int dec) {
  const bool negative = v < 0;
  unsigned __int128 m = negative ? static_cast<unsigned __int128>(-v) : static_cast<unsigned __int128>(v);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m > 0);
  while (static_cast<int>(digits.size()) <= dec) digits.insert(digits.begin(), '0');
  const std::size_t whole = digits.size() - static_cast<std::size_t>(dec);
  std::string out = (negative ? "-" : "") + digits.substr(0, whole) + (dec > 0 ? "." + digits.substr(whole) : "");
  return static_cast<int>(out.size()) > width ? std::string() : std::string(static_cast<std::size_t>(width) - out.size(), ' ') + out;
}

TEST(DecimalSum, WritesEverySumDigitByDigit) {
  std::mt19937_64 rng(5);
  for (int i = 0; i < 100000; ++i) {
    __int128 v = static_cast<__int128>(rng() % static_cast<std::uint64_t>(std::pow(10.0, 1 + static_cast<int>(rng() % 19))));
    if (i % 7 == 0) v = v * static_cast<__int128>(rng() >> 4) + static_cast<__int128>(rng());  // past 64 bits
    if (rng() % 2) v = -v;
    const int dec = static_cast<int>(rng() % 7);
    const int width = 1 + static_cast<int>(rng() % 45);
    ASSERT_EQ(DecimalSum::ofScaled(v, dec).format(width, dec), digitByDigit(v, width, dec))
        << static_cast<long long>(v) << " in " << width << "," << dec;
  }
}

}  // namespace
