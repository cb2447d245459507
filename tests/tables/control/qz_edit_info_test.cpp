#include "tables/control/qz_edit_info.h"

#include "platform/text/gb2312.h"

#include "support/tables/layout_builders.h"
#include "support/text_recorder.h"

#include <QPainter>

#include <gtest/gtest.h>

using testsupport::gb;

namespace {

// ASCII 7 pixels, each byte of a Han character 8 (so the character 16),
// 16 pixels high.
class MixedMetrics final : public ui::TextMetrics {
 public:
  int byteWidth(unsigned char b) const override { return text::isDoubleByte(b) ? 8 : 7; }
  int height() const override { return 16; }
  int ascent() const override { return 13; }
};

const MixedMetrics mixed;

using Seg = std::pair<int, int>;  // start, count

// A layout of `text` whose available width (rectangle minus the margins) is
// `avail`, top-left aligned.
TQZ_EDITINFO layout(const std::string& text, int avail, std::uint8_t flags = alignLeft) {
  TQZ_EDITINFO info;
  info.InitInfo(nullptr, {0, 0, avail + 2, 200});
  info.flags = flags;
  info.SetText(text);
  info.SetFont({"Fixedsys", 16}, &mixed);
  return info;
}

std::vector<Seg> segs(const TQZ_EDITINFO& info, int line = 0) {
  std::vector<Seg> out;
  for (const auto& s : info.segments(line)) out.emplace_back(s.start, s.count);
  return out;
}

std::string han(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += gb("大");
  return s;
}

TEST(EditInfoWrap, SegmentsNeverSplitACharacter) {
  struct Case {
    const char* name;
    std::string text;
    int avail;
    std::vector<Seg> expected;
  } cases[] = {
      {"fits whole", "ab" + gb("大") + "c", 200, {{0, 5}}},
      {"exactly five Han per segment", han(20), 80, {{0, 10}, {10, 10}, {20, 10}, {30, 10}}},
      {"width ends exactly after a character", "aa" + han(2), 30, {{0, 4}, {4, 2}}},
      {"width falls inside a Han character", "aa" + han(2), 29, {{0, 2}, {2, 2}, {4, 2}}},
      {"width falls inside the second half", "a" + han(3), 22, {{0, 1}, {1, 2}, {3, 2}, {5, 2}}},
      {"a character wider than the width ends the line", "a" + han(1) + "b", 15, {{0, 1}}},
      {"nothing fits", han(2), 10, {}},
      {"empty line", "", 50, {}},
      {"lone lead byte at the end is one byte", std::string("a\xB0"), 50, {{0, 2}}},
  };
  for (const auto& c : cases) EXPECT_EQ(segs(layout(c.text, c.avail)), c.expected) << c.name;
}

TEST(EditInfoWrap, AdvancesCarryCharacterSpacingOnceForAPair) {
  TQZ_EDITINFO info;
  info.InitInfo(nullptr, {0, 0, 100, 40});
  info.flags = alignLeft;
  info.charSpacing = 1;
  info.SetText("a" + gb("大"));
  info.SetFont({"Fixedsys", 16}, &mixed);
  ASSERT_EQ(info.segments(0).size(), 1u);
  EXPECT_EQ(info.segments(0)[0].advances, (std::vector<std::int32_t>{8, 8, 9}));
  EXPECT_EQ(info.SegmentWidth(info.lines[0], 3), 7 + 1 + 8 + 1 + 8 + 1);
  EXPECT_EQ(info.CharCount(info.lines[0], 3), 2);
}

TEST(EditInfoWrap, SpreadShareSpareWidthOverTheCharacters) {
  struct Case {
    std::string text;
    int avail;
    std::vector<std::int32_t> advances;
  } cases[] = {
      {"abc", 21 + 10, {12, 12, 12}},        // g 5: the third letter's 5 fall outside
      {"abc", 21 + 11, {13, 12, 12}},        // g 5, r 1: one more at byte 0
      {gb("大大"), 32 + 6, {8, 14, 8, 14}},  // the trail bytes take the spare width
      {"a", 50, {7}},                        // one character: nothing to spread
  };
  for (const auto& c : cases) {
    TQZ_EDITINFO info = layout(c.text, c.avail, alignSpread);
    ASSERT_EQ(info.segments(0).size(), 1u) << c.text;
    EXPECT_EQ(info.segments(0)[0].advances, c.advances) << c.text;
  }
}

TEST(EditInfoLines, SetTextSplitsAtLineEndsAndKeepsTheLimits) {
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += (i ? "\r\n" : "") + std::to_string(i);
  std::string longLine(254, 'x');
  longLine += gb("大");  // the pair would end at byte 256
  struct Case {
    const char* name;
    std::string text;
    int count;
    std::string first, last;
  } cases[] = {
      {"CR LF pairs", "ab\r\ncd\r\nef", 3, "ab", "ef"},
      {"60 lines keep 50", sixty, 50, "0", "49"},
      {"CR as the last byte", "ab\r", 2, "ab", ""},
      {"CR without LF keeps the next byte", "ab\rcd", 2, "ab", "cd"},
      {"a long line is cut before a pair", longLine, 1, std::string(254, 'x'), std::string(254, 'x')},
      {"empty text", "", 1, "", ""},
  };
  for (const auto& c : cases) {
    TQZ_EDITINFO info;
    info.InitInfo(nullptr, {0, 0, 100, 100});
    info.SetText(c.text);
    EXPECT_EQ(info.count, c.count) << c.name;
    EXPECT_EQ(info.lines[0], c.first) << c.name;
    EXPECT_EQ(info.lines[static_cast<std::size_t>(info.count - 1)], c.last) << c.name;
  }
  TQZ_EDITINFO info;
  info.SetText("ab\r\n\r\n" + gb("大"));
  EXPECT_EQ(info.GetText(), "ab\r\n\r\n" + gb("大"));
}

TEST(EditInfoLines, FontWithoutAscentLeavesTheWidths) {
  TQZ_EDITINFO info;
  info.widths.fill(3);
  EXPECT_EQ(info.MeasureChars(ui::FixedMetrics(9, 16, 0)), 0);
  EXPECT_EQ(info.widths[65], 3);
  EXPECT_EQ(info.MeasureChars(ui::FixedMetrics(9, 16, 12)), 1);
  EXPECT_EQ(info.widths[65], 9);
}

// Rectangle (0, 0, 102, 40): the inner rectangle is (1, 1, 101, 39).
TEST(EditInfoPlacement, AlignmentPlacesSegmentsAndCarets) {
  struct Case {
    std::uint8_t flags;
    int drawX, caretX;      // of "ab" (14 pixels)
    int drawTop, caretTop;  // one visual line of 16
  } cases[] = {
      {alignLeft, 1, 1, 0, 0},
      {alignRight, 88, 87, 0, 0},
      {alignCentre, 44, 44, 0, 0},
      {alignSpread, 1, 1, 0, 0},
      {alignLeft | alignVCentre, 1, 1, 12, 12},
      {alignLeft | alignBottom, 1, 1, 24, 23},
      {alignCentre | alignRight | alignLeft, 1, 1, 0, 0},  // left wins
  };
  for (const auto& c : cases) {
    TQZ_EDITINFO info;
    info.InitInfo(nullptr, {0, 0, 102, 40});
    info.flags = c.flags;
    info.SetText("ab");
    info.SetFont({"Fixedsys", 16}, &mixed);
    EXPECT_EQ(info.segmentX(14, 0), c.drawX) << int(c.flags);
    EXPECT_EQ(info.textTop(), c.drawTop) << int(c.flags);
    int x = 0, y = 0;
    info.CaretPoint(0, 0, &x, &y);
    EXPECT_EQ(x, c.caretX) << int(c.flags);
    EXPECT_EQ(y, c.caretTop) << int(c.flags);
  }
}

TEST(EditInfoPlacement, CaretPointsAndHitTestsOverMixedText) {
  // "ab大c" left and top aligned: characters start at 1, 8, 15, 31; end 38.
  TQZ_EDITINFO info = layout("ab" + gb("大") + "c\r\n\r\nxyz", 100);
  struct Caret {
    int line, byte, x, y;
  } carets[] = {{0, 0, 1, 0}, {0, 2, 15, 0}, {0, 4, 31, 0}, {0, 5, 38, 0}, {1, 0, 1, 16}, {2, 3, 22, 32}};
  for (const auto& c : carets) {
    int x = 0, y = 0;
    info.CaretPoint(c.line, c.byte, &x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.x, c.y)) << c.line << ":" << c.byte;
  }
  struct Hit {
    int x, y, line, byte;
  } hits[] = {
      {3, 5, 0, 0},     // on a
      {20, 5, 0, 2},    // lead half of 大
      {30, 5, 0, 2},    // trail half gives the lead byte
      {35, 5, 0, 4},    // c
      {90, 5, 0, 5},    // right of the text: the line's end
      {50, 20, 1, 0},   // the empty line
      {2, 40, 2, 0},    // third line
      {-5, 40, 2, 0},   // left of the text: its start
      {2, -30, 0, 0},   // above the text: the first visual line
  };
  for (const auto& h : hits) {
    int line = -1, byte = -1;
    info.HitTest(h.x, h.y, &line, &byte);
    EXPECT_EQ(std::make_pair(line, byte), std::make_pair(h.line, h.byte)) << h.x << "," << h.y;
  }
  int line = 7, byte = 7;
  info.HitTest(5, 100, &line, &byte);  // below every line: unchanged
  EXPECT_EQ(std::make_pair(line, byte), std::make_pair(7, 7));
}

