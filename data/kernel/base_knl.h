#pragma once
// A read-only kernel over a file with a fixed number of rows per unit, the
// unit code in field 2 and the classification-variable columns before the
// data columns (direct-report aggregation). Units are counted from 0; range
// column j is field (number of classification variables + j + 2).
#include "data/kernel/input_knl.h"

class BASEKnl : public INPUTKnl {
 public:
  BASEKnl() = default;
  // Opens the file and indexes it on "SA01"; 0 when it cannot be opened.
  int open(const std::string& path, int rows);

  int top() override;
  int sync() override;
  int skipUnit(int n) override;
  int bottom() override;
  int goLast() override;
  bool readBlock(cellRange& range) override;
  // Writes nothing: the kernel is read-only.
  bool writeBlock(cellRange& range) override;
  bool onCurrentUnit() const override;

 protected:
  int blockField(int j) const override;

 private:
  void takeCode();
};
