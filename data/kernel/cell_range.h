#pragma once
// A rectangular block of numeric cells of one unit, as a formula reference
// names it, with the values read from or to be written into the kernel.
#include <cstddef>
#include <string>
#include <vector>

class INPUTKnl;

struct cellRange {
  int firstCol = 0;   // first column as a field number of the data file (report column n is field n + 2)
  int firstRow = 0;   // first row within the unit, from 1
  int lastCol = 0;    // last column (field number)
  int lastRow = 0;    // last row within the unit
  int unitIndex = 0;  // 0 = the kernel's current unit; n > 0 = the n-th unit of the unit list
  std::string refText;  // the reference as written in the formula (at most 19 bytes)
  // rows x columns values, row-major: row r, column c (from 0) at r * columns + c.
  std::vector<double> values;
  // One byte per cell, 1 = no-meaning cell. Left empty unless a kernel with a
  // current fixed-text map allocated it during a read.
  std::vector<unsigned char> noMeaning;
  INPUTKnl* knl = nullptr;  // the kernel that reads and writes the range

  int rows() const { return lastRow - firstRow + 1; }
  int columns() const { return lastCol - firstCol + 1; }
  // Number of cells; 0 when the bounds are reversed.
  std::size_t cellCount() const {
    return rows() > 0 && columns() > 0 ? static_cast<std::size_t>(rows()) * static_cast<std::size_t>(columns()) : 0;
  }
  // Sizes `values` to the cell count, keeping what it holds and adding zeros.
  void sizeValues() { values.resize(cellCount(), 0.0); }
  bool isNoMeaning(std::size_t cell) const { return cell < noMeaning.size() && noMeaning[cell] != 0; }
};