TEST(EditInfoPlacement, HitTestInAVerticallyCentredTextTakesTheBandUnderThePoint) {
  TQZ_EDITINFO info;
  info.InitInfo(nullptr, {0, 0, 102, 100});
  info.flags = alignLeft | alignVCentre;
  info.SetText("ab\r\ncd");
  info.SetFont({"Fixedsys", 16}, &mixed);
  // Inner height 98, two lines of 16: the text starts at 1 + (99 - 32) / 2 = 34.
  ASSERT_EQ(info.textTop(), 34);
  for (auto [y, expected] : {std::pair{34, 0}, {49, 0}, {50, 1}, {65, 1}}) {
    int line = -1, byte = -1;
    info.HitTest(3, y, &line, &byte);
    EXPECT_EQ(line, expected) << y;
  }
}

TEST(EditInfoPlacement, CaretOfAWrappedLineFollowsItsSegments) {
  // Five Han characters per visual line.
  TQZ_EDITINFO info = layout(han(12), 80);
  ASSERT_EQ(info.segments(0).size(), 3u);
  int x = 0, y = 0;
  info.CaretPoint(0, 10, &x, &y);  // start of the second segment
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(1, 16));
  info.CaretPoint(0, 24, &x, &y);  // end of the line, in the last segment
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(1 + 32, 32));
}

