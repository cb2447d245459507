// Exact totals of numeric fields: every field the digit reader adds is
// added with exactly the value the field reader reads from its text, times
// 10^decimals; a text it does not add is named for the caller (and never
// half added); texts as the engine writes them are always added.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/dbf/number_text.h"
#include "dbf_test_util.h"
#include "platform/dbf/record_digits.h"
#include "support/digit_vectors.h"

namespace {

using dbf::DigitField;
using dbf::RecordDigits;

using DigitsOnAndOff = testsupport::DigitVectorsOnAndOff;

struct Record {
  std::vector<DigitField> fields;
  std::string bytes = " ";
  void add(const std::string& text, int dec) {
    fields.push_back({static_cast<int>(bytes.size()), static_cast<int>(text.size()), dec});
    bytes += text;
  }
  std::string_view text(std::size_t i) const {
    return {bytes.data() + fields[i].offset, static_cast<std::size_t>(fields[i].len)};
  }
  // Adds the record `times` times and checks every total. written: which
  // texts the engine wrote (those must be added).
  void expectExact(const std::string& what, int times = 3, const std::vector<bool>& written = {}) const {
    RecordDigits digits;
    digits.describe(fields, static_cast<int>(bytes.size()));
    std::vector<std::int64_t> totals(digits.width(), 0);
    std::vector<int> missed(fields.size());
    std::vector<char> wasMissed(fields.size(), 0);
    for (int t = 0; t < times; ++t) {
      const std::size_t n = digits.enabled() ? digits.add(bytes.data(), totals.data(), missed.data()) : 0;
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_GE(digits.slotOf(missed[i]), 0) << what << ": a field never added was named";
        wasMissed[static_cast<std::size_t>(missed[i])] = 1;
      }
    }
    for (std::size_t f = 0; f < fields.size(); ++f) {
      const int slot = digits.slotOf(static_cast<int>(f));
      const std::string shown = what + ": \"" + std::string(text(f)) + "\" N(" + std::to_string(fields[f].len) + "," +
                                std::to_string(fields[f].dec) + ")";
      EXPECT_EQ(slot >= 0, digits.enabled() && dbf::laneFits(fields[f])) << shown;
      if (slot < 0) continue;
      const std::int64_t total = totals[static_cast<std::size_t>(slot)];
      if (wasMissed[f]) {
        EXPECT_EQ(total, 0) << shown << " was named and added";
        EXPECT_FALSE(f < written.size() && written[f]) << shown << " as the engine writes it was not added";
        continue;
      }
      // At most 15 digits: the double the field reader gives, times
      // 10^decimals, is nearest to the integer the digits spell.
      const double value = dbf::leadingNumber(text(f)) * std::pow(10.0, fields[f].dec);
      EXPECT_EQ(total, times * std::llround(value)) << shown;
    }
  }
};

TEST_P(DigitsOnAndOff, EveryTextAddsWhatTheFieldReaderReads) {
  for (const dbftest::NumberText& c : dbftest::kNumberTexts) {
    Record alone;
    alone.add(c.text(), c.dec);
    alone.expectExact("alone");
    Record among;  // the same text twice in one quad, and in the next
    among.add("   1.5", 1);
    among.add(c.text(), c.dec);
    among.add("      -42", 0);
    among.add(c.text(), c.dec);
    among.add("   77.125", 3);
    among.add(c.text(), c.dec);
    among.expectExact("among others");
  }
}

TEST_P(DigitsOnAndOff, RandomRecordsAddWhatTheFieldReaderReads) {
  std::mt19937_64 rng(1215);
  const char noise[] = "0123456789  -.+-0 9x\x80";
  for (int r = 0; r < 2000; ++r) {
    Record rec;
    std::vector<bool> written;
    const int count = 1 + static_cast<int>(rng() % 40);
    for (int j = 0; j < count; ++j) {
      const int len = 1 + static_cast<int>(rng() % 20);
      const int dec = rng() % 4 == 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(len));
      std::string text;
      bool byEngine = false;
      if (rng() % 4 != 0) {
        const double v = static_cast<double>(static_cast<std::int64_t>(rng() % 2000000000000ULL) - 1000000000000LL) / 1000.0;
        auto formatted = dbf::formatNumber(v, len, dec);
        byEngine = formatted.has_value();
        text = formatted ? *formatted : std::string(static_cast<std::size_t>(len), '*');
      } else {
        for (int k = 0; k < len; ++k) text += noise[rng() % (sizeof noise - 1)];
      }
      rec.add(text, dec);
      written.push_back(byEngine);
    }
    rec.expectExact("record " + std::to_string(r), 1 + static_cast<int>(rng() % 5), written);
  }
}

TEST_P(DigitsOnAndOff, TheLargestTotalsTakeTheSafeNumberOfAdds) {
  Record rec;
  rec.add("999999999999999", 0);
  rec.add("-99999999999.999", 3);
  rec.expectExact("largest", RecordDigits::kSafeAdds);
}

INSTANTIATE_TEST_SUITE_P(RecordDigits, DigitsOnAndOff, ::testing::Values(true, false), testsupport::vectorsName);

}  // namespace
