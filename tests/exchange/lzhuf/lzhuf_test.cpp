#include "exchange/lzhuf/lzhuf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes head(std::uint32_t length) {
  Bytes h(lzh::headSize, 0);
  std::memcpy(h.data(), lzh::marker.data(), lzh::marker.size());
  for (int i = 0; i < 4; ++i) h[16 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  return h;
}

Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes compress(const Bytes& in) { return lzh::compressBuffer(in.data(), in.size()); }

lzh::Result expand(const Bytes& in, Bytes& out) { return lzh::expandBuffer(in.data(), in.size(), out); }

// Deterministic text-like input: words from a small vocabulary, so that it
// both matches often and keeps the adaptive code busy.
Bytes wordsInput(std::size_t size, unsigned seed) {
  static const char* words[] = {"统计", "报表", "MDATA", "REPORT", " ", "0.00", "1234.5", "\r\n",
                                "单位", "110000000", "C10101", "合计", "  ", "期别"};
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> pick(0, 13);
  Bytes out;
  while (out.size() < size) {
    const char* w = words[pick(gen)];
    out.insert(out.end(), w, w + std::strlen(w));
  }
  out.resize(size);
  return out;
}

Bytes randomInput(std::size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(gen());
  return out;
}

// The position code follows its rule: lengths by value range, codes
// consecutive binary numbers, value 0 = 000, value 1 = 0010, value 63 =
// eight 1 bits, and the code is a complete prefix code.
TEST(LzhufPositionCode, LengthsAndCodesFollowTheRule) {
  double kraft = 0;
  for (int v = 0; v < 64; ++v) {
    const int expected = v == 0 ? 3 : v < 4 ? 4 : v < 12 ? 5 : v < 24 ? 6 : v < 48 ? 7 : 8;
    EXPECT_EQ(lzh::positionCodeLength(v), expected) << v;
    kraft += 1.0 / (1 << expected);
  }
  EXPECT_DOUBLE_EQ(kraft, 1.0);
  EXPECT_EQ(lzh::positionCode(0), 0b000);
  EXPECT_EQ(lzh::positionCode(1), 0b0010);
  EXPECT_EQ(lzh::positionCode(3), 0b0100);
  EXPECT_EQ(lzh::positionCode(4), 0b01010);
  EXPECT_EQ(lzh::positionCode(11), 0b10001);
  EXPECT_EQ(lzh::positionCode(12), 0b100100);
  EXPECT_EQ(lzh::positionCode(24), 0b1100000);
  EXPECT_EQ(lzh::positionCode(48), 0b11110000);
  EXPECT_EQ(lzh::positionCode(63), 0xFF);
}

