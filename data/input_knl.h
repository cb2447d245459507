#pragma once
// A data kernel: unit-by-unit, row-by-row access to the numeric data of one
// report table and period, and block reads and writes of cells for the
// formula engine. The data file holds, for every unit, rowsPerUnit records
// keyed by the unit code (field 1); the unit list names the units; an optional
// third file holds each unit's supplementary items.
//
// Navigation results follow the table engine: 0 success, 3 past the end
// (also when a move leaves the current unit's rows), 4 before the start.
#include "data/cell_range.h"
#include "data/col_info.h"
#include "data/double_list.h"
#include "data/expr_state_keeper.h"

#include <memory>
#include <optional>
#include <string>

class Code4;
class Data4;

class INPUTKnl {
 public:
  INPUTKnl();
  virtual ~INPUTKnl();
  INPUTKnl(const INPUTKnl&) = delete;
  INPUTKnl& operator=(const INPUTKnl&) = delete;

  // Opens the three files (otherPath may name no file) and builds a
  // temporary index with the tag "DATA" on `key` for each. 1 on success, 0
  // when a file cannot be opened or the data file or the unit list is empty.
  int open(const std::string& otherPath, const std::string& dataPath, const std::string& unitListPath,
           const std::string& key, int rows);
  // Narrows the unit list to the units of one status ("0" also takes blank);
  // none removes the filter. unitCount becomes the number of units passing.
  void setStat(const std::optional<std::string>& status);

  virtual int top();
  virtual int sync();
  virtual int skipUnit(int n);
  virtual int skipRow(int n);
  virtual int bottom();
  virtual int goLast();
  virtual int makeFieldList();
  // Block reads and writes. They return false when the range could not be
  // placed (a unit number beyond the unit list, bounds outside the data);
  // nothing is then read or written.
  virtual bool readBlock(cellRange& range);
  virtual bool writeBlock(cellRange& range);

  // Makes the unit list's current record the current unit.
  int syncToMaster();
  // Moves the supplementary-items file to the unit list's current unit.
  void seekOther();
  void saveExprState();
  void restoreExprState();

  // True when open() succeeded and the files are there to be read.
  bool isOpen() const { return dataFile != nullptr; }

  Code4* settings = nullptr;  // the kernel's own database settings, owned
  Data4* otherFile = nullptr;
  Data4* unitList = nullptr;
  Data4* dataFile = nullptr;
  std::string unitCode;  // current unit code, blanks removed at both ends (at most 11 bytes)
  int rowsPerUnit = 0;
  int row = 0;        // current row within the unit, from 0
  int unitCount = 0;  // units in the unit list (passing the status filter)
  int unitPos = 1;    // position of the current unit in the unit list, from 1
  doubleList<colInfo> colList;
  int firstDataField = 3;
  int firstItemField = 2;
  int useEp = 0;
  SavedExprState savedState;

 protected:
  struct Engine;  // temporary indexes and tag descriptions
  std::unique_ptr<Engine> engine_;
};
