#pragma once
// The data side of the record grid: the file (or data kernel) it is bound
// to, its column list, the row window over the shown records, the texts of
// the cells, saving an edited text, the record operations, search and
// indexes, and the kernel's unit navigation. TCBGrid (the widget) derives
// from it and supplies the screen through the virtual hooks; everything here
// also runs without a window.
//
// Only the records on the screen are read: a row is reached by going to the
// first record of the shown order and skipping straight to the row's
// position (the engine skips in one step), never by walking the file.
#include "data/grid/cb_row_window.h"
#include "data/grid/col_info.h"
#include "data/grid/m_code.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dbf/dbf.h"

class INPUTKnl;

// keepCursor: 1 (initially) keeps the grid on the same row and column when
// the unit changes; 0 returns to the unit's first row and column.
extern int32_t keepCursor;

class CBGridCore {
 public:
  CBGridCore();
  virtual ~CBGridCore();
  CBGridCore(const CBGridCore&) = delete;
  CBGridCore& operator=(const CBGridCore&) = delete;

  // --- Binding and columns. ---------------------------------------------------
  // Plain mode: shows an open file (the caller keeps it).
  void bindFile(Data4* file);
  // Kernel mode: shows the current unit's rows of a kernel (the caller keeps it).
  void bindKernel(INPUTKnl* kernel);
  bool bound() const { return dataFile != nullptr; }
  bool kernelMode() const { return knl != nullptr && Relationed; }
  void makeFieldList();
  // The columns: grid column c (from 1) shows columns[c - 1].
  colInfo* column(int gridColumn) const;
  int columnCount() const { return static_cast<int>(columns.size()); }
  void setHz(int column, const std::string& text);
  void SetFieldName(const std::vector<std::string>& texts, int first);
  void Lock(int column);
  void setEnum(int column, m_Code* table);
  void setEnum(const std::string& fieldName, m_Code* table);
  void setEnumData(const std::string& fieldName, Data4* lookup);

  // --- Row window. ------------------------------------------------------------
  int32_t recCount();
  // Positions dataFile on the record at recordPos (held to the file).
  void setRecNo();
  RowWindow rowWindow() const { return {recordPos, recordCount, windowRow, visibleRows}; }
  void setWindow(const RowWindow& w);
  // Moves the current record by distance records (the widget asks the
  // leave-cell question and saves first). In kernel mode the kernel's row
  // moves with it.
  virtual void MoveBy(int32_t distance);
  void First() { MoveBy(-recordPos); }
  void Last() { MoveBy(recordCount - recordPos + 1); }
  // The first record, the window at the top.
  void top();
  // Re-synchronises after the file changed, then repaints.
  void Adjust();
  void draw() { Adjust(); }
  void AdjustBottom();

  // --- Cells. -----------------------------------------------------------------
  // Goes to the record at 0-based position k of the shown order (kernel mode:
  // row k of the current unit). False when there is none (past the end, or a
  // kernel row that does not belong to the current unit); the file is then
  // left where the move ended and the caller restores it.
  bool gotoRow(int32_t k);
  // The record number of row k for the current paint; computed once per row
  // until forgetRows().
  long rowRecord(int32_t k);
  void forgetRows() { rowCache_.clear(); }
  // Texts of row k (shown order), column c (from 1): as drawn, with lookup
  // and code tables applied. None when the row shows nothing. The file and
  // the kernel return to where they were.
  std::optional<std::string> cellText(int32_t k, int gridColumn);
  // Whether record k carries the deletion mark / the row mark of markRows.
  bool rowDeleted(int32_t k);
  bool rowMarked(int32_t k);
  // The current cell's text for the editor.
  std::string editTextFor(int gridColumn);
  // Kernel mode: the fixed text the current layout gives the data cell of
  // unit row `row` (from 0), grid column c, or none.
  std::optional<std::string> fixedTextOf(int32_t row, int gridColumn) const;
  bool isFixedCell(int32_t row, int gridColumn) const { return fixedTextOf(row, gridColumn).has_value(); }
  // The text a lookup file gives a code of column c (empty when the code is
  // not there).
  std::string lookupTextOf(const colInfo& c, const std::string& trimmed) { return lookupText(c, trimmed); }

  // Writes an edited text into the current record's field of grid column c.
  // 1 written, 0 nothing to write, -1 refused (a text that is not a number
  // of the column, or does not fit the field: the operator is told why and
  // the field keeps its value).
  int saveText(const std::string& text, int gridColumn);
  // True when the current row may be edited and saved: records exist and,
  // in kernel mode, the row belongs to the current unit.
  bool currentRowEditable();

  // --- Marks. -----------------------------------------------------------------
  // Toggles the deletion mark of the current record; false when there is
  // none (no records, or a row the current unit lacks).
  bool toggleMark();
  void clearBlock();
  void recallAll();

