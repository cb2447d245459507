/*
 * Checks makeIvarItem, which turns the text for a letter, a code length and segment digits into a
 * variable with each segment's length, start and zero text. It also checks codeLevelFilter, which
 * builds the filter that selects one drill level of codes under a parent code.
 */
#include "data/classify/code_level_filter.h"
#include "data/classify/ivar_item.h"

#include <gtest/gtest.h>

namespace {

TEST(IvarItem, SegmentsFromTheSegmentField) {
  struct Case {
    const char* letter;
    const char* length;
    const char* segments;
    bool ok;
    int segCount;
    std::array<int, 3> len;
    std::array<int, 3> start;
    std::array<const char*, 3> zeros;
  };
  // Starts are running sums of the lengths, and zeroText[j] is the zeros of all segments after j,
  // so "223" gives "00000", "000" and "". As the refused cases show, the lengths must add up to
  // the code length, the digits 0 and 9 are refused, and the letter must be an ASCII letter. A
  // blank or empty segment field gives one segment of the whole length.
  const Case cases[] = {
      {"H", "7", "223", true, 3, {2, 2, 3}, {0, 2, 4}, {"00000", "000", ""}},
      {"a", "2", " 2 ", true, 1, {2, 0, 0}, {0, 0, 0}, {"", "", ""}},      // blanks skipped
      {"B", "4", "   ", true, 1, {4, 0, 0}, {0, 0, 0}, {"", "", ""}},      // blank: one segment
      {"C", "4", "", true, 1, {4, 0, 0}, {0, 0, 0}, {"", "", ""}},
      {"D", "9", "18 ", true, 2, {1, 8, 0}, {0, 1, 0}, {"00000000", "", ""}},  // lengths up to 9
      {"E", "9", "   ", true, 1, {9, 0, 0}, {0, 0, 0}, {"", "", ""}},
      {"F", "6", "223", false, 0, {}, {}, {}},  // 7 is more than 6
      {"F", "6", "22 ", false, 0, {}, {}, {}},  // 4 is not 6
      {"F", "9", "9  ", false, 0, {}, {}, {}},  // digit 9
      {"F", "4", "0  ", false, 0, {}, {}, {}},  // digit 0
      {"F", "4", "2x ", false, 0, {}, {}, {}},  // not a digit
      {"F", "4", "2/2", false, 0, {}, {}, {}},
      {"F", " ", "   ", false, 0, {}, {}, {}},  // blank length
      {"F", "x", "   ", false, 0, {}, {}, {}},  // non-digit length
      {"F", "", "", false, 0, {}, {}, {}},
      {"1", "4", "   ", false, 0, {}, {}, {}},   // letter that is not a letter
      {" ", "4", "   ", false, 0, {}, {}, {}},
      {"\xb0\xa1", "4", "", false, 0, {}, {}, {}},  // a Han character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.letter) + "/" + c.length + "/" + c.segments);
    auto item = makeIvarItem(c.letter, c.length, c.segments);
    ASSERT_EQ(item.has_value(), c.ok);
    if (!item) continue;
    EXPECT_EQ(item->letter, std::toupper(static_cast<unsigned char>(c.letter[0])));
    EXPECT_EQ(item->segCount, c.segCount);
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(item->segLen[j], c.len[j]) << j;
      EXPECT_EQ(item->segStart[j], c.start[j]) << j;
      EXPECT_EQ(item->zeroText[j], c.zeros[j]) << j;
    }
  }
}

// Level k compares the code's first k segments as a prefix, requires segment k to be greater than
// its zeros, and requires the later segments to equal theirs. SUBSTR positions are 1-based, so the
// segment starting at 2 appears as SUBSTR(IB02,3,2). Level 0 ignores the code. Levels below 0 or
// at segCount or above give an empty string.
TEST(CodeLevelFilter, EachLevelOfAThreeSegmentVariable) {
  auto h = *makeIvarItem("H", "7", "223");
  EXPECT_EQ(codeLevelFilter(h, 0, "9999999", "IB01", "IB02"), "IB01=='H' .AND. SUBSTR(IB02,3,5)=='00000'");
  EXPECT_EQ(codeLevelFilter(h, 1, "1300000", "IB01", "IB02"),
            "IB01=='H' .AND. SUBSTR(IB02,1,2)=='13'.AND. SUBSTR(IB02,3,2)>'00' .AND. SUBSTR(IB02,5,3)=='000'");
  EXPECT_EQ(codeLevelFilter(h, 2, "1302000", "IB01", "IB02"),
            "IB01=='H' .AND. SUBSTR(IB02,1,4)=='1302' .AND. SUBSTR(IB02,5,3)>'000'");
  EXPECT_EQ(codeLevelFilter(h, 3, "1302000", "IB01", "IB02"), "");
  EXPECT_EQ(codeLevelFilter(h, -1, "1302000", "IB01", "IB02"), "");
}

TEST(CodeLevelFilter, OneSegmentAndShortCodes) {
  auto one = *makeIvarItem("R", "4", "");
  // With one segment, level 0 is only the letter test, and no deeper level exists.
  EXPECT_EQ(codeLevelFilter(one, 0, "1234", "V", "C"), "V=='R'");
  EXPECT_EQ(codeLevelFilter(one, 1, "1234", "V", "C"), "");
  auto two = *makeIvarItem("S", "9", "18");
  // A code shorter than the prefix gives what it has.
  EXPECT_EQ(codeLevelFilter(two, 1, "", "V", "C"), "V=='S' .AND. SUBSTR(C,1,1)=='' .AND. SUBSTR(C,2,8)>'00000000'");
}

}  // namespace
