// The fast reading and writing of number field texts against the general
// routines, and values written and read back through the engine and
// python3-dbf.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>

#include "dbf_test_util.h"
#include "platform/dbf/number_text.h"

namespace {

using dbftest::sameDouble;
using dbftest::TempDir;

TEST(DbfNumberText, ReadingAgreesWithTheGeneralParserOverATableOfTexts) {
  const char* texts[] = {
      "", " ", "          ", "0", "-0", "  -0.00", "+0", "1", "-1", "+7", "+-7", "-+7", "--1", "- 5", "+ 5",
      "5.", "-5.", ".5", "-.5", ".", "-.", "-", "+", "1.2.3", "12a", "  12  ", "1e5", "0x10", "inf", "nan",
      "  123.45", "-123.45", "0.1", "0.2", "0.3", "   -0.07", "999999.99", "-99999.99", "1234567.891",
      "9999999999999999999", "-9999999999999999999", "99999999999999999999", "12345678901234567890",
      "9007199254740992", "9007199254740993", "-9007199254740993", "900719925474099.3", "90071992547409.93",
      "0.0000000000000000000001", "0.00000000000000000000001", "1.0000000000000000000000",
      "123456789.123456789", "-0.000000001", "99999999999999.9999", "4503599627370495.5",
      "00000000000000000001", "0000000000000000000.5", "17976931348623157" };
  for (const char* t : texts) EXPECT_TRUE(sameDouble(dbf::leadingNumber(t), dbf::leadingNumberGeneral(t))) << '"' << t << '"';
  // Every width from 1 to 20 with every count of decimals it takes, digits
  // from a seed, with and without a sign, right-justified as fields hold them.
  std::mt19937_64 rng(42);
  for (int width = 1; width <= 20; ++width)
    for (int dec = 0; dec <= width - 2 || dec == 0; ++dec)
      for (int k = 0; k < 200; ++k) {
        std::string body;
        int intDigits = width - (dec ? dec + 1 : 0) - static_cast<int>(rng() % 2);
        bool negative = intDigits > 1 && rng() % 2;
        if (negative) --intDigits;
        for (int i = 0; i < std::max(intDigits, 1); ++i) body += static_cast<char>('0' + rng() % 10);
        if (k == 0) body = std::string(static_cast<std::size_t>(std::max(intDigits, 1)), '9');  // the largest
        if (dec) {
          body += '.';
          for (int i = 0; i < dec; ++i) body += static_cast<char>('0' + (k == 0 ? 9 : rng() % 10));
        }
        if (negative) body = "-" + body;
        if (static_cast<int>(body.size()) > width) continue;
        std::string field = std::string(static_cast<std::size_t>(width) - body.size(), ' ') + body;
        ASSERT_TRUE(sameDouble(dbf::leadingNumber(field), dbf::leadingNumberGeneral(field))) << '"' << field << '"';
      }
}

// A value that mostly fits a field of width,dec: as many digits as the
// width takes, sometimes negative, sometimes zero.
double randomValueForWidth(std::mt19937_64& rng, int width, int dec) {
  const int digits = std::max(1, std::min(17, width - (dec > 0 ? dec + 1 : 0) + dec - 1));
  const double m = static_cast<double>(rng() % static_cast<std::uint64_t>(std::pow(10.0, digits)));
  double v = m / std::pow(10.0, dec);
  if (rng() % 8 == 0) v = 0;
  return rng() % 2 ? -v : v;
}

// fieldNumber reads a text of exactly `width` bytes held in a buffer of that
// size (so that a read beyond it shows under the address sanitizer).
double fieldNumberOf(const std::string& text, int dec) {
  std::unique_ptr<char[]> buf(new char[text.size()]);
  std::memcpy(buf.get(), text.data(), text.size());
  return dbf::fieldNumber(buf.get(), static_cast<int>(text.size()), dec);
}

std::string rightJustified(const std::string& body, int width) {
  if (static_cast<int>(body.size()) >= width) return body.substr(0, static_cast<std::size_t>(width));
  return std::string(static_cast<std::size_t>(width) - body.size(), ' ') + body;
}

TEST(DbfNumberText, FieldReadingAgreesWithTheLeadingNumberForEveryShapeAndOddText) {
  // Bodies in the engine's form and around it: signs, "-0", blanks, the
  // largest values, 2^53 and beyond, and texts that must take the general path.
  const char* bodies[] = {
      "",          "-",          "0",          "-0",         "-0.00",      "0.00",        ".25",       "-.25",
      "1.5",       "+1.50",      "+-1.50",     "--1.50",     "- 1.50",     "1.50 ",       "1.50  ",    "1 .50",
      "1. 50",     "1.5.0",      "1..50",      "12a.50",     "1e5",        "-1.-5",       "1-.50",     ".",
      "-.",        "9007199254740992", "9007199254740993", "-9007199254740993", "900719925474099.3",
      "90071992547409.93", "9999999999999999", "999999999999999.9", "99999999999999.99", "0000000000000.01",
      "1234567.891", "-999999.99", "  12.34",  "\t12.34",    "12.34\t",    "0x10",       "inf",       "nan"};
  std::mt19937_64 rng(99);
  const std::string alphabet = std::string(" -.+0123456789aE\t", 17) + std::string(1, '\0') + "\xB0";
  for (int width = 1; width <= 20; ++width)
    for (int dec = 0; dec <= 18; ++dec) {
      std::vector<std::string> texts;
      for (const char* b : bodies) {
        texts.push_back(rightJustified(b, width));
        std::string left = b;  // left-aligned: blanks after the number
        left.resize(static_cast<std::size_t>(width), ' ');
        texts.push_back(left);
      }
      texts.push_back(std::string(static_cast<std::size_t>(width), '9'));
      if (dec > 0 && dec < width) {
        std::string nines(static_cast<std::size_t>(width), '9');
        nines[static_cast<std::size_t>(width - dec - 1)] = '.';
        texts.push_back(nines);
        nines[0] = '-';
        texts.push_back(nines);
      }
      // Values as the engine writes them, and each with one byte changed.
      for (int k = 0; k < 60; ++k) {
        auto text = dbf::formatNumber(randomValueForWidth(rng, width, dec), width, dec);
        if (!text) continue;
        texts.push_back(*text);
        std::string changed = *text;
        changed[rng() % changed.size()] = alphabet[rng() % alphabet.size()];
        texts.push_back(changed);
      }
      for (const std::string& t : texts) {
        ASSERT_EQ(static_cast<int>(t.size()), width);
        ASSERT_TRUE(sameDouble(fieldNumberOf(t, dec), dbf::leadingNumber(t)))
            << '"' << t << "\" in " << width << "," << dec;
      }
    }
}

// A random double of the kinds fields take: decimal fractions, integers,
// values near rounding ties and arbitrary bit patterns.
double randomValue(std::mt19937_64& rng) {
  switch (rng() % 5) {
    case 0: return static_cast<double>(static_cast<std::int64_t>(rng() % 2000000001) - 1000000000) / 100.0;
    case 1: return static_cast<double>(static_cast<std::int64_t>(rng() >> 11)) * (rng() % 2 ? 1 : -1);
    case 2: return (static_cast<double>(rng() % 100000) + 0.5) / std::pow(10.0, static_cast<double>(rng() % 8));
    case 3: {
      double v;
      std::uint64_t bits = rng();
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    default: return std::ldexp(static_cast<double>(rng() % 1000000), static_cast<int>(rng() % 120) - 60);
  }
}

// What a field's own writer puts into a field of that shape: the text, or
// nothing at all (the field's bytes untouched) when the value is refused.
std::optional<std::string> writtenInField(double value, int width, int dec) {
  const std::string before(static_cast<std::size_t>(std::max(width, 0)), '#');
  std::string out = before;
  if (dbf::FixedWriter(width, dec).write(value, out.data())) return out;
  EXPECT_EQ(out, before) << value << " refused in " << width << "," << dec << " but written";
  return std::nullopt;
}

TEST(DbfNumberText, WritingAgreesWithTheGeneralFormatter) {
  struct Case {
    double value;
    int width, dec;
  };
  const Case cases[] = {
      {0, 1, 0},       {-0.0, 5, 2},     {0.5, 1, 0},        {-0.5, 2, 0},      {-0.5, 1, 0},    {0.05, 3, 1},
      {1.005, 6, 2},   {2.675, 6, 2},    {-2.5, 3, 0},       {1e15 + 5, 20, 0}, {999999.995, 10, 2},
      {999999.995, 9, 2}, {1e300, 20, 2}, {NAN, 10, 2},      {INFINITY, 10, 2}, {5e-324, 20, 15},
      {123456789012345678.0, 20, 0},     {-99999999.994, 12, 2}, {-99999999.995, 12, 2}, {0.000049, 6, 4},
      {-0.000049, 7, 4}, {9.5, 1, 0},     {-9.5, 2, 0},       {99.95, 4, 1},     {1e20, 20, 0},   {1e19, 20, 0},
      {0.1 + 0.2, 20, 15}, {1, 0, 0},     {1, 5, -1},          {1, 40, 31},       {12.5, 300, 30},
  };
  for (const Case& c : cases) {
    const auto general = dbf::formatNumberGeneral(c.value, c.width, c.dec);
    EXPECT_EQ(dbf::formatNumber(c.value, c.width, c.dec), general) << c.value << " in " << c.width << "," << c.dec;
    EXPECT_EQ(writtenInField(c.value, c.width, c.dec), general) << c.value << " in " << c.width << "," << c.dec;
  }
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200000; ++i) {
    double v = randomValue(rng);
    int width = 1 + static_cast<int>(rng() % 20);
    int dec = static_cast<int>(rng() % 16);
    auto fast = dbf::formatNumber(v, width, dec);
    ASSERT_EQ(fast, dbf::formatNumberGeneral(v, width, dec)) << v << " in " << width << "," << dec;
    ASSERT_EQ(writtenInField(v, width, dec), fast) << v << " in " << width << "," << dec;
    // Every text the engine writes reads back as the general parser reads it.
    if (fast) {
      ASSERT_TRUE(sameDouble(dbf::leadingNumber(*fast), dbf::leadingNumberGeneral(*fast))) << *fast;
    }
  }
  // Whole numbers of the last decimal's units (what most fields hold) of
  // every count of digits up to 9, either sign, in widths from too narrow to
  // roomy: the digits are laid out word-wise for up to 8 of them.
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 9);
    std::int64_t units = static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(std::pow(10.0, digits)));
    if (rng() % 2) units = -units;
    const int dec = static_cast<int>(rng() % 9);
    const double v = static_cast<double>(units) / std::pow(10.0, dec);
    const int width = 1 + static_cast<int>(rng() % 34);
    const auto general = dbf::formatNumberGeneral(v, width, dec);
    ASSERT_EQ(dbf::formatNumber(v, width, dec), general) << v << " in " << width << "," << dec;
    ASSERT_EQ(writtenInField(v, width, dec), general) << v << " in " << width << "," << dec;
  }
}

