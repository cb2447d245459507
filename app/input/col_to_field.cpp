/*
 * Rewrites a formula's column references into the codes of those columns and marks the rows whose
 * referenced cells are fixed. eachIdentifier walks the letter-led words outside quotes. columnOf
 * reads a word shaped as L followed by digits, or H and digits then L and digits, as a column
 * number, and any other word as 0. replace and markRows both use that walk over the stored
 * formula.
 */
#include "app/input/col_to_field.h"

#include "data/dialogs/no_meaning_cells.h"
#include "tables/definition/disk_tab.h"

#include <cctype>

namespace zemb {

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Digits from `at` to the end of text, as a number; -1 when there are none
// or anything else follows (or the number is absurdly long).
int digitsToEnd(const std::string& text, std::size_t at) {
  // At most six digits are read, so n cannot overflow an int; "L1234567" is no reference.
  if (at >= text.size() || text.size() - at > 6) return -1;
  int n = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    if (!isDigit(text[i])) return -1;
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

}  // namespace

replaceColToField::replaceColToField(std::string formula, const std::vector<repColumn>& columns, int rowCount)
    : source_(std::move(formula)), columns_(columns), mask_(static_cast<std::size_t>(rowCount > 0 ? rowCount : 0), 0) {}

int replaceColToField::columnOf(const std::string& id) {
  if (id.size() < 2) return 0;
  const char first = upper(id[0]);
  // "L12" gives column 12; "L", "L0" and "L1A" give 0, which means no reference.
  if (first == 'L') return digitsToEnd(id, 1) > 0 ? digitsToEnd(id, 1) : 0;
  if (first != 'H') return 0;
  std::size_t i = 1;
  while (i < id.size() && isDigit(id[i])) ++i;
  // "H3L12" gives 12 whatever the row number; "H3", "HL2" and "H3X2" give 0.
  if (i == 1 || i >= id.size() || upper(id[i]) != 'L') return 0;
  const int c = digitsToEnd(id, i + 1);
  return c > 0 ? c : 0;
}

template <class Fn>
void replaceColToField::eachIdentifier(Fn fn) const {
  const std::string& s = source_;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    // Quoted text is skipped whole, and an unclosed quote skips the rest of the formula, so words
    // inside strings are never replaced.
    if (c == '"' || c == '\'') {
      const std::size_t close = s.find(c, i + 1);
      i = close == std::string::npos ? s.size() : close + 1;
    } else if (isLetter(c) || isDigit(c)) {
      std::size_t j = i;
      while (j < s.size() && (isLetter(s[j]) || isDigit(s[j]))) ++j;
      // A word starting with a digit is skipped whole, so "2L3" is not read as a reference.
      if (isLetter(c)) fn(i, j - i);
      i = j;
    } else {
      ++i;
    }
  }
}

bool replaceColToField::replace() {
  output_.clear();
  bool ok = true;
  std::size_t copied = 0;
  eachIdentifier([&](std::size_t at, std::size_t len) {
    const int c = columnOf(source_.substr(at, len));
    if (c == 0) return;
    output_.append(source_, copied, at - copied);
    // With codes A, B and an empty one, "L2+H1L3" becomes "B+H1L3" and false is returned: a column
    // past the list, or one without a code, keeps its word.
    if (c > static_cast<int>(columns_.size()) || columns_[static_cast<std::size_t>(c - 1)].colCode.empty()) {
      ok = false;
      output_.append(source_, at, len);
    } else {
      output_ += columns_[static_cast<std::size_t>(c - 1)].colCode;
    }
    copied = at + len;
  });
  output_.append(source_, copied, std::string::npos);
  return ok;
}

void replaceColToField::markRows(const NoMeaningCells* map, int perRow) {
  if (!map || map->size() == 0 || perRow <= 0) return;
  eachIdentifier([&](std::size_t at, std::size_t len) {
    const int c = columnOf(source_.substr(at, len));
    // References past perRow are ignored; row r's cell for column c is r*perRow+c-1, so with
    // perRow 5, column 2 of row 3 is cell 16. A row once marked stays marked.
    if (c == 0 || c > perRow) return;
    for (std::size_t r = 0; r < mask_.size(); ++r)
      if (map->isFixed(r * static_cast<std::size_t>(perRow) + static_cast<std::size_t>(c - 1))) mask_[r] = 1;
  });
}

}  // namespace zemb
