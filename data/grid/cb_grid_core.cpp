/*
 * Implements the data side of the record grid, with no window: binding a file or a data kernel
 * builds the column list, and the row window (recordPos from 1, windowRow from 0, recordCount)
 * tracks the current record. A cell text is read by going to its row's record and back: savePlace
 * and restorePlace keep the file's record and the kernel's row, so drawing never moves the current
 * record. Row record numbers are cached in rowCache_ until forgetRows, which binds, moves and
 * writes call. In kernel mode placeKernel puts the kernel on the grid's row before an edit, mark
 * or paste. After each change the widget's virtual hooks redraw.
 */
#include "data/grid/cb_grid_core.h"

#include "data/classify/code_list_key.h"
#include "data/grid/cb_cell_rules.h"
#include "data/grid/edit_refusals.h"
#include "data/kernel/column_formats.h"
#include "data/kernel/cur_knl.h"
#include "data/kernel/input_knl.h"
#include "data/dialogs/no_meaning_cells.h"
#include "data/system/process_values.h"
#include "data/system/read_explain.h"
#include "platform/text/gb2312.h"

#include <algorithm>

// A single global read by arrivedAtUnit and locateWithMaster, so it holds for every grid object at
// once.
int32_t keepCursor = 1;

namespace {

// Captions from CONTROL.DBF, setHz and SetFieldName are all cut with text::cut to this length.
constexpr std::size_t kCaptionBytes = 30;

}  // namespace

CBGridCore::CBGridCore() {
  code4.autoOpen = 0;
  code4.safety = 0;
}

CBGridCore::~CBGridCore() {
  // The tag is unselected and the index closed first, so recallAll walks the file in record order.
  // Then the deletion marks are taken off. These marks serve as the grid's row selection
  // (toggleMark, BlockCopy).
  if (recallOnClose && mainFile) {
    if (cdxIndex) {
      d4tagSelect(mainFile, nullptr);
      i4close(cdxIndex);
      cdxIndex = nullptr;
    }
    recallAll();
  }
}

// --- Binding and columns. -----------------------------------------------------

void CBGridCore::bindFile(Data4* file) {
  // In plain mode dataFile and mainFile name the same file. The columns are rebuilt before
  // counting, and the file goes to its first record only when it has one.
  dataFile = mainFile = file;
  makeFieldList();
  recordCount = recCount();
  if (recordCount != 0) d4top(dataFile);
  windowRow = 0;
  recordPos = 1;
  forgetRows();
}

void CBGridCore::bindKernel(INPUTKnl* kernel) {
  knl = kernel;
  kernelRows = kernel->rowsPerUnit;
  StartCol = kernel->firstDataField;
  // Setting Relationed is what makes kernelMode() true. From here recCount returns rowsPerUnit,
  // and the columns start at the kernel's firstDataField.
  Relationed = true;
  dataFile = mainFile = kernel->dataFile;
  masterFile = kernel->unitList;
  makeFieldList();
  recordCount = recCount();
  if (recordCount != 0) kernel->top();
  windowRow = 0;
  recordPos = 1;
  forgetRows();
}

