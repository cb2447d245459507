/*
 * Drives QZEditCore directly, with no window, through a small Editor wrapper that loads a text
 * into a fixed-width layout, places the caret, types bytes and reads back the text and caret. The
 * tests check several things: two-byte characters collected through leadPending, the 255-byte line
 * and 50-line limits, Enter, Delete and Backspace splitting and joining lines, and arrow keys
 * stepping over whole characters. A move out of the text leaves the caret and returns a message
 * instead. Each case builds a fresh Editor, so no caret or pending lead byte carries from one case
 * to the next.
 */
#include "tables/control/qz_edit_core.h"

#include "support/tables/layout_builders.h"

#include <gtest/gtest.h>

using testsupport::gb;

namespace {

// One metrics object shared by every Editor built in this file; the Han width of 16 makes five
// characters fill the 80-pixel width used by the Up and Down cases.
const ui::FixedMetrics eight(8, 16, 13);  // every byte 8 pixels, a Han character 16

// Thin test wrapper: all editing goes through core, and the helpers only set or read its public
// fields.
struct Editor {
  // Client area 0..w+2 wide (so w pixels available), 200 high, left/top.
  explicit Editor(const std::string& text, int avail = 400, std::uint8_t flags = alignLeft) {
    // The default width of 400 pixels keeps every test line on one visual line, except where a
    // caller passes a narrower width.
    core.load({0, 0, avail + 2, 200}, flags, text, {"Fixedsys", 16}, &eight);
  }
  // Sets line and byte offset directly and lets SetCursorPos recompute the caret; callers must
  // pass offsets on character boundaries, since nothing here checks them.
  void at(int line, int pos) {
    core.line = line;
    core.caretPos = pos;
    core.SetCursorPos();
  }
  std::pair<int, int> caret() const { return {core.line, core.caretPos}; }
  std::string text() const { return core.GetText(); }
  // Feeds one byte per insertChar call, so a two-byte character needs two calls, the first only
  // setting leadPending.
  void type(const std::string& bytes) {
    for (unsigned char b : bytes) core.insertChar(b);
  }
  QZEditCore core;
};

// Builds n one-letter lines joined by CR LF, the letters cycling a to z, so lines(3) is
// "a\r\nb\r\nc".
std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? "\r\n" : "") + std::string(1, char('a' + i % 26));
  return s;
}

// Trace: "ac" with the caret at 1 becomes "abc" at 2; the lead byte of 大 returns Nothing and
// waits, and its trail inserts both bytes, so the caret lands at 2 + 2 = 4.
TEST(EditCore, TypingInsertsBytesAndWholeCharacters) {
  Editor e("ac");
  e.at(0, 1);
  EXPECT_EQ(e.core.insertChar('b').kind, QZEditResult::Changed);
  const std::string da = gb("大");
  EXPECT_EQ(e.core.insertChar(static_cast<unsigned char>(da[0])).kind, QZEditResult::Nothing);
  EXPECT_EQ(e.core.leadPending, 1);
  EXPECT_EQ(e.core.insertChar(static_cast<unsigned char>(da[1])).kind, QZEditResult::Changed);
  EXPECT_EQ(e.core.leadPending, 0);
  EXPECT_EQ(e.text(), "ab" + da + "c");
  EXPECT_EQ(e.caret(), std::make_pair(0, 4));
}

// A 255-byte line takes nothing more; at 254 bytes the two-byte character would end at 256, so
// both of its bytes are dropped; at 253 it fits exactly.
TEST(EditCore, ALineHoldsAtMost255BytesAndNeverHalfACharacter) {
  Editor full(std::string(255, 'x'));
  full.at(0, 255);
  full.type("y");
  EXPECT_EQ(full.text(), std::string(255, 'x'));

  // With 254 bytes a lead byte has no room for its trail: both are refused,
  // and the next byte typed is taken again.
  Editor nearly(std::string(254, 'x'));
  nearly.at(0, 254);
  nearly.type(gb("大"));
  EXPECT_EQ(nearly.text(), std::string(254, 'x'));
  EXPECT_EQ(nearly.core.leadPending, 0);
  nearly.type("y");
  EXPECT_EQ(nearly.text(), std::string(254, 'x') + "y");

  Editor room(std::string(253, 'x'));
  room.at(0, 253);
  room.type(gb("大"));
  EXPECT_EQ(room.text(), std::string(253, 'x') + gb("大"));
}

