// The numbers a file keeps of its record buffer: every value is exactly what
// reading the field's text by itself gives, and no value outlives a change of
// the buffer, whatever changed it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dbf_test_util.h"
#include "support/digit_vectors.h"
#include "platform/dbf/number_text.h"
#include "platform/dbf/record_numbers.h"

namespace {

using dbf::RecordNumbers;
using dbftest::sameDouble;
using dbftest::TempDir;

using VectorsOnAndOff = testsupport::DigitVectorsOnAndOff;

// A record holding the given field texts one after another behind the
// deletion flag, and the numbers read from it.
struct Record {
  std::vector<RecordNumbers::Field> fields;
  std::string bytes = " ";
  void add(const std::string& text, int dec) {
    fields.push_back({static_cast<int>(fields.size()), static_cast<int>(bytes.size()), static_cast<int>(text.size()), dec});
    bytes += text;
  }
  // Every field as the groups read it (or as the field reads itself where
  // the groups do not cover it) against leadingNumber of its text, twice:
  // the second pass finds the groups read by the first.
  void expectExact(const std::string& what) const {
    RecordNumbers numbers;
    numbers.describe(fields, static_cast<int>(fields.size()), static_cast<int>(bytes.size()));
    for (int pass = 1; pass <= 2; ++pass)
      for (const RecordNumbers::Field& f : fields) {
        const std::string_view text(bytes.data() + f.offset, static_cast<std::size_t>(f.len));
        const int place = numbers.placeOf(f.slot);
        const double got = place >= 0 ? numbers.value(place, bytes.data()) : dbf::FixedNumber(f.len, f.dec).read(text.data());
        EXPECT_TRUE(sameDouble(got, dbf::leadingNumber(text)))
            << what << ", pass " << pass << ": \"" << text << "\" N(" << f.len << "," << f.dec << ")";
      }
  }
};

TEST_P(VectorsOnAndOff, EveryTextReadsAsTheFieldReaderReadsIt) {
  // Texts of each width and decimals the engine writes, and every kind of
  // text it does not: a '+', blanks after the number, a point elsewhere or
  // missing, a lone '-', "-0", damaged bytes, GB2312 bytes, all blanks.
  for (const dbftest::NumberText& c : dbftest::kNumberTexts) {
    // Alone, between neighbours, and at the very start and end of a record.
    // (The one text that starts with NUL bytes is 10 bytes long.)
    const std::string text = c.text();
    Record alone;
    alone.add(text, c.dec);
    alone.expectExact("alone");
    Record among;
    among.add("   1.5", 1);
    among.add(text, c.dec);
    among.add("      -42", 0);
    among.add(text, c.dec);
    among.add("   77.125", 3);
    among.expectExact("among others");
  }
}

TEST_P(VectorsOnAndOff, RandomRecordsReadAsTheFieldReaderReadsThem) {
  std::mt19937_64 rng(2026);
  const char noise[] = "0123456789  -.+-0 9x\x80";
  for (int r = 0; r < 3000; ++r) {
    Record rec;
    const int count = 1 + static_cast<int>(rng() % 24);
    for (int j = 0; j < count; ++j) {
      const int len = 1 + static_cast<int>(rng() % 20);
      const int dec = rng() % 4 == 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(len));
      std::string text;
      const int kind = static_cast<int>(rng() % 5);
      if (kind <= 2) {  // as the engine writes it, sometimes with one byte damaged
        double v = static_cast<double>(static_cast<std::int64_t>(rng() % 2000000000000ULL) - 1000000000000LL) / 1000.0;
        if (rng() % 3 == 0) v = static_cast<double>(rng() % 1000);
        auto written = dbf::formatNumber(v, len, dec);
        text = written ? *written : std::string(static_cast<std::size_t>(len), '*');
        if (kind == 2) text[rng() % text.size()] = noise[rng() % (sizeof noise - 1)];
      } else if (kind == 3) {
        for (int k = 0; k < len; ++k) text += noise[rng() % (sizeof noise - 1)];
      } else {
        text.assign(static_cast<std::size_t>(len), ' ');
        text[rng() % text.size()] = "-.5"[rng() % 3];
      }
      rec.add(text, dec);
    }
    rec.expectExact("record " + std::to_string(r));
  }
}

INSTANTIATE_TEST_SUITE_P(RecordNumbers, VectorsOnAndOff, ::testing::Values(true, false), testsupport::vectorsName);

// ---- through the engine -----------------------------------------------------