// Grid column 1 shows field StartCol. Example: StartCol 3 in a 10-field file gives 8 columns;
// without raised titles, column 1 is captioned "1" and shows field 3.
void CBGridCore::makeFieldList() {
  columns.clear();
  if (!dataFile) return;
  const int fields = d4numFields(dataFile);
  std::vector<ColumnFormat> formats;
  const bool kernel = kernelMode();
  // Number formats apply only in kernel mode outside BaseTableMode. They are matched to a column
  // by its trimmed field name.
  if (kernel && !BaseTableMode) formats = currentColumnFormats(knl->useEp != 0);
  // Column captions of the file from the year's CONTROL.DBF, by field
  // number; fields without one keep their names.
  std::vector<std::string> explanations;
  if (raisedTitles() && mainFile) {
    readExplain explain(d4fileName(mainFile));
    if (explain.open()) explain.read();
    explanations = std::move(explain.captions);
  }
  for (int n = StartCol; n <= fields; ++n) {
    Field4* f = d4fieldJ(dataFile, n);
    // A field the engine cannot give is skipped, so grid column and field number can drift apart;
    // fieldNo keeps the real number.
    if (!f) continue;
    auto c = std::make_unique<colInfo>();
    const std::string name = text::trim(f4name(f));
    if (raisedTitles()) {
      // The caption of field n is explanations[n - 1]. A short list or an empty entry falls back
      // to the trimmed field name.
      const std::string caption = static_cast<std::size_t>(n) <= explanations.size()
                                      ? explanations[static_cast<std::size_t>(n - 1)]
                                      : std::string();
      c->caption = text::cut(text::trim(caption.empty() ? name : caption), kCaptionBytes);
      c->fieldName = name;
    } else {
      c->caption = c->fieldName = std::to_string(n - StartCol + 1);
    }
    c->type = f4type(f);
    c->len = f4len(f);
    c->dec = f4decimals(f);
    c->fieldNo = n;
    c->owner = dataFile;
    for (const ColumnFormat& fmt : formats) {
      if (text::trim(fmt.code) != name) continue;
      c->showDec = fmt.showDec;
      // A times below 1 counts as 1. From 2 on, the length is reduced and the decimals shown
      // become the field's decimals.
      c->times = fmt.times < 1 ? 1 : fmt.times;
      if (c->times >= 2) {
        c->len = reducedLength(c->len, c->times);
        c->dec = c->showDec;
      }
      break;
    }
    columns.push_back(std::move(c));
  }
  columnsChanged();
}

colInfo* CBGridCore::column(int gridColumn) const {
  // 0, negative and past-the-end columns give null, and every caller here checks for it.
  if (gridColumn < 1 || gridColumn > columnCount()) return nullptr;
  return columns[static_cast<std::size_t>(gridColumn - 1)].get();
}

void CBGridCore::setHz(int c, const std::string& text) {
  if (colInfo* col = column(c)) col->caption = text::cut(text, kCaptionBytes);
}

void CBGridCore::SetFieldName(const std::vector<std::string>& texts, int first) {
  // texts[0] goes to columns[first], which is grid column first + 1. The loop stops at the shorter
  // of the two lists.
  for (int i = first; i < columnCount(); ++i) {
    std::size_t t = static_cast<std::size_t>(i - first);
    if (t >= texts.size()) break;
    columns[static_cast<std::size_t>(i)]->caption = text::cut(text::trim(texts[t]), kCaptionBytes);
  }
}

void CBGridCore::Lock(int c) {
  if (colInfo* col = column(c)) col->readOnly = 1;
}

void CBGridCore::setEnum(int c, m_Code* table) {
  if (colInfo* col = column(c)) {
    col->codeTable = table;
    columnTextsChanged(c);
  }
}

void CBGridCore::setEnum(const std::string& fieldName, m_Code* table) {
  // Only the first column with that field name gets the table; an unknown name changes nothing.
  for (std::size_t k = 0; k < columns.size(); ++k)
    if (columns[k]->fieldName == fieldName) {
      setEnum(static_cast<int>(k + 1), table);
      return;
    }
}

void CBGridCore::setEnumData(const std::string& fieldName, Data4* lookup) {
  for (auto& c : columns)
    if (c->fieldName == fieldName) {
      c->lookup = lookup;
      // lookupField is the field's number in mainFile, or 0 without a main file.
      c->lookupField = mainFile ? d4fieldNumber(mainFile, fieldName.c_str()) : 0;
      return;
    }
}

// --- Row window. ----------------------------------------------------------------

int32_t CBGridCore::recCount() {
  // Each branch also stores its result in recordCount. Kernel mode counts the unit's rows. Without
  // a tag, every record counts, deleted ones included. With a tag, only the records the engine's
  // order holds count.
  if (kernelMode()) return recordCount = kernelRows;
  if (!dataFile) return recordCount = 0;
  if (!cdxIndex || d4recCount(dataFile) == 0) return recordCount = static_cast<int32_t>(d4recCount(dataFile));
  // The records passing the selected tag, as the engine's order holds them:
  // the file does not move.
  const long n = d4orderCount(dataFile);
  if (n < 0) {
    // A pending change could not be written: the count stays as it was.
    error4set(d4code(dataFile), 0);
    return recordCount;
  }
  return recordCount = static_cast<int32_t>(n);
}

