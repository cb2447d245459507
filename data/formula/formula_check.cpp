/*
 * Checks formula text typed by the user before it is accepted. checkFormula first tests the
 * comparison operators against whether the text is a condition. Then checkExpr scans it word by
 * word, classifying H<row>L<col>, H<row> and L<col> references, and requires all references to be
 * of one kind and within the table's row and column counts. A refusal beeps, shows a message and
 * returns 0; otherwise the result is 1.
 */
#include "data/formula/formula_check.h"

#include "data/system/messages.h"
#include "platform/ui/message_seam.h"

#include <QString>

#include <algorithm>

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one or more digits at pos; false when there are none. The value
// saturates instead of overflowing.
bool readNumber(std::string_view w, std::size_t& pos, long long& value) {
  std::size_t start = pos;
  value = 0;
  // Once the value reaches the cap it stays there, so long digit runs cannot overflow and still
  // exceed any row or column count.
  constexpr long long cap = 1'000'000'000'000LL;
  while (pos < w.size() && isDigit(w[pos])) {
    value = value >= cap ? cap : value * 10 + (w[pos] - '0');
    ++pos;
  }
  return pos > start;
}

void refuse(const char* message) {
  ui::errorBeep();
  showInfo(QString::fromUtf8(message));
}

}  // namespace

checkExpr::checkExpr(std::string_view text, int rowCount, int colCount)
    : text_(text), rowCount_(rowCount), colCount_(colCount) {}

// Returns 0 past the end of the text, which ends scan's loop.
char checkExpr::nextChar() {
  ch_ = pos_ < text_.size() ? text_[pos_++] : 0;
  return ch_;
}

// Accepts the same shapes parseCellRef does: "H3L2" is OneCell with row 3 and column 2, while
// "H3X" or "X1" is Other.
int checkExpr::classify(std::string_view w, long long* row, long long* col) {
  std::size_t pos = 1;
  long long r = 0, c = 0;
  int kind = Other;
  if (w.empty()) return Other;
  if (w[0] == 'H') {
    if (!readNumber(w, pos, r)) return Other;
    if (pos == w.size()) {
      kind = WholeRow;
    } else {
      if (w[pos] != 'L') return Other;
      ++pos;
      if (!readNumber(w, pos, c) || pos != w.size()) return Other;
      kind = OneCell;
    }
  } else if (w[0] == 'L') {
    if (!readNumber(w, pos, c) || pos != w.size()) return Other;
    kind = WholeColumn;
  } else {
    return Other;
  }
  if (row) *row = r;
  if (col) *col = c;
  return kind;
}

int checkExpr::scan() {
  int firstKind = Other;
  nextChar();
  while (ch_ != 0) {
    if (!isAsciiLetter(ch_)) {
      nextChar();
      continue;
    }
    word_.clear();
    // A word collects letters and digits together, so "SUMH3" is one word and is not taken as a
    // reference.
    while (isAsciiLetter(ch_) || isDigit(ch_)) {
      word_ += ch_;
      nextChar();
    }
    long long row = 0, col = 0;
    int kind = classify(word_, &row, &col);
    if (kind == Other) continue;
    // For example, "H1L1+L2" mixes OneCell and WholeColumn and returns -1 at the second word.
    if (firstKind == Other) firstKind = kind;
    else if (kind != firstKind) return -1;
    if (kind == OneCell || kind == WholeColumn) maxCol_ = std::max(maxCol_, col);
    if (kind == OneCell || kind == WholeRow) maxRow_ = std::max(maxRow_, row);
  }
  // Columns are tested before rows, so a text over both limits is reported as a column out of
  // range.
  if (maxCol_ > colCount_) return -2;
  if (maxRow_ > rowCount_) return -3;
  return 0;
}

int checkFormula(std::string_view text, int rowCount, int colCount, int condition) {
  auto has = [&](std::string_view op) { return text.find(op) != std::string_view::npos; };
  bool operatorsRight;
  // A condition needs at least one comparison operator. A non-condition is refused exactly when it
  // contains ==, >= or <= (each also contains =), while < or > alone pass.
  if (condition != 0)
    operatorsRight = has("==") || has(">=") || has("<=") || has("<") || has(">");
  else
    operatorsRight = !has("=") || !(has("==") || has(">=") || has("<="));
  if (!operatorsRight) {
    refuse("输入的运算符不对!");
    return 0;
  }
  checkExpr checker(text, rowCount, colCount);
  switch (checker.scan()) {
    case -1: refuse("单元类型不匹配!"); return 0;
    case -2: refuse("列号超出范围!"); return 0;
    case -3: refuse("行号超出范围!"); return 0;
    default: return 1;
  }
}
