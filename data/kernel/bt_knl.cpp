/*
 * Treats one whole file as a single unit whose rows are all of its records. Unit moves do nothing
 * and report 0. sync goes back to the first record, and skipRow keeps row within 0..rowsPerUnit-1.
 * Reads go through readBlockFromFirstRow, and writes go through writeRows.
 */
#include "data/kernel/bt_knl.h"

#include "platform/dbf/dbf.h"

int BTKnl::open(const std::string& path) {
  closeFiles();
  settings->autoOpen = 0;
  settings->safety = 0;
  settings->errOpen = 0;
  dataFile = d4open(*settings, path.c_str());
  if (!dataFile || settings->errorCode < 0) {
    // Reported to the caller: a reference into a table whose file is missing
    // must not read as zeros.
    if (dataFile) d4close(dataFile);
    dataFile = nullptr;
    error4set(settings, 0);
    return 0;
  }
  // Example: a file of 10 records gives rows 0 to 9.
  rowsPerUnit = static_cast<int>(d4recCount(dataFile));
  d4top(dataFile);
  row = 0;
  return 1;
}

bool BTKnl::onCurrentUnit() const { return dataFile && !d4eof(dataFile); }

int BTKnl::top() { return 0; }
int BTKnl::skipUnit(int) { return 0; }
int BTKnl::bottom() { return 0; }

int BTKnl::sync() {
  if (!dataFile) return 3;
  d4top(dataFile);
  row = 0;
  return 0;
}

int BTKnl::skipRow(int n) {
  if (!dataFile) return 3;
  if (n == 0) return 0;
  // Unlike the unit kernel, landing on rowsPerUnit is refused. With 10 rows, row 8 and n = 2
  // reports 3 without moving.
  if (row + n >= rowsPerUnit) return 3;
  if (row + n < 0) return 4;
  const int rc = d4skip(dataFile, n);
  // row advances only when the file moved, so it keeps naming the record the file stands on.
  if (rc != 3) row += n;
  return rc;
}

int BTKnl::goLast() {
  if (!dataFile) return 3;
  const int rc = d4bottom(dataFile);
  row = rowsPerUnit - 1;
  return rc;
}

bool BTKnl::readBlock(cellRange& range) { return readBlockFromFirstRow(range); }

bool BTKnl::writeBlock(cellRange& range) {
  if (!dataFile || !rangeFits(range)) return false;
  // Too few values for the cells refuses the write before the file moves.
  if (range.values.size() < range.cellCount()) return false;
  ExprStateScope keep(savedState);
  sync();
  // From row 0, skipping firstRow - 1 lands on the first row of the block. For example, firstRow 3
  // skips 2 records.
  if (range.firstRow > 1 && skipRow(range.firstRow - 1) != 0) return false;
  return writeRows(range, nullptr);
}