// A file whose numeric fields span several groups, with fields the groups do
// not read (a C field read as a number, an N(20,4) wider than a lane) between
// them.
class KeptNumbers : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    dbf::allowDigitVectors(GetParam());
    code.safety = 0;
    code.errOpen = 0;
    std::vector<std::string> names;
    for (int i = 1; i <= 18; ++i) names.push_back("N" + std::to_string(i));
    std::vector<FIELD4INFO> info;
    for (int i = 0; i < 18; ++i) {
      info.push_back({names[static_cast<std::size_t>(i)].c_str(), i % 5 == 4 ? 'F' : 'N', 8 + i % 7, i % 4});
      if (i == 6) info.push_back({"CODE", 'C', 6, 0});
      if (i == 11) info.push_back({"WIDE", 'N', 20, 4});
    }
    info.push_back({nullptr, 0, 0, 0});
    data = d4create(code, dir.file("KEPT.DBF").c_str(), info.data());
    ASSERT_NE(data, nullptr);
    for (long r = 1; r <= 600; ++r) {
      ASSERT_EQ(d4appendStart(data), 0);
      for (int j = 1; j <= d4numFields(data); ++j) {
        Field4* f = d4fieldJ(data, j);
        if (f->type() == 'C')
          f->assign(std::to_string(r));
        else
          f->assignDouble(static_cast<double>((r * 37 + j * 11) % 2000) / 8.0 - 100);
      }
      ASSERT_EQ(d4append(data), 0);
    }
  }
  void TearDown() override {
    if (data) d4close(data);
    dbf::allowDigitVectors(true);
  }

  // Every field read as a number equals its text read by itself, from the
  // bytes the buffer holds now; read in the given order of fields.
  void expectBufferRead(const std::string& what, bool backwards = false) {
    const int n = d4numFields(data);
    for (int k = 0; k < n; ++k) {
      Field4* f = d4fieldJ(data, backwards ? n - k : k + 1);
      const double want = f->getDoubleIn(d4record(static_cast<const Data4*>(data)));
      ASSERT_TRUE(sameDouble(f->getDouble(), want)) << what << ", field " << f->name();
      if (f->type() == 'N' || f->type() == 'F') {
        const std::string_view text(f->ptr(), static_cast<std::size_t>(f->len()));
        ASSERT_TRUE(sameDouble(f->getDouble(), dbf::leadingNumber(text))) << what << ", field " << f->name();
      }
    }
  }

  TempDir dir;
  Code4 code;
  Data4* data = nullptr;
};

TEST_P(KeptNumbers, EveryWayTheBufferChangesIsSeen) {
  Field4* first = d4fieldJ(data, 2);  // N(9,1)
  Field4* wide = d4field(data, "WIDE");
  Field4* last = d4fieldJ(data, d4numFields(data));
  ASSERT_EQ(d4top(data), 0);
  expectBufferRead("top");
  // A scan reading every field, then some fields only, forwards and back.
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(d4skip(data, 1), 0);
    expectBufferRead("scan", i % 3 == 1);
  }
  ASSERT_EQ(d4skip(data, -7), 0);
  expectBufferRead("skip back");
  ASSERT_EQ(d4go(data, 599), 0);
  (void)first->getDouble();
  ASSERT_EQ(d4go(data, 3), 0);
  expectBufferRead("go after a part was read");
  ASSERT_EQ(d4bottom(data), 0);
  expectBufferRead("bottom");

  // Assigning, after the value was read.
  (void)first->getDouble();
  ASSERT_EQ(first->assignDouble(1234.5), 0);
  EXPECT_DOUBLE_EQ(first->getDouble(), 1234.5);
  ASSERT_EQ(last->assign("-17"), 0);
  expectBufferRead("assigned");
  ASSERT_EQ(wide->assignDouble(-98765.4321), 0);
  EXPECT_DOUBLE_EQ(wide->getDouble(), -98765.4321);

  // The change is written when the pointer moves; coming back reads it.
  const long changed = d4recNo(data);
  ASSERT_EQ(d4top(data), 0);
  expectBufferRead("after the write");
  ASSERT_EQ(d4go(data, changed), 0);
  EXPECT_DOUBLE_EQ(first->getDouble(), 1234.5);
  expectBufferRead("the written record again");

  // Blanking, appending, a second handle of the same field.
  ASSERT_EQ(d4blank(data), 0);
  EXPECT_EQ(first->getDouble(), 0.0);
  expectBufferRead("blanked");
  ASSERT_EQ(d4appendStart(data), 0);
  ASSERT_EQ(first->assignDouble(55.5), 0);
  Field4 again(*data, 2);
  EXPECT_DOUBLE_EQ(again.getDouble(), 55.5);
  ASSERT_EQ(d4append(data), 0);
  expectBufferRead("appended");

  // Building a tag walks every record through the buffer and puts the
  // current one back.
  ASSERT_EQ(d4go(data, 10), 0);
  const double before = first->getDouble();
  TAG4INFO tags[] = {{"BYN2", "N2", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  ASSERT_NE(i4create(data, nullptr, tags), nullptr);
  EXPECT_TRUE(sameDouble(first->getDouble(), before));
  expectBufferRead("after the tag was built");
  ASSERT_EQ(d4tagSelect(data, d4tag(data, "BYN2")), 0);
  for (int rc = d4top(data), i = 0; rc == 0 && i < 30; rc = d4skip(data, 1), ++i) expectBufferRead("tag order");
}

TEST_P(KeptNumbers, WritesThroughAHeldRecordPointerAreNeverMissed) {
  Field4* first = d4fieldJ(data, 1);
  ASSERT_EQ(d4top(data), 0);
  (void)first->getDouble();
  char* bytes = d4record(data);
  std::memcpy(bytes + first->offset(), "   -2.00", 8);
  EXPECT_DOUBLE_EQ(first->getDouble(), -2.0);
  // The pointer is still good on the next record, and a write through it
  // later is seen too.
  ASSERT_EQ(d4skip(data, 1), 0);
  expectBufferRead("next record");
  std::memcpy(bytes + first->offset(), "    3.00", 8);
  EXPECT_DOUBLE_EQ(first->getDouble(), 3.0);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(d4skip(data, 1), 0);
    expectBufferRead("scan after the pointer was handed out");
  }
}

INSTANTIATE_TEST_SUITE_P(RecordNumbers, KeptNumbers, ::testing::Values(true, false), testsupport::vectorsName);

}  // namespace
