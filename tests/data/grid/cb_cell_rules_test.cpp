#include "data/grid/cb_cell_rules.h"

#include <gtest/gtest.h>

namespace {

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
  colInfo hundred = column('N', 10, 0, 100, 2);
  EXPECT_EQ(cellDisplayText("     12345", hundred, true, false), "123.45");
  EXPECT_EQ(cellDisplayText("     12345", hundred, true, true), "12345");   // base table: as stored
  EXPECT_EQ(cellDisplayText("     12345", hundred, false, false), "12345");  // plain mode
  EXPECT_EQ(cellDisplayText("          ", hundred, true, false), "");
  EXPECT_EQ(cellDisplayText("         0", hundred, true, false), "0.00");
  EXPECT_EQ(cellEditText("         0", hundred, true, false), "");  // a scaled 0 edits as empty
  EXPECT_EQ(cellEditText("     12345", hundred, true, false), "123.45");
  EXPECT_EQ(cellEditText("  ab  ", column('C', 6, 0), false, false), "ab");
}

TEST(CellRules, ReducedLengths) {
  EXPECT_EQ(reducedLength(12, 1), 12);
  EXPECT_EQ(reducedLength(12, 10), 11);
  EXPECT_EQ(reducedLength(12, 50), 11);
  EXPECT_EQ(reducedLength(12, 100), 10);
  EXPECT_EQ(reducedLength(12, 1000), 9);
  EXPECT_EQ(reducedLength(2, 10000), 1);
}

TEST(CellRules, SaveRuleTable) {
  struct Case {
    const char* typed;
    colInfo col;
    int fieldLen, fieldDec;
    bool kernel, base;
    SaveAction::Kind kind;
    double value;
    const char* text;
  } cases[] = {
      // plain mode: every blank removed, cut at the width on a character boundary
      {"a b", column('C', 6, 0), 6, 0, false, false, SaveAction::Text, 0, "ab"},
      {"12 345", column('C', 8, 0), 8, 0, false, false, SaveAction::Text, 0, "12345"},
      {"ab\xB1\xB1\xBE\xA9", column('C', 5, 0), 5, 0, false, false, SaveAction::Text, 0, "ab\xB1\xB1"},
      // kernel mode, multiplier 1
      {"0", column('N', 10, 2), 10, 2, true, false, SaveAction::Zero, 0, ""},
      {"", column('N', 10, 2), 10, 2, true, false, SaveAction::Blank, 0, ""},
      {"   ", column('N', 10, 2), 10, 2, true, false, SaveAction::Blank, 0, ""},
      {"2.346", column('N', 10, 2), 10, 2, true, false, SaveAction::Number, 2.35, ""},
      {"12 345", column('N', 10, 0), 10, 0, true, false, SaveAction::Number, 12345, ""},
      // kernel mode, multiplier 1000, display decimals 1
      {"12.34", column('N', 9, 1, 1000, 1), 12, 0, true, false, SaveAction::Number, 12300, ""},
      {"0", column('N', 9, 1, 1000, 1), 12, 0, true, false, SaveAction::Zero, 0, ""},
      {"", column('N', 9, 1, 1000, 1), 12, 0, true, false, SaveAction::Blank, 0, ""},
      // base table mode: not scaled
      {"12.34", column('N', 12, 2, 1, 1), 12, 2, true, true, SaveAction::Number, 12.34, ""},
      // too wide for the field once multiplied: refused
      {"99999", column('N', 3, 0, 100, 0), 5, 0, true, false, SaveAction::TooWide, 9999900, ""},
      {"-9999", column('N', 4, 0), 4, 0, true, false, SaveAction::TooWide, -9999, ""},
  };
  for (const auto& c : cases) {
    SaveAction a = decideSave(c.typed, c.col, c.fieldLen, c.fieldDec, c.kernel, c.base);
    EXPECT_EQ(a.kind, c.kind) << c.typed;
    if (a.kind == SaveAction::Number || a.kind == SaveAction::TooWide) {
      EXPECT_DOUBLE_EQ(a.value, c.value) << c.typed;
    }
    if (a.kind == SaveAction::Text) {
      EXPECT_EQ(a.text, c.text) << c.typed;
    }
  }
}

TEST(CellRules, EditorKeyTable) {
  EditKeyContext plain{false, false, false, true, "abcd", 'C', 5};
  EditKeyContext number{false, false, false, true, "12", 'N', 5};
  EditKeyContext kernelCell{false, true, true, true, "", 'C', 5};
  struct Case {
    EditKeyContext ctx;
    unsigned char key;
    bool accepted;
  } cases[] = {
      {plain, 'e', true},
      {plain, 0xB1, false},  // a double-byte character needs two bytes; one is left
      {{false, false, false, true, "abc", 'C', 5}, 0xB1, true},
      {{false, false, false, true, "abcde", 'C', 5}, 'f', false},
      {{true, false, false, true, "", 'C', 5}, 'a', false},  // read-only
      {{false, false, false, false, "abcdef", 'C', 5}, 'a', true},  // not editing: no length rule
      {number, '7', true},
      {number, 'a', false},
      {number, '.', true},
      {{false, false, false, true, "1.2", 'N', 5}, '.', false},
      {{false, false, false, true, "-1", 'N', 5}, '-', false},
      {{false, false, false, true, "12345", 'N', 5}, '6', false},
      {kernelCell, '5', false},  // a cell with a fixed text takes no typing
      {kernelCell, ' ', true},
      {{false, true, false, true, "12345678", 'C', 5}, 'x', true},  // kernel text columns: no length rule
  };
  for (const auto& c : cases)
    EXPECT_EQ(editAcceptsKey(c.key, c.ctx), c.accepted) << std::string(c.ctx.text) << " + " << int(c.key);
}

TEST(CellRules, NumberHelpers) {
  EXPECT_EQ(formatDecimals(2.346, 2), "2.35");
  EXPECT_EQ(formatDecimals(-0.5, 0), "-0");
  EXPECT_DOUBLE_EQ(textValue("  12.5x"), 12.5);
  EXPECT_DOUBLE_EQ(textValue("abc"), 0);
  EXPECT_TRUE(numberFits(123.45, 6, 2));
  EXPECT_FALSE(numberFits(1234.5, 6, 2));
}

}  // namespace
