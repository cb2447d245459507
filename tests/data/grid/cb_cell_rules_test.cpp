/*
 * Tests the pure cell rules of the grid on colInfo values, with no table or widget. Stored field
 * texts become display and edit texts, and a scaled column divides its stored value by the
 * column's multiplier. A typed text becomes a SaveAction, or a refusal with its EditRefusal
 * reason. Kernel mode multiplies typed numbers and base-table mode stores them as typed, while
 * plain mode removes every blank and saves the text. Keystrokes are judged against an
 * EditKeyContext, and number texts against their field's length and decimals.
 */
#include "data/grid/cb_cell_rules.h"

#include <gtest/gtest.h>

namespace {

// Sets only the five members the tests vary; every other colInfo member keeps its default.
colInfo column(char type, int len, int dec, int times = 1, int showDec = 0) {
  colInfo c;
  c.type = type;
  c.len = len;
  c.dec = dec;
  c.times = times;
  c.showDec = showDec;
  return c;
}

TEST(CellRules, DisplayAndEditTextsOfScaledColumns) {
  // With multiplier 100 and two display decimals, stored 12345 shows as 12345 / 100 = 123.45. The
  // two false/true flags below switch to the stored text.
  colInfo hundred = column('N', 10, 0, 100, 2);
  EXPECT_EQ(cellDisplayText("     12345", hundred, true, false), "123.45");
  EXPECT_EQ(cellDisplayText("     12345", hundred, true, true), "12345");   // base table: as stored
  EXPECT_EQ(cellDisplayText("     12345", hundred, false, false), "12345");  // plain mode
  // A blank field shows empty, while a stored 0 shows as 0.00 yet edits as empty.
  EXPECT_EQ(cellDisplayText("          ", hundred, true, false), "");
  EXPECT_EQ(cellDisplayText("         0", hundred, true, false), "0.00");
  EXPECT_EQ(cellEditText("         0", hundred, true, false), "");  // a scaled 0 edits as empty
  EXPECT_EQ(cellEditText("     12345", hundred, true, false), "123.45");
  EXPECT_EQ(cellEditText("  ab  ", column('C', 6, 0), false, false), "ab");
}

TEST(CellRules, ReducedLengths) {
  // The length drops by the whole powers of ten in the multiplier, but never below 1. Multipliers
  // 10 and 50 take one place from 12, 1000 takes three, and 10000 on length 2 stops at 1.
  EXPECT_EQ(reducedLength(12, 1), 12);
  EXPECT_EQ(reducedLength(12, 10), 11);
  EXPECT_EQ(reducedLength(12, 50), 11);
  EXPECT_EQ(reducedLength(12, 100), 10);
  EXPECT_EQ(reducedLength(12, 1000), 9);
  EXPECT_EQ(reducedLength(2, 10000), 1);
}

// Nothing typed is cut or rounded on the way to the field: what does not
// fit is refused, with the reason.
TEST(CellRules, SaveRuleTable) {
  using K = SaveAction;
  using R = EditRefusal;
  // The refusal reason defaults to None, so only failing rows name one.
  struct Case {
    const char* typed;
    colInfo col;
    int fieldLen, fieldDec;
    bool kernel, base;
    SaveAction::Kind kind;
    double value;
    const char* text;
    EditRefusal why = R::None;
  } cases[] = {
      // plain mode: every blank removed
      {"a b", column('C', 6, 0), 6, 0, false, false, K::Text, 0, "ab"},
      {"12 345", column('C', 8, 0), 8, 0, false, false, K::Text, 0, "12345"},
      {"ab\xB1\xB1\xBE\xA9", column('C', 5, 0), 5, 0, false, false, K::Refused, 0, "", R::TooLong},
      {"-12.5", column('N', 6, 1), 6, 1, false, false, K::Text, 0, "-12.5"},
      {"1.25", column('N', 6, 1), 6, 1, false, false, K::Refused, 0, "", R::TooManyDecimals},
      {"1-2", column('N', 6, 1), 6, 1, false, false, K::Refused, 0, "", R::NotANumber},
      // kernel mode, multiplier 1
      {"0", column('N', 10, 2), 10, 2, true, false, K::Zero, 0, ""},
      {"-0", column('N', 10, 2), 10, 2, true, false, K::Zero, 0, ""},
      {"", column('N', 10, 2), 10, 2, true, false, K::Blank, 0, ""},
      {"   ", column('N', 10, 2), 10, 2, true, false, K::Blank, 0, ""},
      {"2.35", column('N', 10, 2), 10, 2, true, false, K::Number, 2.35, ""},
      {"2.346", column('N', 10, 2), 10, 2, true, false, K::Refused, 0, "", R::TooManyDecimals},
      {"12 345", column('N', 10, 0), 10, 0, true, false, K::Number, 12345, ""},
      {"12-3", column('N', 10, 0), 10, 0, true, false, K::Refused, 0, "", R::NotANumber},
      {"-", column('N', 10, 0), 10, 0, true, false, K::Refused, 0, "", R::NotANumber},
      {".", column('N', 10, 2), 10, 2, true, false, K::Refused, 0, "", R::NotANumber},
      // kernel mode, multiplier 1000, display decimals 1
      {"12.3", column('N', 9, 1, 1000, 1), 12, 0, true, false, K::Number, 12300, ""},
      {"12.34", column('N', 9, 1, 1000, 1), 12, 0, true, false, K::Refused, 0, "", R::TooManyDecimals},
      {"0", column('N', 9, 1, 1000, 1), 12, 0, true, false, K::Zero, 0, ""},
      {"", column('N', 9, 1, 1000, 1), 12, 0, true, false, K::Blank, 0, ""},
      // base table mode: not scaled
      {"12.34", column('N', 12, 2, 1, 1), 12, 2, true, true, K::Number, 12.34, ""},
      // too wide for the field (once multiplied): refused
      {"99999", column('N', 3, 0, 100, 0), 5, 0, true, false, K::Refused, 0, "", R::TooWide},
      {"-9999", column('N', 4, 0), 4, 0, true, false, K::Refused, 0, "", R::TooWide},
      {"123456789012345678", column('N', 14, 2), 14, 2, true, true, K::Refused, 0, "", R::TooWide},
  };
  for (const auto& c : cases) {
    // With multiplier 1000 and display decimals 1, 12.3 saves as 12.3 × 1000 = 12300, while 12.34
    // has one decimal too many. With multiplier 100, 99999 becomes 9999900, seven digits for a
    // 5-wide field. In N4, the sign of -9999 makes five places. "0" and "-0" save as Zero; empty
    // or blank text saves as Blank.
    SaveAction a = decideSave(c.typed, c.col, c.fieldLen, c.fieldDec, c.kernel, c.base);
    EXPECT_EQ(a.kind, c.kind) << c.typed;
    EXPECT_EQ(a.why, c.why) << c.typed;
    // The value is compared only for Number and the text only for Text, because other kinds carry
    // neither.
    if (a.kind == K::Number) {
      EXPECT_DOUBLE_EQ(a.value, c.value) << c.typed;
    }
    if (a.kind == K::Text) {
      EXPECT_EQ(a.text, c.text) << c.typed;
    }
  }
}

// An N14,2 field holds 14 - 2 - 1 = 11 integer digits, and a sign takes one of them. partial true
// means the text is still being typed, so a lone "-" is accepted then but refused as a finished
// number. Even while typing, "1." in a field with no decimals is refused. Blanks are not counted,
// and the empty text passes.
TEST(CellRules, NumberTexts) {
  using R = EditRefusal;
  struct Case {
    const char* text;
    int len, dec;
    bool partial;
    EditRefusal why;
  } cases[] = {
      {"12345678901", 14, 2, false, R::None},  // N14,2 holds 11 integer digits
      {"123456789012", 14, 2, false, R::TooManyDigits},
      {"-1234567890", 14, 2, false, R::None},
      {"-12345678901", 14, 2, false, R::TooManyDigits},  // the sign takes a place
      {"1234567890", 10, 0, false, R::None},
      {"12345678901", 10, 0, false, R::TooManyDigits},
      {"1.2", 10, 0, false, R::TooManyDecimals},
      {"1.", 10, 0, true, R::TooManyDecimals},
      {"1.23", 14, 2, false, R::None},
      {"1.234", 14, 2, false, R::TooManyDecimals},
      {"-", 14, 2, true, R::None},
      {"-", 14, 2, false, R::NotANumber},
      {"12.", 14, 2, false, R::None},
      {"1.2.", 14, 2, true, R::NotANumber},
      {"1-", 14, 2, true, R::NotANumber},
      {"1 2", 14, 2, false, R::None},  // blanks do not count
      {"", 14, 2, false, R::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(numberTextRefusal(c.text, c.len, c.dec, c.partial), c.why)
        << c.text << " in " << c.len << "," << c.dec << (c.partial ? " typing" : "");
}

// A first member true refuses every key as ReadOnly. A fourth member false drops the length rule.
// A second member true drops it for text columns. The second and third both true make a cell that
// refuses digits as FixedText but takes a blank. The member after the decimals is the caret
// position: 0 puts the key at the start, 2 between the point and the 3.
TEST(CellRules, EditorKeyTable) {
  using R = EditRefusal;
  // "abcd" in a 5-byte column leaves one byte, enough for 'e' but not for the two-byte character
  // that 0xB1 begins; with "abc", two bytes remain.
  EditKeyContext plain{false, false, false, true, "abcd", 'C', 5};
  EditKeyContext number{false, false, false, true, "12", 'N', 8, 2};
  EditKeyContext kernelCell{false, true, true, true, "", 'C', 5};
  struct Case {
    EditKeyContext ctx;
    unsigned char key;
    EditRefusal why;
  } cases[] = {
      {plain, 'e', R::None},
      {plain, 0xB1, R::TooLong},  // a double-byte character needs two bytes; one is left
      {{false, false, false, true, "abc", 'C', 5}, 0xB1, R::None},
      {{false, false, false, true, "abcde", 'C', 5}, 'f', R::TooLong},
      {{true, false, false, true, "", 'C', 5}, 'a', R::ReadOnly},
      {{false, false, false, false, "abcdef", 'C', 5}, 'a', R::None},  // not editing: no length rule
      {number, '7', R::None},
      {number, 'a', R::NotANumber},
      {number, ' ', R::NotANumber},
      {number, '.', R::None},
      {{false, false, false, true, "1.2", 'N', 5, 2}, '.', R::NotANumber},
      {{false, false, false, true, "-1", 'N', 5}, '-', R::NotANumber},
      {{false, false, false, true, "-1", 'N', 5, 0, 0}, '-', R::NotANumber},  // before the sign
      {{false, false, false, true, "1", 'N', 5, 0, 0}, '-', R::None},  // the caret at the start
      {{false, false, false, true, "12345", 'N', 5}, '6', R::TooManyDigits},
      {{false, false, false, true, "1.23", 'N', 8, 2}, '4', R::TooManyDecimals},
      {{false, false, false, true, "1.3", 'N', 8, 2, 2}, '2', R::None},  // the caret before the 3
      {{false, false, false, true, "", 'N', 5}, '9', R::None},  // a full cell's text selected is replaced
      {{false, false, false, true, "12", 'N', 5}, '.', R::TooManyDecimals},  // an integer column
      {kernelCell, '5', R::FixedText},  // a cell with a fixed text takes no typing
      {kernelCell, ' ', R::None},
      {{false, true, false, true, "12345678", 'C', 5}, 'x', R::None},  // kernel text columns: no length rule
  };
  for (const auto& c : cases)
    EXPECT_EQ(editKeyRefusal(c.key, c.ctx), c.why) << std::string(c.ctx.text) << " + " << int(c.key);
}

TEST(CellRules, NumberHelpers) {
  // formatDecimals rounds 2.346 up to 2.35 and keeps the sign of -0.5 at no decimals as "-0".
  // textValue reads a leading number, giving 0 when there is none. numberFits takes 123.45 in
  // N6,2, but not 1234.5, which needs "1234.50", seven places.
  EXPECT_EQ(formatDecimals(2.346, 2), "2.35");
  EXPECT_EQ(formatDecimals(-0.5, 0), "-0");
  EXPECT_DOUBLE_EQ(textValue("  12.5x"), 12.5);
  EXPECT_DOUBLE_EQ(textValue("abc"), 0);
  EXPECT_TRUE(numberFits(123.45, 6, 2));
  EXPECT_FALSE(numberFits(1234.5, 6, 2));
}

}  // namespace
