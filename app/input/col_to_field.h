#pragma once
// A column formula of the check turned into an expression over one data
// record: every column reference (L<c>, or H<r>L<c>) becomes the column's
// field name, so "L3==L1+L2" is evaluated as "A3==A1+A2" on each row of
// each unit with one compiled expression. The row mask names the rows whose
// referenced cells are no-meaning cells of the layout: those rows are not
// checked by the formula.
#include <string>
#include <vector>

class NoMeaningCells;
struct repColumn;

namespace zemb {

class replaceColToField {
 public:
  // columns: the table's column records (the name of column c is
  // columns[c - 1].colCode); rowCount: the rows of one unit.
  replaceColToField(std::string formula, const std::vector<repColumn>& columns, int rowCount);

  // Writes the output text. False when a reference names a column the table
  // does not have (the output is then not to be compiled).
  bool replace();
  // Marks every row r where a referenced column c has a no-meaning cell
  // (r, c) in the map (perRow cells a row); nothing without a map.
  void markRows(const NoMeaningCells* map, int perRow);

  const std::string& output() const { return output_; }
  const std::vector<unsigned char>& rowMask() const { return mask_; }
  bool rowMarked(int row) const { return row >= 0 && row < static_cast<int>(mask_.size()) && mask_[static_cast<std::size_t>(row)]; }

 private:
  // Calls fn(start, length) for every identifier (a run of ASCII letters and
  // digits that starts with a letter) outside quoted text.
  template <class Fn>
  void eachIdentifier(Fn fn) const;
  // The column of a column reference (L<c> or H<r>L<c>), else 0.
  static int columnOf(const std::string& identifier);

  std::string source_;
  const std::vector<repColumn>& columns_;
  std::string output_;
  std::vector<unsigned char> mask_;
};

}  // namespace zemb
