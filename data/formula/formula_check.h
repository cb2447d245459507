#pragma once
// Check of a typed cell condition or calculation formula against the current
// table before it is accepted: the right kind of operator for its use, cell
// references all of one kind, row and column numbers inside the table. It
// works on the text alone; the caller also compiles the formula.
#include <string>
#include <string_view>

// The checker's word scan.
class checkExpr {
 public:
  // Reference kinds of classify().
  enum { Other = 0, WholeRow = 1, OneCell = 2, WholeColumn = 3 };

  checkExpr(std::string_view text, int rowCount, int colCount);

  // Scans every word: 0 when all references are of one kind and inside the
  // table, -1 for references of different kinds, -2 for a column number above
  // the column count, -3 for a row number above the row count.
  int scan();
  // The next character of the text, or 0 at its end.
  char nextChar();
  // The kind of a word; the row and column numbers it names when it is a
  // reference (numbers too large to hold saturate).
  static int classify(std::string_view word, long long* row = nullptr, long long* col = nullptr);

  long long highestCol() const { return maxCol_; }
  long long highestRow() const { return maxRow_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::string word_;
  char ch_ = 0;
  long long maxCol_ = 0;
  long long maxRow_ = 0;
  int rowCount_;
  int colCount_;
};

// 1 when the text passes; otherwise beeps, shows the first problem and
// returns 0. condition is not 0 for a cell condition, 0 for a calculation.
int checkFormula(std::string_view text, int rowCount, int colCount, int condition);