// Enter at byte 1 moves the rest of the line to a new line and puts the caret at its start; with
// 50 lines it returns TooManyLines and leaves the text and caret as they were.
TEST(EditCore, EnterSplitsTheLineUpTo50Lines) {
  Editor e("ab\r\ncd");
  e.at(0, 1);
  EXPECT_EQ(e.core.OnKeyEnter().kind, QZEditResult::Changed);
  EXPECT_EQ(e.text(), "a\r\nb\r\ncd");
  EXPECT_EQ(e.caret(), std::make_pair(1, 0));

  Editor full(lines(50));
  full.at(10, 1);
  EXPECT_EQ(full.core.OnKeyEnter().kind, QZEditResult::TooManyLines);
  EXPECT_EQ(full.text(), lines(50));
  EXPECT_EQ(full.caret(), std::make_pair(10, 1));
}

// After a join the caret sits at the old end of the first line, byte 2 here; 200 + 56 = 256 bytes
// is refused, while 200 + 55 = 255 is joined.
TEST(EditCore, DeleteAndBackspaceJoinLinesAndRemoveWholeCharacters) {
  const std::string da = gb("大");
  struct Case {
    const char* name;
    std::string text;
    int line, pos;
    bool backspace;
    std::string after;
    std::pair<int, int> caret;
    QZEditResult::Kind kind;
  } cases[] = {
      {"delete a Han character", "a" + da + "b", 0, 1, false, "ab", {0, 1}, QZEditResult::Changed},
      {"delete a letter", "abc", 0, 1, false, "ac", {0, 1}, QZEditResult::Changed},
      {"delete at a line end joins", "ab\r\ncd\r\nef", 0, 2, false, "abcd\r\nef", {0, 2}, QZEditResult::Changed},
      {"delete at the end of the last line", "ab\r\ncd", 1, 2, false, "ab\r\ncd", {1, 2}, QZEditResult::Nothing},
      {"backspace over a Han character", "a" + da + "b", 0, 3, true, "ab", {0, 1}, QZEditResult::Changed},
      {"backspace at a line start joins", "ab\r\ncd\r\nef", 1, 0, true, "abcd\r\nef", {0, 2}, QZEditResult::Changed},
      {"backspace at the very start", "ab\r\ncd", 0, 0, true, "ab\r\ncd", {0, 0}, QZEditResult::Nothing},
      {"a join past 255 bytes is refused", std::string(200, 'x') + "\r\n" + std::string(56, 'y'), 0, 200,
       false, std::string(200, 'x') + "\r\n" + std::string(56, 'y'), {0, 200}, QZEditResult::Refused},
      {"a join of exactly 255 bytes is taken", std::string(200, 'x') + "\r\n" + std::string(55, 'y'), 1, 0,
       true, std::string(200, 'x') + std::string(55, 'y'), {0, 200}, QZEditResult::Changed},
  };
  for (const auto& c : cases) {
    Editor e(c.text);
    e.at(c.line, c.pos);
    const auto r = c.backspace ? e.core.backChar() : e.core.deleteChar();
    EXPECT_EQ(r.kind, c.kind) << c.name;
    EXPECT_EQ(e.text(), c.after) << c.name;
    EXPECT_EQ(e.caret(), c.caret) << c.name;
  }
}

TEST(EditCore, LeftAndRightStepOverCharactersAndLineEnds) {
  const std::string text = "ab" + gb("大") + "c\r\n" + gb("中");
  struct Case {
    int line, pos;
    bool right;
    std::pair<int, int> caret;
    int message;
  } cases[] = {
      {0, 2, true, {0, 4}, 0},     // over 大
      {0, 4, false, {0, 2}, 0},    // back before 大
      {0, 5, true, {1, 0}, 0},     // line end to the next line
      {1, 0, false, {0, 5}, 0},    // line start to the previous line's end
      {1, 2, true, {1, 2}, qzMoveRight},
      {0, 0, false, {0, 0}, qzMoveLeft},
  };
  for (const auto& c : cases) {
    Editor e(text);
    e.at(c.line, c.pos);
    const auto r = c.right ? e.core.OnKeyRight() : e.core.OnKeyLeft();
    EXPECT_EQ(e.caret(), c.caret) << c.line << ":" << c.pos;
    EXPECT_EQ(r.message, c.message) << c.line << ":" << c.pos;
  }
}

