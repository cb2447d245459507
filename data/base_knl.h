#pragma once
// A read-only kernel over a file with a fixed number of rows per unit and the
// classification-variable columns before the data columns (direct-report
// aggregation). Units are counted from 0.
#include "data/input_knl.h"

class BASEKnl : public INPUTKnl {
 public:
  BASEKnl() = default;
  // Opens the file and indexes it on "SA01"; 0 when it cannot be opened.
  int open(const std::string& path, int rows);

  int top() override;
  int sync() override;
  int skipUnit(int n) override;
  int skipRow(int n) override;
  int bottom() override;
  int goLast() override;
  bool readBlock(cellRange& range) override;
  bool writeBlock(cellRange& range) override;
};