void CBGridCore::setRecNo() {
  forgetRows();
  RowWindow w = rowWindow();
  // When the position is the last, d4bottom is used. Otherwise the file goes to the top and skips
  // recordPos - 1 records, so recordPos 5 skips 4.
  const bool last = clampPosition(w);
  recordPos = w.recordPos;
  if (!dataFile || recordCount <= 0) return;
  if (kernelMode()) {
    placeKernel();
  } else if (last) {
    d4bottom(dataFile);
  } else {
    d4top(dataFile);
    if (recordPos > 1) d4skip(dataFile, recordPos - 1);
  }
}

void CBGridCore::setWindow(const RowWindow& w) {
  recordPos = w.recordPos;
  recordCount = w.recordCount;
  windowRow = w.windowRow;
  visibleRows = w.visibleRows;
  forgetRows();
}

void CBGridCore::MoveBy(int32_t distance) {
  if (!dataFile) return;
  // planMove also decides whether a kernel Down on the unit's last row wraps to the next column.
  // The wrap happens even when no row moves.
  MovePlan plan = planMove(rowWindow(), distance, kernelMode());
  if (plan.nextColumn) wrapToNextColumn();
  if (plan.distance == 0 && !plan.nextColumn) return;
  RowWindow w = rowWindow();
  // The file moves by plan.distance, while the screen scrolls by the shift applyMove returns.
  const int32_t shift = applyMove(w, plan.distance);
  setWindow(w);
  if (plan.distance != 0) {
    if (kernelMode()) {
      // The kernel's row moves with the grid's, so that both always name the
      // same row of the unit.
      knl->skipRow(plan.distance);
      // If skipRow left the kernel on another row than the grid's, placeKernel rebuilds it from
      // the unit's first row.
      if (knl->row != recordPos - 1) placeKernel();
    } else {
      d4skip(dataFile, plan.distance);
    }
  }
  Scroll(shift);
  if (OnRecordMove) OnRecordMove();
  // OnRecordMove fires on every move that gets this far; OnWindowScroll fires only when the window
  // itself shifted.
  if (shift != 0 && OnWindowScroll) OnWindowScroll();
}

void CBGridCore::top() {
  windowRow = 0;
  recordPos = 1;
  forgetRows();
  if (mainFile) {
    if (kernelMode()) {
      // In kernel mode the top is the current unit's first row, not the file's first record.
      knl->sync();
    } else {
      d4top(mainFile);
    }
  }
  recCount();
  UpdateRowCount();
  UpdateScrollBar();
  UpdateActive();
  repaintAll();
}

void CBGridCore::Adjust() {
  // The count is refreshed before setRecNo clamps recordPos to it. So after a pack removes the
  // last records, the position falls back to the new last one before the window is adjusted.
  recCount();
  setRecNo();
  RowWindow w = rowWindow();
  adjustWindow(w);
  setWindow(w);
  UpdateRowCount();
  UpdateScrollBar();
  UpdateActive();
  repaintAll();
}

void CBGridCore::AdjustBottom() {
  recCount();
  RowWindow w = rowWindow();
  windowAtBottom(w);
  setWindow(w);
  if (dataFile && recordCount > 0) {
    if (kernelMode()) {
      placeKernel();
    } else {
      d4bottom(dataFile);
    }
  }
  UpdateRowCount();
  UpdateScrollBar();
  UpdateActive();
  repaintAll();
}

// --- Cells. -------------------------------------------------------------------------

CBGridCore::Mark CBGridCore::savePlace() const {
  // Without a file, rec stays -1, which restorePlace ignores.
  Mark m;
  if (dataFile) m.rec = d4recNo(dataFile);
  if (knl) m.row = knl->row;
  return m;
}

