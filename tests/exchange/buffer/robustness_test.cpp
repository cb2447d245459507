// Random records come back unchanged; random and mutated bytes never make a
// reader read outside the data (run under AddressSanitizer).
#include "exchange/buffer/decode_walk.h"
#include "exchange/buffer/mw_buffer.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using exchange::TMWBuffer;

namespace {

using Records = std::vector<std::vector<std::string>>;

// Field bytes drawn mostly from the bytes that need escapes, the escape
// letters and GB2312 bytes.
std::string randomField(std::mt19937& rng) {
  static const std::string special = std::string("\x7F\x12\x14\r\n\0FRCLNTS", 13) + "\xB0\xA1 a";
  std::uniform_int_distribution<int> len(0, 40), pick(0, 3), any(0, 255);
  std::uniform_int_distribution<std::size_t> sp(0, special.size() - 1);
  std::string s;
  for (int i = len(rng); i > 0; --i) s += pick(rng) ? special[sp(rng)] : char(any(rng));
  return s;
}

Records randomRecords(std::mt19937& rng) {
  std::uniform_int_distribution<int> records(1, 12), fields(1, 8);
  Records out(std::size_t(records(rng)));
  for (auto& r : out)
    for (int f = fields(rng); f > 0; --f) r.push_back(randomField(rng));
  return out;
}

Records readAll(TMWBuffer& b) {
  Records out;
  for (b.First(); !b.GetEof(); b.Next()) {
    std::vector<std::string> r;
    for (int i = 0; i < b.GetFieldCount(); ++i) r.push_back(b.GetFields(i));
    out.push_back(r);
  }
  return out;
}

}  // namespace

TEST(MWBufferRobustness, RandomRecordsRoundTrip) {
  std::mt19937 rng(20021);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const Records records = randomRecords(rng);
    TMWBuffer w;
    for (const auto& r : records) {
      std::vector<exchange::MWValue> values(r.begin(), r.end());
      // Half the rounds write a record in two calls (flag set, then clear).
      if (round % 2 && values.size() > 1) {
        w.WriteFields(true, std::vector<exchange::MWValue>(values.begin(), values.begin() + 1));
        w.WriteFields(false, std::vector<exchange::MWValue>(values.begin() + 1, values.end()));
      } else {
        w.WriteFields(true, values);
      }
    }
    const std::string wire(w.Payload());
    ASSERT_EQ(wire.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
    TMWBuffer r;
    r.LoadData(wire);
    EXPECT_EQ(readAll(r), records);

    std::stringstream saved;
    w.SaveToStream(saved);
    TMWBuffer s;
    s.LoadFromStream(saved);
    EXPECT_EQ(readAll(s), records);
  }
}

TEST(MWBufferRobustness, RandomAndMutatedBytesNeverReadOutsideTheData) {
  std::mt19937 rng(4101);
  std::uniform_int_distribution<int> byte(0, 255), len(0, 64), op(0, 3);
  // Pure noise, with and without a valid declaration in front.
  for (int i = 0; i < 3000; ++i) {
    std::string s = i % 2 ? std::string("\x7F\x12\x14") : std::string();
    for (int n = len(rng); n > 0; --n) s += char(byte(rng));
    exchange::decodeAndWalk(s);
  }
  // Valid buffers (and their saved form) with bytes flipped, cut, inserted or removed.
  for (int i = 0; i < 3000; ++i) {
    TMWBuffer w;
    for (const auto& r : randomRecords(rng)) w.WriteFields(true, std::vector<exchange::MWValue>(r.begin(), r.end()));
    std::string s(w.Payload());
    if (i % 3 == 0) {
      std::ostringstream saved;
      w.SaveToStream(saved);
      s = saved.str();
    }
    for (int m = 1 + i % 4; m > 0 && !s.empty(); --m) {
      std::uniform_int_distribution<std::size_t> at(0, s.size() - 1);
      switch (op(rng)) {
        case 0: s[at(rng)] = char(byte(rng)); break;
        case 1: s.resize(at(rng)); break;
        case 2: s.insert(at(rng), 1, char(byte(rng))); break;
        default: s.erase(at(rng), 1); break;
      }
    }
    exchange::decodeAndWalk(s);
  }
  SUCCEED();
}
