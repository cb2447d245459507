/*
 * Reads one file as fixed blocks of rowsPerUnit records per unit, with no unit list. A unit is
 * found by counting records from the top, and takeCode reads its code from field 2; the unit
 * counts as found only when that code is not blank. Block reads go through readBlockFromFirstRow,
 * and writes are refused.
 */
#include "data/kernel/base_knl.h"

#include "data/classify/ivar_construction.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"

int BASEKnl::open(const std::string& path, int rows) {
  closeFiles();
  settings->autoOpen = 0;
  settings->safety = 0;
  settings->errOpen = 0;
  rowsPerUnit = rows;
  dataFile = d4open(*settings, path.c_str());
  // A file that opens while an error is recorded is closed again, and the error is cleared so that
  // later calls are not refused.
  if (!dataFile || settings->errorCode < 0) {
    if (dataFile) d4close(dataFile);
    dataFile = nullptr;
    error4set(settings, 0);
    return 0;
  }
  setKey("SA01");
  if (!makeDataIndex()) {
    error4set(settings, 0);
    closeFiles();
    return 0;
  }
  top();
  return 1;
}

void BASEKnl::takeCode() {
  Field4* f = d4fieldJ(dataFile, 2);
  unitCode = f && !d4eof(dataFile) ? text::trim(f->str()) : std::string();
  markUnitFound(!unitCode.empty());
}

bool BASEKnl::onCurrentUnit() const {
  if (!dataFile || d4eof(dataFile) || unitCode.empty()) return false;
  Field4* f = d4fieldJ(dataFile, 2);
  return f && text::trim(f->str()) == unitCode;
}

int BASEKnl::top() {
  if (!dataFile) return 3;
  d4top(dataFile);
  unitPos = 0;
  row = 0;
  takeCode();
  return 0;
}

int BASEKnl::sync() {
  if (!dataFile) return 3;
  takeCode();
  if (!unitCode.empty()) d4seek(dataFile, unitCode.c_str());
  row = 0;
  return 0;
}

int BASEKnl::skipUnit(int n) {
  if (!dataFile) return 3;
  // Moving before unit 0 reports 4 and leaves the position as it was.
  if (unitPos + n < 0) return 4;
  unitPos += n;
  d4top(dataFile);
  // Example: with rowsPerUnit 5 and unitPos 2, this skips 10 records from the top and lands on the
  // first row of the third unit. A skip past the end reports 3.
  const int rc = d4skip(dataFile, static_cast<long>(rowsPerUnit) * unitPos);
  row = 0;
  takeCode();
  return rc;
}

int BASEKnl::bottom() { return 0; }
int BASEKnl::goLast() { return 0; }

// Example: with 3 classification variables, range column 5 reads field 3 + 5 + 2 = 10.
int BASEKnl::blockField(int j) const { return classVariables().itemCount() + j + 2; }

bool BASEKnl::readBlock(cellRange& range) { return readBlockFromFirstRow(range); }

bool BASEKnl::writeBlock(cellRange&) { return false; }