void CBGridCore::restorePlace(const Mark& m) {
  if (dataFile && m.rec >= 1) {
    if (m.rec <= d4recCount(dataFile)) {
      // The file is moved only when it stands on another record or at end of file.
      if (d4recNo(dataFile) != m.rec || d4eof(dataFile)) d4go(dataFile, m.rec);
    } else if (!d4eof(dataFile)) {
      // It stood past the last record (a kernel row beyond the unit's rows at
      // the end of the file): back there, never on a record it did not name.
      d4bottom(dataFile);
      d4skip(dataFile, 1);
    }
  }
  if (knl) knl->row = m.row;
}

void CBGridCore::placeKernel() {
  if (!kernelMode()) return;
  // sync goes to the unit's first row, then recordPos - 1 rows are skipped. With recordPos 4 the
  // kernel skips 3 rows and its row becomes 3.
  knl->sync();
  if (recordPos > 1) knl->skipRow(recordPos - 1);
  // A unit without rows in the data file: the kernel cannot move, and no row
  // of it can be read or written; it still names the grid's row.
  knl->row = recordPos - 1;
}

bool CBGridCore::rowOfCurrentUnit() {
  if (!kernelMode()) return true;
  if (d4eof(dataFile) || d4recNo(dataFile) < 1) return false;
  Field4* key = d4fieldJ(dataFile, knl->unitField());
  // An empty unitCode or a missing key field never matches, so then no row counts as the current
  // unit's.
  return key && !knl->unitCode.empty() && text::trim(key->str()) == knl->unitCode;
}

bool CBGridCore::gotoRow(int32_t k) {
  if (!dataFile || k < 0) return false;
  // Kernel mode checks the unit's first row, skips k records and checks again. A k past the unit's
  // rows ends on another unit's record and returns false.
  if (kernelMode()) {
    if (k >= kernelRows) return false;
    knl->sync();
    if (!rowOfCurrentUnit()) return false;
    if (k > 0 && d4skip(dataFile, k) != 0) return false;
    return rowOfCurrentUnit();
  }
  // The engine names the record at a position of its order directly.
  const long rec = d4orderRecNo(dataFile, k);
  return rec >= 1 && d4go(dataFile, rec) == 0;
}

long CBGridCore::rowRecord(int32_t k) {
  // A failure is cached as -1 too, so a row without a record is not looked up again until
  // forgetRows.
  auto it = rowCache_.find(k);
  if (it != rowCache_.end()) return it->second;
  long rec = -1;
  if (kernelMode()) {
    Mark m = savePlace();
    if (gotoRow(k)) rec = d4recNo(dataFile);
    restorePlace(m);
  } else if (dataFile && k >= 0) {
    rec = d4orderRecNo(dataFile, k);
    if (rec < -1) error4set(d4code(dataFile), 0);  // a failed write of a pending change
    if (rec < 1) rec = -1;
  }
  rowCache_[k] = rec;
  return rec;
}

std::optional<std::string> CBGridCore::fixedTextOf(int32_t row, int gridColumn) const {
  if (!kernelMode() || row < 0 || gridColumn < 1) return std::nullopt;
  const NoMeaningCells* cells = currentNoMeaningCells();
  if (!cells) return std::nullopt;
  // The fixed texts run row by row over the unit. With 12 columns, row 2 column 3 is index 2 * 12
  // + 2 = 26.
  const std::size_t index =
      static_cast<std::size_t>(row) * static_cast<std::size_t>(columnCount()) + static_cast<std::size_t>(gridColumn - 1);
  const std::string* t = cells->textAt(index);
  return t ? std::optional<std::string>(*t) : std::nullopt;
}

int CBGridCore::columnWidth(int gridColumn) const {
  const colInfo* c = column(gridColumn);
  if (!c) return 64;
  // Each column gets 8 per byte of field length or of caption, whichever is longer, plus 4. A
  // 10-byte field with a 4-byte caption gives max(84, 36) = 84; a missing column gives 64.
  return std::max(8 * c->len + 4, 8 * static_cast<int>(c->caption.size()) + 4);
}