// Golden streams, derived by hand from the algorithm.
//
// The initial Huffman tree: leaves 0..313 (symbol c at node c, frequency 1),
// internal node 314+k over nodes 2k and 2k+1, root 626. So the parent of
// node n is 314 + n/2, and a symbol's code is the parity of each node on the
// way from its leaf up to (not including) the root, written root first.
// Frequencies of the initial tree: 314..470 are 2, 471..548 are 4, 549 is 6,
// 550..587 are 8, 588 is 10, 589..607 are 16, 608 is 26, 609..617 are 32,
// 618 is 58, 619..622 are 64, 623 is 122, 624 is 128, 625 is 186, 626 is 314.
//
// "A" (0x41 = 65): the first string at ring position 4036 finds nothing (all
// 60 strings inserted before it start with a blank), so it is literal 65.
// Path 65 -> 346 -> 487 -> 557 -> 592 -> 610 -> 619 -> 623 -> 625 -> root,
// parities leaf first 1 0 1 1 0 0 1 1 1, root first 111001101: 9 bits,
// padded with 0 bits: 11100110 10000000 = E6 80.
//
// "aaaaaaaaaa": literal 97 first. Path 97 -> 362 -> 495 -> 561 -> 594 -> 611
// -> 619 -> 623 -> 625, root first 111101101. Its update raises leaf 97 to
// 2, which passes its right neighbours of frequency 1, so it swaps with node
// 313 (the last node of frequency 1); the ancestors of node 313 (470, 549,
// 588, 608, 618, 623, 625, 626) become 3, 7, 11, 27, 59, 123, 187, 315, each
// still below its right neighbour (4, 8, 16, 32, 64, 128, 314, sentinel), so
// nothing else moves. The string at 4037 (nine a's, then zeros) matches the
// string at 4036 for 9 bytes: symbol 253 + 9 = 262, position 4037-4036-1 = 0.
// Path 262 -> 445 -> 536 -> 582 -> 605 -> 616 -> 622 -> 625, root first
// 10010010; position 0: code 000 and lower bits 000000. Bits:
// 111101101 10010010 000 000000 -> 11110110 11001001 00000000 00(000000) =
// F6 C9 00 00.
//
// "     " (five blanks): the ring before position 4036 holds blanks, so the
// string at 4036 (five blanks, then zeros) meets first the string at 4035
// (six blanks, then zeros) and matches it for 5 bytes: symbol 258, position
// 0. Path 258 -> 443 -> 535 -> 581 -> 604 -> 616 -> 622 -> 625, root first
// 10001110; then 000 000000: 10001110 00000000 0(0000000) = 8E 00 00.
//
// "abcXabcYabcZ": three-byte matches and the nearer of two equal matches.
// Literals a, b, c, X (fresh symbols: each update raises the leaf to 2 and
// swaps it with the last node of frequency 1, 313, 312, 311, 310 in turn;
// their ancestors 470, 470, 469, 469 and above grow but stay below their
// right neighbours). Paths, root first: a (97-362-495-561-594-611-619-623-
// 625) 111101101, b (98-363-495-...) 111101110, c (99-363-...) 111101111,
// X (88-358-493-560-594-...) 111100100.
// At 4040 "abcY" matches "abcX" at 4036 for 3 bytes: symbol 256, position
// 4040-4036-1 = 3. Leaf 256 is still at node 256: path 256-442-535-581-604-
// 616-622-625, root first 10001100; position 000 000011. Its update swaps
// it with node 309 (ancestors 468, 548, 588, 608, 618, 623 reach 3, 7, 15,
// 31, 63, 127).
// Literal Y (89-358-493-560-594-...) 111100101; its update swaps node 89
// with 308, bringing 468, 548, 588, 608, 618, 623 to 4, 8, 16, 32, 64, 128,
// equal to but not above their right neighbours.
// At 4044 "abcZ" meets 4036 first (3 bytes, position 7), then its right
// child 4040 (3 bytes, position 3): the nearer wins, position 3. Symbol 256
// is now at node 309: path 309-468-548-588-608-618-623-625, root first
// 11000001; position 000 000011. (Its update moves it past the nodes of
// frequency 2 to node 467, which does not touch Z's path.)
// Literal Z (90-359-493-560-594-...) 111100110. 88 bits:
// 11110110 11111011 10111101 11111110 01001000 11000000 00011111 10010111
// 00000100 00000111 11100110 = F6 FB BD FE 48 C0 1F 97 04 07 E6.
TEST(LzhufGolden, SmallInputsGiveTheirHandDerivedStreams) {
  struct Case {
    const char* name;
    std::string input;
    Bytes code;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"one byte", "A", {0xE6, 0x80}},
      {"ten a", "aaaaaaaaaa", {0xF6, 0xC9, 0x00, 0x00}},
      {"five blanks", "     ", {0x8E, 0x00, 0x00}},
      {"three-byte matches, nearer wins", "abcXabcYabcZ",
       {0xF6, 0xFB, 0xBD, 0xFE, 0x48, 0xC0, 0x1F, 0x97, 0x04, 0x07, 0xE6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes expected = concat(head(static_cast<std::uint32_t>(c.input.size())), c.code);
    EXPECT_EQ(compress(bytesOf(c.input)), expected);
    Bytes out;
    ASSERT_EQ(expand(expected, out), lzh::Result::ok);
    EXPECT_EQ(out, bytesOf(c.input));
  }
  // The empty file is exactly the marker field and a length of 0.
  EXPECT_EQ(compress({}).size(), 20u);
}

TEST(LzhufRoundTrip, EveryInputComesBackByteForByte) {
  Bytes all256(256);
  for (int i = 0; i < 256; ++i) all256[i] = static_cast<std::uint8_t>(i);
  Bytes mixed = concat(wordsInput(70000, 3), randomInput(5000, 4));
  mixed = concat(mixed, Bytes(9000, 0));
  struct Case {
    std::string name;
    Bytes input;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"one byte", {0x7F}},
      {"all byte values", all256},
      {"all byte values backwards and again", concat(Bytes(all256.rbegin(), all256.rend()), all256)},
      {"long run", Bytes(200000, 'x')},
      {"blanks only", Bytes(100000, ' ')},
      {"zeros only", Bytes(70000, 0)},
      {"text", wordsInput(50000, 1)},
      {"random", randomInput(100000, 2)},
      // Crosses the tree rebuild (root frequency 0x8000) many times.
      {"text past several rebuilds", wordsInput(600000, 5)},
      {"text, random and zeros", mixed},
      {"two-byte repeats", bytesOf("ababababXYXYXYXYababab")},
      {"three-byte repeats", bytesOf("abcQabcRabcSabcT")},
  };
  for (std::size_t size : {59, 60, 61, 119, 120, 121, 4035, 4036, 4095, 4096, 4097, 8192, 8193})
    cases.push_back({"text of " + std::to_string(size), wordsInput(size, static_cast<unsigned>(size))});
  for (std::size_t size : {60, 4096, 4097})
    cases.push_back({"random of " + std::to_string(size), randomInput(size, static_cast<unsigned>(size))});

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes packed = compress(c.input);
    ASSERT_GE(packed.size(), 20u);
    EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 20), head(static_cast<std::uint32_t>(c.input.size())));
    Bytes out;
    ASSERT_EQ(expand(packed, out), lzh::Result::ok);
    EXPECT_TRUE(out == c.input);
  }
}