// Texts written on a GBK code page, as supplementary items can hold them:
// 喆 (86 B4) starts below 160, 镕 (E9 46) ends in the letter "F". They are
// measured, wrapped, cut and drawn as the characters they are.
const std::string kZhe = "\x86\xB4", kRong = "\xE9\x46";

TEST(EditInfoGbk, CharactersAreMeasuredAndWrappedWhole) {
  const std::string s = kZhe + kRong + "ab";
  TQZ_EDITINFO info = layout(s, 200);
  ASSERT_EQ(info.segments(0).size(), 1u);
  EXPECT_EQ(info.segments(0)[0].advances, (std::vector<std::int32_t>{8, 8, 8, 8, 7, 7}));
  EXPECT_EQ(info.SegmentWidth(s, s.size()), 16 + 16 + 7 + 7);
  EXPECT_EQ(info.CharCount(s, s.size()), 4);
  EXPECT_EQ(segs(layout(s, 20)), (std::vector<Seg>{{0, 2}, {2, 2}, {4, 2}}));
  // A line longer than its slot is cut before a character, not inside one.
  std::string line = "aa";
  for (int i = 0; i < 127; ++i) line += kZhe;
  TQZ_EDITINFO cut;
  cut.InitInfo(nullptr, {0, 0, 100, 100});
  cut.SetText(line);
  EXPECT_EQ(cut.lines[0], line.substr(0, 254));
}

TEST(EditInfoGbk, CharactersAreDrawnAsThemselves) {
  for (const auto& [bytes, shown] : {std::pair{kZhe + kRong + "ab", "喆镕ab"},
                                    std::pair{std::string("\x88\xD2\x95\x4E") + gb("备注") + "x", "堃昇备注x"}}) {
    testsupport::TextRecorder device(200, 40);
    QPainter painter(&device);
    TQZ_EDITINFO info;
    info.InitInfo(&painter, {0, 0, 198, 38});
    info.flags = alignLeft | alignVCentre;
    info.SetText(bytes);
    info.SetFont({"Fixedsys", 16}, &mixed);
    info.Draw();
    painter.end();
    EXPECT_EQ(device.joined(), QString::fromUtf8(shown));
  }
}

}  // namespace
