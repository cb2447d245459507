// Row sums of many records are the exact sums of their texts, whether the
// columns are added four at a time as integers of digits or field by field:
// blanks, odd texts, a column read at more decimals than it has, a column
// wider than a lane, a column the source lacks, and more records per row than
// a 64-bit digit total may take before it moves into the sum.
#include "app/totals/unit_sums.h"

#include "platform/dbf/dbf.h"
#include "support/digit_vectors.h"
#include "platform/dbf/number_text.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using RowSumsOnAndOff = testsupport::DigitVectorsOnAndOff;

TEST_P(RowSumsOnAndOff, SumsAreTheSumsOfTheTextsAddedOneByOne) {
  QTemporaryDir dir;
  Code4 settings;
  settings.safety = 0;
  // Source columns A1..A5; the target has A1..A4 and A6 (which the source
  // lacks), A2 at two more decimals than the source writes.
  Field4info s;
  s.add("SA01", 'C', 9);
  s.add("LN", 'N', 3);
  s.add("A1", 'N', 14, 2);
  s.add("A2", 'N', 10, 0);
  s.add("A3", 'N', 20, 4);
  s.add("A4", 'N', 8, 1);
  s.add("A5", 'N', 16, 3);
  Field4info t;
  t.add("MA01", 'C', 9);
  t.add("LN", 'N', 3);
  t.add("A1", 'N', 20, 2);
  t.add("A2", 'N', 20, 2);
  t.add("A3", 'N', 20, 4);
  t.add("A4", 'N', 16, 1);
  t.add("A6", 'N', 10, 2);
  t.add("A5", 'N', 20, 3);
  Data4* source = d4create(settings, dir.filePath("S.DBF").toStdString().c_str(), s);
  Data4* target = d4create(settings, dir.filePath("T.DBF").toStdString().c_str(), t);
  ASSERT_TRUE(source && target);

  const char* odd[] = {"", "-", "-0.0", "+5", "1 2", "abc", "12.345", "-.5", " 7 "};
  const int rows = 4;
  const int sourceCols = 5;
  const int scaleOf[sourceCols] = {2, 2, 4, 1, 3};  // the sums' decimals
  std::vector<DecimalSum> want;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < sourceCols; ++c) want.emplace_back(scaleOf[c]);

  zemb::RowSums sums(source, 3, target, 3, rows);
  ASSERT_EQ(sums.columns(), 6);
  std::mt19937_64 rng(40);
  // Row 0 takes more records than one digit total may, row 1 a few, row 2
  // more than one digit total may of the largest values, row 3 none.
  const int records[rows] = {dbf::RecordDigits::kSafeAdds * 2 + 17, 250, dbf::RecordDigits::kSafeAdds * 2, 0};
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < records[r]; ++k) {
      d4appendStart(source, 0);
      d4blank(source);
      for (int c = 0; c < sourceCols; ++c) {
        Field4* f = d4fieldJ(source, c + 3);
        const auto len = static_cast<std::size_t>(f->len());
        const auto dec = static_cast<std::size_t>(f->decimals());
        const int kind = r == 2 ? 1 : static_cast<int>(rng() % 20);
        std::string text;
        if (kind == 0) {
          text = odd[rng() % std::size(odd)];  // left-justified, as another program may write it
        } else if (kind == 1) {                // the largest the field holds
          text = std::string(len - (dec ? dec + 1 : 0), '9') + (dec ? "." + std::string(dec, '9') : "");
        } else if (kind != 2) {  // kind 2 stays blank
          const double v = static_cast<double>(static_cast<std::int64_t>(rng() % 20000000) - 10000000) / 1000.0;
          text = *dbf::formatNumber(v, f->len(), f->decimals());
        }
        text.resize(len, ' ');
        std::memcpy(d4record(source) + f->offset(), text.data(), len);
        want[static_cast<std::size_t>(r * sourceCols + c)].add(text);
      }
      sums.addRecord(r);
    }
  // Target column -> source column (-1: none).
  const int from[] = {0, 1, 2, 3, -1, 4};
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 6; ++c) {
      const DecimalSum& got = sums.at(r, c);
      if (from[c] < 0) {
        EXPECT_TRUE(got.isZero());
        continue;
      }
      const DecimalSum& w = want[static_cast<std::size_t>(r * sourceCols + from[c])];
      EXPECT_EQ(got.format(40, got.scale()), w.format(40, got.scale())) << "row " << r << " column " << c;
    }
  // Adding after reading goes on from the sums read.
  sums.addRecord(0);
  want[0].add(std::string_view(d4fieldJ(source, 3)->ptr(), 14));
  EXPECT_EQ(sums.at(0, 0).format(40, 2), want[0].format(40, 2));
  d4close(source);
  d4close(target);
}

TEST(UnitSet, KeepsEachCodeOnceInTheOrderFirstMet) {
  zemb::UnitSet units;
  std::vector<std::string> order;
  for (int i = 0; i < 5000; ++i) {
    const std::string code = std::to_string((i * 7919) % 3001);  // every code met once or twice
    const int before = static_cast<int>(units.codes.size());
    const int u = units.add(code);
    if (u == before) order.push_back(code);
    ASSERT_EQ(units.codes[static_cast<std::size_t>(u)], code);
  }
  EXPECT_EQ(units.codes, order);
  EXPECT_EQ(units.codes.size(), 3001u);
  EXPECT_EQ(units.takesPart.size(), 3001u);
  for (std::size_t u = 0; u < order.size(); ++u) ASSERT_EQ(units.find(order[u]), static_cast<int>(u));
  EXPECT_EQ(units.find("3001"), -1);
  EXPECT_EQ(units.find(""), -1);
  EXPECT_EQ(zemb::UnitSet().find("1"), -1);
}

INSTANTIATE_TEST_SUITE_P(RowSums, RowSumsOnAndOff, ::testing::Values(true, false), testsupport::vectorsName);

}  // namespace