TEST(LzhufRoundTrip, BlanksAndRunsCompressToVeryLittle) {
  // About 1700 matches of 60 bytes, each a short symbol code and 9 bits of
  // position: near 2% of the input.
  EXPECT_LT(compress(Bytes(100000, ' ')).size(), 20u + 2500u);
  EXPECT_LT(compress(Bytes(100000, 'x')).size(), 20u + 2500u);
}

// A compressed file behind a diskette piece head (id "TUVO4", then 14 bytes
// that are not looked at) expands exactly like the bare file.
TEST(LzhufRoundTrip, StreamBehindADisketteHeadExpands) {
  const Bytes input = wordsInput(30000, 9);
  const Bytes packed = compress(input);
  Bytes disk(30, 0);
  std::memcpy(disk.data(), "TUVO4", 5);
  for (int i = 16; i < 30; ++i) disk[i] = static_cast<std::uint8_t>(0xA0 + i);
  Bytes out;
  ASSERT_EQ(expand(concat(disk, packed), out), lzh::Result::ok);
  EXPECT_TRUE(out == input);
}

// Damaged or foreign streams are refused; none of them crashes or writes
// more than the head's length (the tests also run under the sanitizers).
TEST(LzhufDamaged, DamagedStreamsAreRefused) {
  const Bytes tenA = concat(head(10), {0xF6, 0xC9, 0x00, 0x00});
  Bytes diskWrongMarker(30, 0);
  std::memcpy(diskWrongMarker.data(), "TUVO4", 5);
  diskWrongMarker = concat(diskWrongMarker, concat(bytesOf("SOMETHING ELSE\0\0"), Bytes{1, 0, 0, 0, 0}));
  Bytes wrongMarker = tenA;
  wrongMarker[0] = 'X';
  Bytes big = compress(wordsInput(20000, 11));

  struct Case {
    const char* name;
    Bytes stream;
    lzh::Result expected;
  };
  const Case cases[] = {
      {"nothing at all", {}, lzh::Result::notOurs},
      {"shorter than the marker", bytesOf("ZEMB"), lzh::Result::notOurs},
      {"another marker", wrongMarker, lzh::Result::notOurs},
      {"diskette head without our marker", diskWrongMarker, lzh::Result::notOurs},
      {"diskette head cut short", concat(bytesOf("TUVO4"), Bytes(14, 0)), lzh::Result::notOurs},
      {"length field cut", Bytes(tenA.begin(), tenA.begin() + 18), lzh::Result::headMissing},
      {"code stream missing", head(10), lzh::Result::damaged},
      {"code stream cut", Bytes(tenA.begin(), tenA.end() - 2), lzh::Result::damaged},
      {"big stream cut in half", Bytes(big.begin(), big.begin() + static_cast<long>(big.size() / 2)),
       lzh::Result::damaged},
      // The same ten-byte stream claiming one byte more than it gives.
      {"length larger than the stream", concat(head(11), {0xF6, 0xC9, 0x00, 0x00}), lzh::Result::damaged},
      {"huge length", concat(head(0xFFFFFFFFu), {0xF6, 0xC9, 0x00, 0x00}), lzh::Result::damaged},
      // Literal then a 9-byte match, but the head says 5: the match would
      // run past the length.
      {"match past the length", concat(head(5), {0xF6, 0xC9, 0x00, 0x00}), lzh::Result::damaged},
      // Literal, then the 9-byte match with position 4095 (code 11111111,
      // lower bits 111111): distance 4096 reaches ring slots the first byte
      // has not filled yet.
      {"position before the start", concat(head(10), {0xF6, 0xC9, 0x7F, 0xFE}), lzh::Result::damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    EXPECT_EQ(expand(c.stream, out), c.expected);
  }
}

TEST(LzhufDamaged, MutatedStreamsNeverFaultNorOverrun) {
  const Bytes input = wordsInput(20000, 21);
  const Bytes packed = compress(input);
  std::mt19937 gen(77);
  for (int round = 0; round < 300; ++round) {
    Bytes s = packed;
    const int flips = 1 + round % 8;
    for (int k = 0; k < flips; ++k) {
      std::uniform_int_distribution<std::size_t> at(20, s.size() - 1);
      s[at(gen)] ^= static_cast<std::uint8_t>(1u << (gen() % 8));
    }
    if (round % 3 == 0) s.resize(20 + gen() % (s.size() - 20));
    Bytes out;
    const lzh::Result r = expand(s, out);
    EXPECT_LE(out.size(), input.size());
    if (r == lzh::Result::ok) {
      EXPECT_EQ(out.size(), input.size());
    }
  }
  // Random bytes after a valid head, with every length.
  for (int round = 0; round < 200; ++round) {
    const Bytes s = concat(head(static_cast<std::uint32_t>(gen() % 100000)), randomInput(gen() % 3000, gen()));
    Bytes out;
    expand(s, out);
  }
}

TEST(LzhufStreams, ReadAndWriteFailuresAreReported) {
  const Bytes input = wordsInput(300000, 31);
  std::size_t pos = 0;
  auto reader = [&](std::uint8_t* b, std::size_t n) -> long long {
    const std::size_t k = std::min(n, input.size() - pos);
    std::memcpy(b, input.data() + pos, k);
    pos += k;
    return static_cast<long long>(k);
  };
  std::size_t written = 0;
  auto failingWriter = [&](const std::uint8_t*, std::size_t n) {
    written += n;
    return written < 1000;
  };
  EXPECT_EQ(lzh::compress(reader, input.size(), failingWriter), lzh::Result::writeFailed);

  // An input shorter than the length it was announced with.
  pos = 0;
  auto sink = [](const std::uint8_t*, std::size_t) { return true; };
  EXPECT_EQ(lzh::compress(reader, input.size() + 5, sink), lzh::Result::readFailed);
  auto broken = [](std::uint8_t*, std::size_t) -> long long { return -1; };
  EXPECT_EQ(lzh::compress(broken, 100, sink), lzh::Result::readFailed);
  EXPECT_EQ(lzh::compress(broken, 0x100000000ull, sink), lzh::Result::tooLong);

  // The progress count is told at most once per 1024 bytes and reaches the end.
  pos = 0;
  std::vector<std::uint64_t> steps;
  ASSERT_EQ(lzh::compress(reader, input.size(), sink, [&](std::uint64_t n) { steps.push_back(n); }),
            lzh::Result::ok);
  ASSERT_FALSE(steps.empty());
  EXPECT_LE(steps.size(), input.size() / 1024 + 1);
  EXPECT_GE(steps.back() + 1024, input.size());
}

}  // namespace