std::string runPeer(const std::string& args) {
  std::string cmd = std::string(DBF_PEER_PYTHON) + " " + DBF_PEER_SCRIPT + " " + args + " 2>&1";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(::pclose(p), 0) << out;
  }
  return out;
}

TEST(DbfNumberText, RandomValuesWrittenByEitherSideReadTheSameByTheOther) {
  TempDir dir;
  // The peer writes; the engine reads the numbers the peer reads back.
  const std::string peerFile = dir.file("peer.dbf");
  QJsonArray peerRows = QJsonDocument::fromJson(QByteArray::fromStdString(runPeer("numbers '" + peerFile + "' 11"))).array();
  ASSERT_EQ(peerRows.size(), 300);
  Code4 code;
  dbftest::quiet(code);
  Data4* d = d4open(code, peerFile.c_str());
  ASSERT_NE(d, nullptr);
  int r = 0;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1), ++r) {
    QJsonArray want = peerRows[r].toArray();
    for (int j = 1; j <= d4numFields(d); ++j)
      ASSERT_TRUE(sameDouble(d4fieldJ(d, j)->getDouble(), want[j - 1].toDouble())) << "record " << r + 1 << " field " << j;
  }
  d4close(d);

  // The engine writes random values in the same shapes, into a file being
  // built (its records gathered and written in large pieces); the peer reads
  // them as the engine does, and as the general parser reads the engine's text.
  const int shapes[][2] = {{1, 0}, {3, 0}, {5, 2}, {8, 3}, {10, 2}, {12, 2}, {15, 4}, {18, 6}, {20, 0}, {20, 9}};
  Field4info info;
  for (int s = 0; s < 10; ++s) info.add(("F" + std::to_string(s)).c_str(), 'N', shapes[s][0], shapes[s][1]);
  const std::string ours = dir.file("OURS.DBF");
  d = d4create(code, ours.c_str(), info);
  ASSERT_NE(d, nullptr);
  d4bulkAppend(d, 1);
  std::mt19937_64 rng(3);
  std::vector<std::vector<double>> written;
  for (int rec = 0; rec < 300; ++rec) {
    d4appendStart(d, 0);
    d4blank(d);
    std::vector<double> row;
    for (int s = 0; s < 10; ++s) {
      Field4* f = d4fieldJ(d, s + 1);
      double v = randomValue(rng);
      if (!std::isfinite(v)) v = 1.5;
      while (f->assignDouble(v) != 0) v /= 1000;  // until it fits the width
      error4set(&code, 0);
      row.push_back(f->getDouble());
      ASSERT_TRUE(sameDouble(row.back(), dbf::leadingNumberGeneral(f->str()))) << f->str();
    }
    d4append(d);
    written.push_back(row);
  }
  d4close(d);
  QJsonObject table = QJsonDocument::fromJson(QByteArray::fromStdString(runPeer("read '" + ours + "'"))).object();
  QJsonArray records = table["records"].toArray();
  ASSERT_EQ(records.size(), 300);
  for (int rec = 0; rec < 300; ++rec) {
    QJsonArray values = records[rec].toObject()["values"].toArray();
    for (int s = 0; s < 10; ++s)
      ASSERT_TRUE(sameDouble(values[s].toDouble(), written[rec][s])) << "record " << rec + 1 << " field " << s;
  }
}

}  // namespace