  // --- Record operations. -----------------------------------------------------
  void Append();
  void Delete();
  void zap();
  // Insert key: toggles the current record's mark, then moves down.
  void doIns();
  // Deletes the current and every marked record for good, then Adjust.
  void DoCtrY();
  int appendBlank();
  // A blank record before the current one; the records after it move down
  // one place and keep their marks. 1 done, 0 nothing (no current record),
  // negative an engine error (no record is lost either way).
  int insertRec();
  int appendFrom(const std::string& path);
  static int appendFrom(Data4* source, Data4* target, long start, long end, int unused);
  static int appendDeleted(Data4* source, Data4* target);
  static int appendAll(Data4* source, Data4* target);
  static int appendNow(Data4* source, Data4* target, int fieldNo);
  // Copies all (all != 0) or the marked records into a new file at path. 1
  // written, 0 nothing made (empty file, refused, or failed; reported).
  int copyFile(const std::string& path, int all);
  int find(int fieldNo, const std::string& text);
  static int find(Data4* file, int fieldNo, const std::string& text);
  // Forward search with searchMode and searchText from the record after
  // the current one (from the current one itself when includeCurrent);
  // true when found (the window is then placed), false after the not-found
  // message with the file where it was.
  bool search(bool includeCurrent = false);

  // --- Indexes. ---------------------------------------------------------------
  struct TagSpec {
    std::string name, expression, filter;
    int unique = 0, descending = 0;
  };
  void makeCDX(const std::vector<TagSpec>& tags);
  void selectTag(int n);
  void indexClose();
  void indexOpen();

  // --- Kernel mode. -----------------------------------------------------------
  int masterTop();
  int masterSkip(long n);
  int masterBottom();
  void locateWithMaster();
  // Copies the marked rows of the unit onto the rows from the current one;
  // the paste stops at the unit's last row. Number of rows pasted.
  int BlockCopy();

  // --- Hooks for the widget (no-ops here). --------------------------------------
  virtual void UpdateRowCount() {}
  virtual void UpdateActive() {}
  virtual void UpdateScrollBar() {}
  virtual void repaintAll() {}
  // A move of the window by that many rows (0: only the current row changed).
  virtual void Scroll(int32_t distance) { (void)distance; }
  // Kernel mode, Down on the unit's last row: the cursor moves one column right.
  virtual void wrapToNextColumn() {}
  virtual int currentColumn() const { return currentColumn_; }
  virtual void setCurrentColumn(int c) { currentColumn_ = c; }
  virtual void columnsChanged() {}
  // Grid column c got a code table: its shown texts may need a wider column.
  virtual void columnTextsChanged(int gridColumn) { (void)gridColumn; }
  virtual bool raisedTitles() const { return true; }
  // Screen width of grid column c.
  virtual int columnWidth(int gridColumn) const;

  // --- Fields named as the grid's own. -----------------------------------------
  std::function<void()> OnRecordMove;
  std::function<void()> OnWindowScroll;
  bool Relationed = false;
  int32_t StartCol = 1;
  uint8_t firstDataRow = 1;
  uint8_t firstDataCol = 1;
  int32_t matrixMode = 0;
  int32_t enterKey = 39;
  int32_t showRowLines = 1;
  INPUTKnl* knl = nullptr;
  Code4 code4;
  std::vector<TagSpec> tagList;
  int32_t paintLock = 0;
  int32_t recallOnClose = 1;
  std::vector<std::string> rowTitles;
  std::string searchText;
  int32_t searchMode = 0;
  Data4* dataFile = nullptr;
  Data4* mainFile = nullptr;
  Data4* masterFile = nullptr;
  Index4* cdxIndex = nullptr;
  int32_t kernelRows = 0;
  int32_t visibleRows = 1;
  int32_t recordCount = 0;
  int32_t recordPos = 1;
  int32_t focused = 0;
  std::string editText;
  int32_t updateStat = 0;
  int32_t markRows = 0;
  int32_t markField = 0;
  int32_t windowRow = 0;
  std::vector<std::unique_ptr<colInfo>> columns;

 protected:
  // Position to return to after reading other rows.
  struct Mark {
    long rec = -1;
    int row = 0;
  };
  Mark savePlace() const;
  void restorePlace(const Mark& m);
  // Kernel mode: puts the kernel on the grid's row (recordPos) of its unit.
  void placeKernel();
  // After the kernel moved to another unit: the grid keeps its row (keepCursor)
  // or returns to the unit's first row and column, then redraws.
  void arrivedAtUnit(int32_t keptPos, bool syncKernel);
  bool rowOfCurrentUnit();
  std::string lookupText(const colInfo& c, const std::string& trimmed);
  void placeAfterSearch(long found);
  bool sameFileAsMain(const std::string& path) const;
  int currentColumn_ = 1;
  std::unordered_map<int32_t, long> rowCache_;
};
