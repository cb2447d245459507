#pragma once
// A data kernel: unit-by-unit, row-by-row access to the numeric data of one
// report table and period, and block reads and writes of cells for the
// formula engine. The data file holds, for every unit, rowsPerUnit records
// keyed by the unit code (field 1); the unit list names the units; an optional
// third file holds each unit's supplementary items.
//
// Navigation results follow the table engine: 0 success, 3 past the end
// (also when a move leaves the current unit's rows), 4 before the start.
#include "data/kernel/cell_range.h"
#include "data/grid/col_info.h"
#include "data/formula/double_list.h"
#include "data/formula/expr_state_keeper.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Code4;
class Data4;
class Index4;
class NoMeaningCells;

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
  // The unit list's index, whose tag orders (and filters) the unit list; it
  // is made anew by every setStat.
  Index4* unitListIndex() const;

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

  // Held writes (a computation over many units): while on, a block write of
  // the current unit changes the unit's rows the kernel holds in memory
  // (later block reads of the unit read them there) instead of the data
  // file, and writeHeldRows writes each changed row once. The file ends up
  // with the same bytes as after writing block by block. Nothing but block
  // reads and writes of the current unit may look at its rows meanwhile;
  // any other block read or write writes what is held first. Turning it
  // off writes what is held.
  void holdWrites(bool on);
  bool holdingWrites() const;
  // Writes every held row to the data file (the file is left on the record
  // it stood on); false when a write failed.
  bool writeHeldRows();
  // Process-wide: false makes holdWrites change nothing, so that the two
  // ways of writing can be set side by side.
  static void allowHeldWrites(bool allow);

  // Reads the current unit's rows from its first, as a walk row by row does
  // (the kernel ends past the last row read), writing the value of field
  // fields[k] in the r-th row at into[k][r] (room for rowsPerUnit rows), as
  // the table engine reads it. Returns the rows read. plainNumbers tells
  // whether every field is a number field and every text read one that
  // every reader of numbers, the formula engine's too, reads alike (nothing
  // is read when a field is not a number field).
  int readUnitColumns(const std::vector<int>& fields, const std::vector<double*>& into, bool& plainNumbers);

  // Makes the unit list's current record the current unit.
  int syncToMaster();
  // Moves the supplementary-items file to the unit list's current unit.
  void seekOther();
  void saveExprState();
  void restoreExprState();

  // The data file's field that holds the unit code (the key field; 1 until
  // a file is open).
  int unitField() const;
  // True when the data file is open (open() succeeded).
  bool isOpen() const { return dataFile != nullptr; }
  // True while the data file stands on a row of the current unit. False when
  // the unit list names a unit the data file lacks, or past the unit's rows.
  virtual bool onCurrentUnit() const;
  // True while the supplementary file stands on the current unit's own
  // record: its key field (found by name, as the direct-report stores put
  // PARENT first) holds the unit code.
  bool otherOnCurrentUnit() const;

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

  // Where the kernel stands, to go back there after a block of another unit.
  struct Position {
    std::string unitCode;
    int row = 0;
    int unitPos = 1;
    bool unitFound = false;
    long unitListRec = -1;
    long dataRec = -1;
    long otherRec = -1;
  };

  void setKey(const std::string& key);
  bool makeDataIndex();
  void markUnitFound(bool found);
  bool unitsOpen() const { return dataFile != nullptr && unitList != nullptr; }
  void closeFiles();
  Index4* makeIndex(Data4* data);
  void takeUnitCode();
  // Puts the data file on the current unit's first row (a seek, spared when
  // the file still stands where the same seek left it); false when the
  // data file lacks the unit.
  bool seekUnitRows();
  void seekUnit(bool report);
  Position savePosition() const;
  void restorePosition(const Position& p);

  // The data file's field that holds range column j (a field number as the
  // formula engine gives it: report column n is n + 2).
  virtual int blockField(int j) const { return j; }
  // Bounds every block must meet before anything moves: rows from 1, report
  // columns from 1 (field 3), fields that exist, a unit number not negative.
  bool rangeFits(const cellRange& range) const;
  // Moves to the range's unit and first row; false when that unit has no
  // rows in the data file or the first row is beyond them.
  bool placeUnit(const cellRange& range);
  // From the current row on, row by row while the rows are the current unit's.
  void readRows(cellRange& range, const NoMeaningCells* fixed);
  // The block of a kernel over one file without units (base and aggregate
  // tables): from the file's first row, the kernel's expression state kept.
  bool readBlockFromFirstRow(cellRange& range);
  // After the unit list moved (rc its answer): takes the unit's code and
  // finds its rows; with rc not 0 no unit is current.
  int arriveAtUnit(int rc, bool report);
  bool writeRows(const cellRange& range, const NoMeaningCells* fixed);
  // Block reads of the current unit from its rows read once.
  bool readCurrentUnitRows(cellRange& range, const NoMeaningCells* fixed);
  bool unitRowsHold() const;
  void takeUnitRows();
  // A block write of the current unit into the held rows; false when the
  // block is not one held writes take (the caller then writes as ever).
  bool writeHeldBlock(const cellRange& range, const NoMeaningCells* fixed, bool& ok);
  // After a block of the current unit that ended before row `last` (from
  // 0): the kernel and the data file where moving row by row leaves them.
  void standAfterRow(int last);
  static bool isFixedCell(const NoMeaningCells& fixed, int dataRow, int dataCol, int perRow);
};
