#pragma once
// A kernel over a single data file without a unit list, used by the formula
// engine for references into another table: every record is a row, and range
// column j (a field number as the formula engine gives it) is field j - 1.
#include "data/kernel/input_knl.h"

class BTKnl : public INPUTKnl {
 public:
  BTKnl() = default;
  // Opens the file: 1 when it is open, 0 when it could not be opened (every
  // block then reads and writes nothing and reports false).
  int open(const std::string& path);

  int top() override;
  int sync() override;
  int skipUnit(int n) override;
  int skipRow(int n) override;
  int bottom() override;
  int goLast() override;
  bool readBlock(cellRange& range) override;
  bool writeBlock(cellRange& range) override;
  bool onCurrentUnit() const override;

 protected:
  int blockField(int j) const override { return j - 1; }
};