// A text written on a GBK code page: 喆 (86 B4) starts below 160, 镕 (E9 46)
// ends in "F". The caret steps over them and Backspace and Delete remove
// them whole, the byte before the caret alone telling nothing.
TEST(EditCore, GbkCharactersAreSteppedOverAndRemovedWhole) {
  const std::string zhe = "\x86\xB4", rong = "\xE9\x46";
  const std::string text = "a" + zhe + rong + "b";  // a 喆 镕 b: bytes 0, 1-2, 3-4, 5
  // Left from the line end at 6 steps to 5, then over 镕 to 3, over 喆 to 1, and to 0.
  for (const auto& [from, to] : {std::pair{6, 5}, {5, 3}, {3, 1}, {1, 0}}) {
    Editor e(text);
    e.at(0, from);
    e.core.OnKeyLeft();
    EXPECT_EQ(e.caret(), std::make_pair(0, to)) << "left from " << from;
  }
  for (const auto& [from, to] : {std::pair{0, 1}, {1, 3}, {3, 5}}) {
    Editor e(text);
    e.at(0, from);
    e.core.OnKeyRight();
    EXPECT_EQ(e.caret(), std::make_pair(0, to)) << "right from " << from;
  }
  // Backspace at byte 5 removes 镕 (bytes 3-4), then 喆 (bytes 1-2), leaving the caret after a.
  Editor back(text);
  back.at(0, 5);
  back.core.backChar();
  EXPECT_EQ(back.text(), "a" + zhe + "b");
  back.core.backChar();
  EXPECT_EQ(back.text(), "ab");
  EXPECT_EQ(back.caret(), std::make_pair(0, 1));
  Editor del(text);
  del.at(0, 1);
  del.core.deleteChar();
  EXPECT_EQ(del.text(), "a" + rong + "b");
}

// 24 bytes at 10 bytes per segment give segments starting at 0, 10 and 20; Up and Down keep the x
// offset, so byte 14 (two characters in) goes up to byte 4, and from "ab" at x 16 up to byte 22 in
// the last segment.
TEST(EditCore, UpAndDownWalkVisualLines) {
  // Line 0 wraps into three segments of five Han characters (80 pixels),
  // line 1 is short.
  std::string wide;
  for (int i = 0; i < 12; ++i) wide += gb("大");
  struct Case {
    const char* name;
    int line, pos;
    bool up;
    std::pair<int, int> caret;
    int message;
  } cases[] = {
      {"up in the first segment leaves the text", 0, 4, true, {0, 4}, qzMoveUp},
      {"up in the second segment goes to the first", 0, 14, true, {0, 4}, 0},
      {"down in the first segment", 0, 4, false, {0, 14}, 0},
      {"down from the last segment to the next line", 0, 20, false, {1, 0}, 0},
      {"down in the last line leaves the text", 2, 0, false, {2, 0}, qzMoveDown},
      {"up from the short line to the last segment", 1, 2, true, {0, 22}, 0},
      {"down into an empty line goes to its start", 1, 0, false, {2, 0}, 0},
  };
  for (const auto& c : cases) {
    Editor e(wide + "\r\nabc\r\n", 80);
    e.at(c.line, c.pos);
    const auto r = c.up ? e.core.OnKeyUp() : e.core.OnKeyDown();
    EXPECT_EQ(e.caret(), c.caret) << c.name;
    EXPECT_EQ(r.message, c.message) << c.name;
  }
}

// A single empty line counts as empty, but Enter on it gives two empty lines, which isEmpty no
// longer reports, and GetText joins them as one CR LF.
TEST(EditCore, EmptinessAndTheTextHandedBack) {
  Editor e("");
  EXPECT_TRUE(e.core.isEmpty());
  e.type("a");
  EXPECT_FALSE(e.core.isEmpty());
  e.core.backChar();
  e.core.OnKeyEnter();
  EXPECT_FALSE(e.core.isEmpty());  // two empty lines
  EXPECT_EQ(e.text(), "\r\n");
}

}  // namespace