std::string CBGridCore::lookupText(const colInfo& c, const std::string& trimmed) {
  if (!c.lookup || c.fieldName.empty()) return {};
  // The key is built from the lookup file, the field name's first character and the code. The
  // shown text is the lookup file's third field, and a failed seek leaves it empty.
  const std::string key = codeListKey(c.lookup, c.fieldName[0], trimmed);
  if (d4seek(c.lookup, key.c_str()) != 0) return {};
  Field4* shown = d4fieldJ(c.lookup, 3);
  return shown ? text::trim(shown->str()) : std::string();
}

std::optional<std::string> CBGridCore::cellText(int32_t k, int gridColumn) {
  const colInfo* c = column(gridColumn);
  if (!c || !dataFile || recordCount <= 0) return std::nullopt;
  // The order of choice: a fixed layout text, then a lookup file, where an empty code stays empty.
  // Next comes a code table, compared with the untrimmed value and ended by an entry with a null
  // code. Otherwise the formatted text is used. A record that cannot be reached gives an empty
  // text, not none.
  if (auto t = fixedTextOf(k, gridColumn)) return t;
  const long rec = rowRecord(k);
  if (rec < 1) return std::nullopt;
  Mark m = savePlace();
  std::string shown;
  if (d4go(dataFile, rec) == 0) {
    Field4* f = d4fieldJ(dataFile, c->fieldNo);
    std::string raw = f ? f->str() : std::string();
    std::string trimmed = text::trim(raw);
    if (c->lookup) {
      if (!trimmed.empty()) shown = lookupText(*c, trimmed);
    } else if (c->codeTable) {
      for (const m_Code* e = c->codeTable; e->code; ++e)
        if (raw == e->code) {
          shown = e->text ? e->text : "";
          break;
        }
    } else {
      shown = cellDisplayText(raw, *c, kernelMode(), BaseTableMode != 0);
    }
  }
  restorePlace(m);
  return shown;
}

bool CBGridCore::rowDeleted(int32_t k) {
  const long rec = rowRecord(k);
  if (rec < 1) return false;
  Mark m = savePlace();
  bool marked = d4go(dataFile, rec) == 0 && d4deleted(dataFile);
  restorePlace(m);
  return marked;
}

bool CBGridCore::rowMarked(int32_t k) {
  if (!markRows) return false;
  const long rec = rowRecord(k);
  if (rec < 1) return false;
  Mark m = savePlace();
  bool marked = false;
  if (d4go(dataFile, rec) == 0) {
    Field4* f = d4fieldJ(dataFile, markField);
    // A row counts as marked when markField's text starts with '1'.
    marked = f && !f->str().empty() && f->str()[0] == '1';
  }
  restorePlace(m);
  return marked;
}

std::string CBGridCore::editTextFor(int gridColumn) {
  const colInfo* c = column(gridColumn);
  if (!c || !dataFile || recordCount <= 0) return {};
  placeKernel();  // the text of the grid's row, wherever the kernel was moved
  // When the grid's row is not a record of the current unit, the editor gets an empty text.
  if (d4recNo(dataFile) < 1 || d4eof(dataFile) || !rowOfCurrentUnit()) return {};
  Field4* f = d4fieldJ(dataFile, c->fieldNo);
  return f ? cellEditText(f->str(), *c, kernelMode(), BaseTableMode != 0) : std::string();
}

bool CBGridCore::currentRowEditable() {
  if (!mainFile || recordCount <= 0 || d4recCount(mainFile) <= 0) return false;
  if (d4recNo(mainFile) < 1 || d4eof(mainFile)) return false;
  return rowOfCurrentUnit();
}

