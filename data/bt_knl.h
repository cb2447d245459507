#pragma once
// A kernel over a single data file without a unit list, used by the formula
// engine for references into another table: every record is a row.
#include "data/input_knl.h"

class BTKnl : public INPUTKnl {
 public:
  BTKnl() = default;
  // Opens the file; 1 when it is open, 0 when it could not be opened.
  int open(const std::string& path);

  int top() override;
  int sync() override;
  int skipUnit(int n) override;
  int skipRow(int n) override;
  int bottom() override;
  int goLast() override;
  bool readBlock(cellRange& range) override;
  bool writeBlock(cellRange& range) override;
};