int CBGridCore::saveText(const std::string& text, int gridColumn) {
  const colInfo* c = column(gridColumn);
  if (!c) return 0;
  // The text belongs to the grid's current row: the kernel is put there
  // first, whatever moved it since (a block read of the formula engine).
  placeKernel();
  // This is checked after placeKernel, so a kernel row the unit lacks gives 0 and writes nothing.
  if (!currentRowEditable()) return 0;
  Field4* f = d4fieldJ(mainFile, c->fieldNo);
  if (!f) return 0;
  // decideSave uses the field's own length and decimals, not the column's reduced ones. For N and
  // F fields, Zero writes "0" padded on the left to the field's full length.
  SaveAction a = decideSave(text, *c, f->len(), f->decimals(), kernelMode(), BaseTableMode != 0);
  int rc = 0;
  switch (a.kind) {
    case SaveAction::Text: rc = f->assign(a.text); break;
    case SaveAction::Blank: rc = f->assign(""); break;
    case SaveAction::Zero:
      rc = f->assign(f->type() == 'N' || f->type() == 'F' ? text::padLeft("0", f->len()) : std::string("0"));
      break;
    case SaveAction::Number: rc = f->assignDouble(a.value); break;
    case SaveAction::Refused: break;
  }
  // A refused text and a failed engine write both return -1. The engine's error is cleared first,
  // and the operator is told TooWide.
  if (a.kind == SaveAction::Refused || rc < 0) {
    // Nothing was written: the operator is told why, and the text stays
    // with the caller.
    if (rc < 0) {
      if (Code4* code = d4code(mainFile)) error4set(code, 0);
    }
    tellSaveRefused(a.kind == SaveAction::Refused ? a.why : EditRefusal::TooWide, c->len, c->dec, text);
    return -1;
  }
  // STAT is set on curKnl's unit list, not on knl's.
  if (kernelMode() && updateStat && curKnl && curKnl->unitList) {
    if (Field4* stat = d4field(curKnl->unitList, "STAT")) stat->assign("1");
  }
  // The next paint re-reads the rows, so it shows the written value.
  forgetRows();
  return 1;
}

// --- Marks. ----------------------------------------------------------------------------

bool CBGridCore::toggleMark() {
  // In kernel mode only a row of the current unit is marked: a row the unit
  // lacks leaves the file on another unit's record (or on none).
  placeKernel();
  if (!currentRowEditable()) return false;
  if (d4deleted(mainFile)) {
    d4recall(mainFile);
  } else {
    d4delete(mainFile);
  }
  forgetRows();
  return true;
}

void CBGridCore::doIns() {
  // The mark is toggled first. The grid moves down only when it is not on the last row; on the
  // last row it only repaints, so the new mark shows.
  toggleMark();
  if (recordPos < recordCount) {
    MoveBy(1);
  } else {
    repaintAll();
  }
}

void CBGridCore::recallAll() {
  if (!mainFile || d4recCount(mainFile) == 0) return;
  const long saved = d4recNo(mainFile);
  // The walk runs until d4skip fails at the end. It then returns to the saved record, or to the
  // top when that record no longer exists.
  for (int rc = d4top(mainFile); rc == 0; rc = d4skip(mainFile, 1)) {
    if (d4deleted(mainFile)) d4recall(mainFile);
  }
  if (saved >= 1 && saved <= d4recCount(mainFile)) {
    d4go(mainFile, saved);
  } else {
    d4top(mainFile);
  }
}

void CBGridCore::clearBlock() {
  if (!mainFile || d4recCount(mainFile) == 0) return;
  Mark m = savePlace();
  recallAll();
  restorePlace(m);
  forgetRows();
}

void CBGridCore::DoCtrY() {
  placeKernel();
  if (!currentRowEditable()) return;
  // Pack removes this record together with every other marked one and renumbers the rest, so
  // Adjust re-counts and places the window again.
  d4delete(mainFile);
  d4pack(mainFile);
  Adjust();
}

// --- Kernel mode. ----------------------------------------------------------------------

void CBGridCore::arrivedAtUnit(int32_t keptPos, bool syncKernel) {
  // keptPos is the grid's recordPos from before the kernel changed unit.
  if (keepCursor) {
    recordPos = keptPos;
    placeKernel();
  } else {
    windowRow = 0;
    recordPos = 1;
    setCurrentColumn(firstDataCol);
    if (syncKernel) knl->sync();
  }
  forgetRows();
  UpdateActive();
  UpdateScrollBar();
  repaintAll();
}

int CBGridCore::masterTop() {
  // Outside kernel mode this returns 3 without moving anything; otherwise it returns the kernel's
  // own result.
  if (!kernelMode()) return 3;
  const int32_t p = recordPos;
  const int r = knl->top();
  arrivedAtUnit(p, false);
  return r;
}

int CBGridCore::masterSkip(long n) {
  if (!kernelMode()) return 3;
  const int32_t p = recordPos;
  const int r = knl->skipUnit(static_cast<int>(n));
  // When the unit skip fails, this returns at once and leaves the grid as it was.
  if (r != 0) return r;
  arrivedAtUnit(p, true);
  return 0;
}

int CBGridCore::masterBottom() {
  if (!kernelMode()) return 3;
  const int32_t p = recordPos;
  const int r = knl->bottom();
  arrivedAtUnit(p, false);
  return r;
}

void CBGridCore::locateWithMaster() {
  if (!kernelMode()) return;
  // a is the kernel's row before the master moves. Example: kernelRows 20, visibleRows 10 and old
  // row 14 give recordPos 15 and windowRow 9.
  const int a = knl->row;
  knl->syncToMaster();
  knl->sync();  // the unit's first row, whatever the kernel found
  if (keepCursor) {
    const int32_t rows = std::max<int32_t>(1, visibleRows);
    recordPos = std::clamp<int32_t>(a + 1, 1, std::max<int32_t>(1, kernelRows));
    // The row stays inside the window: a unit row below the window's last
    // line puts the current row on that line.
    windowRow = std::clamp<int32_t>(recordPos - 1, 0, rows - 1);
    placeKernel();
  } else {
    windowRow = 0;
    recordPos = 1;
  }
  forgetRows();
  UpdateActive();
  UpdateScrollBar();
  repaintAll();
}

int CBGridCore::BlockCopy() {
  if (!kernelMode() || !mainFile) return 0;
  placeKernel();  // the paste starts at the grid's row
  const Mark saved = savePlace();
  const int first = knl->firstDataField;
  const int width = d4numFields(mainFile) - first + 1;
  if (width <= 0) return 0;
  constexpr std::size_t kMaxRows = 200;

  std::vector<std::vector<double>> copied;
  knl->sync();
  // The first pass reads the marked (deleted) rows from the unit's first row as numbers, at most
  // 200 of them. A fixed cell of the source row is copied as 0.
  for (int r = 0; r < kernelRows && rowOfCurrentUnit(); ++r) {
    if (d4deleted(mainFile)) {
      std::vector<double> values(static_cast<std::size_t>(width), 0.0);
      for (int j = 0; j < width; ++j) {
        if (isFixedCell(r, j + 1)) continue;
        if (Field4* f = d4fieldJ(mainFile, first + j)) values[static_cast<std::size_t>(j)] = textValue(f->str());
      }
      copied.push_back(std::move(values));
      if (copied.size() >= kMaxRows) break;
    }
    if (knl->skipRow(1) != 0) break;
  }
  // This returns the file to the grid's row, where the paste starts.
  restorePlace(saved);

  int pasted = 0;
  int target = recordPos - 1;
  for (const auto& values : copied) {
    // Never past the unit's last row: the next unit's rows are not ours.
    if (target >= kernelRows || !rowOfCurrentUnit()) break;
    for (int j = 0; j < width; ++j) {
      // Fixed cells of the target row keep their text; only data cells are written.
      if (isFixedCell(target, j + 1)) continue;
      if (Field4* f = d4fieldJ(mainFile, first + j)) {
        if (f->assignDouble(values[static_cast<std::size_t>(j)]) < 0) error4set(d4code(mainFile), 0);
      }
    }
    ++pasted;
    ++target;
    if (target >= kernelRows || knl->skipRow(1) != 0) break;
  }
  restorePlace(saved);
  // Only a non-empty copy redraws. The count returned can be smaller than the rows copied when the
  // unit ends first.
  if (!copied.empty()) {
    forgetRows();
    UpdateActive();
    repaintAll();
  }
  return pasted;
}
