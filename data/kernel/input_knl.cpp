#include "data/kernel/input_knl.h"

#include "data/kernel/column_formats.h"
#include "data/system/meter.h"
#include "data/system/messages.h"
#include "data/dialogs/no_meaning_cells.h"
#include "data/system/process_values.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <typeinfo>

struct INPUTKnl::Engine {
  Index4* dataIndex = nullptr;
  Index4* otherIndex = nullptr;
  Index4* unitListIndex = nullptr;
  std::string key;     // key expression of the tags
  std::string filter;  // STAT filter of the unit list's tag, empty for none
  // The data file's field holding the unit code: the key field (field 1 of
  // the period files; the direct-report stores put PARENT before it).
  int unitField = 1;
  bool keyIsUnitField = false;  // the tags' key is the unit field itself
  // True while the data file stands on rows of the current unit (the unit
  // code was found); false when the unit list names a unit the data file
  // lacks, so that nothing of another unit is read or written.
  bool unitFound = false;

  // The current unit's rows as the last block read of the current unit found
  // them, so that the many ranges of a formula over one unit read the file
  // once. Valid while the data file reports no change (d4changeCount) and the
  // unit list still names the same unit.
  struct UnitRows {
    bool valid = false;
    std::string code;         // the unit code (trimmed)
    Data4* file = nullptr;
    std::uint64_t changes = 0;
    int rowsPerUnit = 0;
    // Rows 0..count-1 are the unit's (count <= rowsPerUnit): the file's
    // record of each, then where a move past the last row lands (record
    // number, -1 for the end of the file).
    int count = 0;
    std::vector<long> recNos;
    int width = 0;
    std::vector<char> records;          // count records of width bytes
    std::vector<double> values;         // count x fields, by row
    std::vector<unsigned char> parsed;  // per field: its values are in `values`
    // Held writes: rows whose bytes in `records` were changed and are not
    // yet in the file.
    std::vector<unsigned char> dirty;
    bool anyDirty = false;
  } rows;
  bool holding = false;  // block writes of the current unit go into `rows`

  // Where the last seek of a unit code landed: while the data file stands
  // there unchanged, the same seek would land there again.
  struct Seek {
    bool valid = false;
    std::string code;
    long rec = -1;
    std::uint64_t changes = 0;
    // Where a walk through the rows of unit `walked` ended: on the record
    // after them in the tag's order, which was not one of that unit's.
    bool afterWalk = false;
    std::string walked;
    long afterRec = -1;
    std::uint64_t afterChanges = 0;
  } seek;
  // The fields readUnitColumns reads, kept while it is asked for the same.
  std::vector<int> gatheredFields;
  const Data4* gatheredFrom = nullptr;
  std::vector<Field4*> gathered;
};

namespace {
bool heldWritesAllowed = true;
}

namespace {

std::string trimmedField(Data4* data, int j) {
  Field4* f = d4fieldJ(data, j);
  return f ? text::trim(f->str()) : std::string();
}

// The field's text, blanks removed at both ends, equals code (compared in
// place: nothing is copied).
bool fieldIsCode(const Field4* f, const std::string& code) {
  if (!f) return code.empty();
  const char* p = f->ptr();
  std::size_t b = 0, e = static_cast<std::size_t>(f->len());
  while (b < e && p[b] == ' ') ++b;
  while (e > b && p[e - 1] == ' ') --e;
  return e - b == code.size() && std::memcmp(p + b, code.data(), code.size()) == 0;
}

// Opens a file with open errors recorded but not shown; none on failure
// (the error is cleared so later expressions are not refused).
Data4* openQuiet(Code4& settings, const std::string& path) {
  Data4* d = d4open(settings, path.c_str());
  if (!d || settings.errorCode < 0) {
    if (d) d4close(d);
    error4set(&settings, 0);
    return nullptr;
  }
  return d;
}

void showUnitMissing(const std::string& unitCode) {
  ui::errorBeep();
  showInfo(QStringLiteral("数据列表库中不存在%1单位").arg(text::decode(unitCode)));
}

void showUnitsIncomplete() {
  ui::errorBeep();
  showInfo(QStringLiteral("填报单位信息不完整!"));
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction, opening, closing

INPUTKnl::INPUTKnl() : settings(new Code4), engine_(std::make_unique<Engine>()) {
  settings->autoOpen = 0;
  settings->safety = 0;
  settings->errOpen = 0;
}

INPUTKnl::~INPUTKnl() {
  closeFiles();
  engine_->holding = false;
  delete settings;
  colList.freeData();
  colList.clear();
}

void INPUTKnl::closeFiles() {
  writeHeldRows();
  engine_->gatheredFrom = nullptr;
  engine_->gatheredFields.clear();
  engine_->gathered.clear();
  if (engine_->unitListIndex) i4close(engine_->unitListIndex);
  if (engine_->otherIndex) i4close(engine_->otherIndex);
  if (engine_->dataIndex) i4close(engine_->dataIndex);
  engine_->unitListIndex = engine_->otherIndex = engine_->dataIndex = nullptr;
  if (unitList) d4close(unitList);
  unitList = nullptr;
  if (dataFile) {
    // A record deleted during entry never stays deleted once the kernel is gone.
    for (int rc = d4top(dataFile); rc == 0; rc = d4skip(dataFile, 1))
      if (d4deleted(dataFile)) d4recall(dataFile);
    d4close(dataFile);
    dataFile = nullptr;
  }
  if (otherFile) d4close(otherFile);
  otherFile = nullptr;
  settings->closeAll();
  settings->initUndo();
  engine_->unitFound = false;
  engine_->rows.valid = false;
}

int INPUTKnl::open(const std::string& otherPath, const std::string& dataPath, const std::string& unitListPath,
                   const std::string& key, int rows) {
  closeFiles();
  engine_->rows = Engine::UnitRows{};
  settings->autoOpen = 0;
  settings->safety = 0;
  settings->errOpen = 0;
  // A period's files change far less often than windows open over them.
  settings->keepTags = 1;

  if (!otherPath.empty() && os::fileExists(otherPath)) {
    otherFile = openQuiet(*settings, otherPath);
    if (!otherFile) return 0;
  }
  dataFile = openQuiet(*settings, dataPath);
  if (!dataFile) {
    closeFiles();
    return 0;
  }
  if (d4recCount(dataFile) <= 0) {
    showUnitsIncomplete();
    closeFiles();
    return 0;
  }
  unitList = openQuiet(*settings, unitListPath);
  if (!unitList) {
    closeFiles();
    return 0;
  }
  if (d4recCount(unitList) <= 0) {
    showUnitsIncomplete();
    closeFiles();
    return 0;
  }

  meter progress(100, 120, 540, 300, QStringLiteral("正在建立索引..."), 3);
  engine_->key = key;
  engine_->filter.clear();
  progress.setPos(1);
  engine_->dataIndex = makeIndex(dataFile);
  unitCount = static_cast<int>(d4recCount(unitList));
  if (otherFile) {
    progress.setPos(2);
    engine_->otherIndex = makeIndex(otherFile);
  }
  progress.setPos(3);
  engine_->unitListIndex = makeIndex(unitList);
  if (!engine_->dataIndex || !engine_->unitListIndex || (otherFile && !engine_->otherIndex)) {
    error4set(settings, 0);
    closeFiles();
    return 0;
  }
  rowsPerUnit = rows;
  const int keyField = d4fieldNumber(dataFile, key.c_str());
  engine_->unitField = keyField >= 1 ? keyField : 1;
  engine_->keyIsUnitField = keyField >= 1;
  top();
  return 1;
}

Index4* INPUTKnl::makeIndex(Data4* data) {
  const char* filter = engine_->filter.empty() ? nullptr : engine_->filter.c_str();
  TAG4INFO tags[2] = {{"DATA", engine_->key.c_str(), filter, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  Index4* index = i4create(data, nullptr, tags);
  if (!index) return nullptr;
  d4tagSelect(data, Tag4(*data, "DATA"));
  return index;
}

void INPUTKnl::setKey(const std::string& key) {
  engine_->key = key;
  engine_->keyIsUnitField = false;
  engine_->filter.clear();
}

bool INPUTKnl::makeDataIndex() {
  engine_->dataIndex = makeIndex(dataFile);
  return engine_->dataIndex != nullptr;
}

void INPUTKnl::markUnitFound(bool found) { engine_->unitFound = found; }

Index4* INPUTKnl::unitListIndex() const { return engine_->unitListIndex; }

void INPUTKnl::setStat(const std::optional<std::string>& status) {
  if (!unitsOpen()) return;
  if (!status) engine_->filter.clear();
  else if (*status == "0") engine_->filter = "STAT=='0' .OR. STAT==' '";
  else engine_->filter = "STAT=='" + *status + "'";

  const long before = d4recNo(unitList);
  if (engine_->unitListIndex) i4close(engine_->unitListIndex);
  engine_->unitListIndex = makeIndex(unitList);
  if (!engine_->unitListIndex) error4set(settings, 0);
  int n = 0;
  for (int rc = d4top(unitList); rc == 0; rc = d4skip(unitList, 1)) ++n;
  unitCount = n;
  if (before >= 1 && before <= d4recCount(unitList)) d4go(unitList, before);
}

// ---------------------------------------------------------------------------
// Units

int INPUTKnl::unitField() const { return engine_->unitField; }

bool INPUTKnl::onCurrentUnit() const {
  if (!dataFile || !engine_->unitFound || d4eof(dataFile)) return false;
  return fieldIsCode(d4fieldJ(dataFile, engine_->unitField), unitCode);
}

bool INPUTKnl::otherOnCurrentUnit() const {
  if (!otherFile || d4eof(otherFile) || d4bof(otherFile) || unitCode.empty()) return false;
  const int keyField = d4fieldNumber(otherFile, engine_->key.c_str());
  return fieldIsCode(d4fieldJ(otherFile, keyField >= 1 ? keyField : 1), unitCode);
}

bool INPUTKnl::seekUnitRows() {
  Engine::Seek& s = engine_->seek;
  const bool standing = !d4eof(dataFile) && !d4bof(dataFile);
  if (s.valid && s.code == unitCode && standing && d4recNo(dataFile) == s.rec && d4changeCount(dataFile) == s.changes)
    return true;
  // Right after the rows of another unit, on a record whose key is the
  // unit's code: the tag orders its keys, so this is the first record with
  // that key, where the seek would land. Only while the tag's key is the
  // unit field itself.
  if (s.afterWalk && standing && d4recNo(dataFile) == s.afterRec && d4changeCount(dataFile) == s.afterChanges &&
      !unitCode.empty() && unitCode != s.walked && engine_->keyIsUnitField) {
    const Field4* f = d4fieldJ(dataFile, engine_->unitField);
    const std::size_t len = f ? static_cast<std::size_t>(f->len()) : 0;
    if (f && f->type() == 'C' && unitCode.size() <= len && std::memcmp(f->ptr(), unitCode.data(), unitCode.size()) == 0 &&
        std::all_of(f->ptr() + unitCode.size(), f->ptr() + len, [](char c) { return c == ' '; })) {
      s = {true, unitCode, d4recNo(dataFile), d4changeCount(dataFile), false, {}, -1, 0};
      return true;
    }
  }
  s.valid = false;
  s.afterWalk = false;
  if (unitCode.empty() || d4seek(dataFile, unitCode.c_str()) != 0) return false;
  s = {true, unitCode, d4recNo(dataFile), d4changeCount(dataFile), false, {}, -1, 0};
  return true;
}

void INPUTKnl::seekUnit(bool report) {
  const std::string padded = unitCode;
  engine_->unitFound = seekUnitRows();
  if (!engine_->unitFound && report) showUnitMissing(unitCode);
  if (otherFile) d4seek(otherFile, padded.c_str());
}

void INPUTKnl::takeUnitCode() {
  unitCode = d4eof(unitList) || d4bof(unitList) ? std::string() : trimmedField(unitList, 1);
}

int INPUTKnl::arriveAtUnit(int rc, bool report) {
  if (rc != 0) {
    unitCode.clear();
    engine_->unitFound = false;
    return rc;
  }
  takeUnitCode();
  seekUnit(report);
  return rc;
}

int INPUTKnl::top() {
  if (!unitsOpen()) return 3;
  row = 0;
  unitPos = 1;
  return arriveAtUnit(d4top(unitList), false);
}

int INPUTKnl::sync() {
  if (!unitsOpen()) return 3;
  takeUnitCode();
  engine_->unitFound = seekUnitRows();
  row = 0;
  return 0;
}

namespace {

// Whether a number field's text may read differently in the formula
// engine's reader than in the table engine's: only a text naming infinity
// or not-a-number ("inf", "nan"), which the table engine reads as 0.
bool mayReadOtherwise(const char* text, int len) {
  bool letter = false;
  for (int i = 0; i < len; ++i) {
    const char c = static_cast<char>(text[i] | 0x20);
    letter = letter || c == 'i' || c == 'n';
  }
  return letter;
}

}  // namespace

int INPUTKnl::readUnitColumns(const std::vector<int>& fields, const std::vector<double*>& into, bool& plainNumbers) {
  plainNumbers = false;
  if (!unitsOpen() || into.size() < fields.size() || rowsPerUnit < 1) return 0;
  std::vector<Field4*>& read = engine_->gathered;
  if (engine_->gatheredFields != fields || engine_->gatheredFrom != dataFile) {
    read.clear();
    engine_->gatheredFields.clear();
    for (int fieldNo : fields) {
      Field4* f = d4fieldJ(dataFile, fieldNo);
      // Number fields no longer than the formula engine reads a number;
      // others are not gathered at all.
      if (!f || (f->type() != 'N' && f->type() != 'F') || f->len() > 49) return 0;
      read.push_back(f);
    }
    engine_->gatheredFields = fields;
    engine_->gatheredFrom = dataFile;
  }
  plainNumbers = true;
  sync();
  std::size_t count = 0;
  const Field4* codeField = d4fieldJ(dataFile, engine_->unitField);
  const std::size_t width = read.size();
  Field4* const* reading = read.data();
  // While on a row of the unit (onCurrentUnit); a row whose code field
  // holds the same bytes as the unit's first row is one.
  const std::size_t codeLen = codeField ? static_cast<std::size_t>(codeField->len()) : 0;
  char firstCode[64];
  const bool compareBytes = codeField && codeLen <= sizeof firstCode;
  bool onUnit = engine_->unitFound && !d4eof(dataFile) && fieldIsCode(codeField, unitCode);
  if (onUnit && compareBytes) std::memcpy(firstCode, codeField->ptr(), codeLen);
  while (row < rowsPerUnit && onUnit) {
    for (std::size_t k = 0; k < width; ++k) {
      const Field4* f = reading[k];
      const double v = f->getDouble();
      if (v == 0 && mayReadOtherwise(f->ptr(), f->len())) [[unlikely]]
        plainNumbers = false;
      into[k][count] = v;
    }
    ++count;
    // skipRow(1) from a row of the unit: the next record, the next row.
    const int rc = d4skip(dataFile, 1);
    ++row;
    if (rc != 0) break;
    onUnit = (compareBytes && std::memcmp(codeField->ptr(), firstCode, codeLen) == 0) || fieldIsCode(codeField, unitCode);
  }
  Engine::Seek& s = engine_->seek;
  s.afterWalk = count > 0 && !d4eof(dataFile) && !d4bof(dataFile) && !fieldIsCode(codeField, unitCode);
  if (s.afterWalk) {
    s.walked = unitCode;
    s.afterRec = d4recNo(dataFile);
    s.afterChanges = d4changeCount(dataFile);
  }
  return static_cast<int>(count);
}

int INPUTKnl::skipUnit(int n) {
  if (!unitsOpen()) return 3;
  if (unitPos + n > unitCount) return 3;
  if (unitPos + n <= 0) return 4;
  row = 0;
  const int rc = d4skip(unitList, n);
  unitPos += n;
  if (rc == 3) {
    unitCode.clear();
    engine_->unitFound = false;
    return rc;
  }
  takeUnitCode();
  seekUnit(true);
  return rc;
}

int INPUTKnl::bottom() {
  if (!unitsOpen()) return 3;
  row = 0;
  unitPos = unitCount;
  return arriveAtUnit(d4bottom(unitList), true);
}

int INPUTKnl::syncToMaster() {
  if (!unitsOpen()) return 3;
  // The unit list's position in its order, answered by the tag without a
  // walk: a unit move costs the same over 100 units as over 100,000.
  const long pos = d4orderPosition(unitList);
  if (pos < 0) {
    if (pos < -1) error4set(settings, 0);
    return 3;  // the record is not among the units shown
  }
  unitPos = static_cast<int>(pos) + 1;
  row = 0;
  takeUnitCode();
  seekUnit(true);
  return 0;
}

void INPUTKnl::seekOther() {
  if (!unitsOpen()) return;
  takeUnitCode();
  if (otherFile) d4seek(otherFile, unitCode.c_str());
}

// ---------------------------------------------------------------------------
// Rows

int INPUTKnl::skipRow(int n) {
  if (!isOpen()) return 3;
  if (n == 0) return 0;
  if (row + n > rowsPerUnit) return 3;
  if (row + n < 0) return 4;
  // The unit list names a unit the data file lacks: there are no rows to move on.
  if (!engine_->unitFound) return 3;
  // `row` always names the row the kernel stands on. On a row the unit has
  // the file is on its record and moves relative to it; past the unit's rows
  // (a unit with fewer rows than rowsPerUnit, or the end of the file) the
  // file stands on no record of the unit, and a move from there starts again
  // at the unit's first row, so that a move back lands on the right record.
  const int target = row + n;
  int rc = 0;
  if (onCurrentUnit()) {
    rc = d4skip(dataFile, n);
  } else {
    rc = d4seek(dataFile, unitCode.c_str());
    if (rc == 0 && target > 0) rc = d4skip(dataFile, target);
  }
  row = target;
  if (rc < 0) return rc;
  if (target == rowsPerUnit || rc == 3 || !onCurrentUnit()) return 3;
  return rc;
}

int INPUTKnl::goLast() {
  if (!isOpen()) return 3;
  const int rc = d4bottom(dataFile);
  row = rowsPerUnit - 1;
  return rc;
}

// ---------------------------------------------------------------------------
// Blocks


bool INPUTKnl::rangeFits(const cellRange& range) const {
  if (range.firstRow < 1 || range.lastRow < range.firstRow) return false;
  if (range.firstCol < 3 || range.lastCol < range.firstCol) return false;
  if (range.unitIndex < 0) return false;
  const int fields = d4numFields(dataFile);
  return blockField(range.firstCol) >= 1 && blockField(range.lastCol) <= fields;
}

bool INPUTKnl::placeUnit(const cellRange& range) {
  if (range.unitIndex > 0) {
    if (top() != 0) return false;
    if (range.unitIndex > 1 && skipUnit(range.unitIndex - 1) != 0) return false;
  }
  sync();
  if (!engine_->unitFound) return false;
  return range.firstRow == 1 || skipRow(range.firstRow - 1) == 0;
}

INPUTKnl::Position INPUTKnl::savePosition() const {
  Position p;
  p.unitCode = unitCode;
  p.row = row;
  p.unitPos = unitPos;
  p.unitFound = engine_->unitFound;
  p.unitListRec = d4recNo(unitList);
  p.dataRec = d4recNo(dataFile);
  p.otherRec = otherFile ? d4recNo(otherFile) : -1;
  return p;
}

namespace {
void goBack(Data4* data, long rec) {
  if (!data) return;
  if (rec >= 1 && rec <= d4recCount(data)) {
    d4go(data, rec);
  } else {
    d4bottom(data);
    d4skip(data, 1);
  }
}
}  // namespace

void INPUTKnl::restorePosition(const Position& p) {
  goBack(unitList, p.unitListRec);
  goBack(dataFile, p.dataRec);
  if (otherFile) goBack(otherFile, p.otherRec);
  unitCode = p.unitCode;
  row = p.row;
  unitPos = p.unitPos;
  engine_->unitFound = p.unitFound;
}

void INPUTKnl::readRows(cellRange& range, const NoMeaningCells* fixed) {
  const int rows = range.rows();
  const int cols = range.columns();
  const int perRow = d4numFields(dataFile) - 2;
  for (int r = 0; r < rows; ++r) {
    if (!onCurrentUnit()) break;
    for (int j = range.firstCol; j <= range.lastCol; ++j) {
      const std::size_t cell = static_cast<std::size_t>(r) * cols + (j - range.firstCol);
      const bool nm = fixed && isFixedCell(*fixed, row, j - 3, perRow);
      if (fixed) range.noMeaning[cell] = nm ? 1 : 0;
      if (nm) {
        range.values[cell] = 0;
        continue;
      }
      Field4* f = d4fieldJ(dataFile, blockField(j));
      range.values[cell] = f ? f->getDouble() : 0.0;
    }
    if (skipRow(1) == 3) break;
  }
}

bool INPUTKnl::writeRows(const cellRange& range, const NoMeaningCells* fixed) {
  const int rows = range.rows();
  const int cols = range.columns();
  const int perRow = d4numFields(dataFile) - 2;
  bool ok = true;
  for (int r = 0; r < rows; ++r) {
    if (!onCurrentUnit()) break;
    for (int j = range.firstCol; j <= range.lastCol; ++j) {
      const double v = range.values[static_cast<std::size_t>(r) * cols + (j - range.firstCol)];
      const bool nm = fixed && isFixedCell(*fixed, row, j - 3, perRow);
      Field4* f = d4fieldJ(dataFile, blockField(j));
      if (!f) continue;
      if (nm || v == 0) f->assign("");
      else if (f->assignDouble(v) != 0) ok = false;  // too wide: the field keeps its value
    }
    d4changed(dataFile, 1);
    if (skipRow(1) == 3) break;
  }
  if (settings->errorCode < 0) error4set(settings, 0);
  return ok;
}

bool INPUTKnl::isFixedCell(const NoMeaningCells& fixed, int dataRow, int dataCol, int perRow) {
  return dataRow >= 0 && dataCol >= 0 && dataCol < perRow &&
         fixed.isFixed(static_cast<std::size_t>(dataRow) * static_cast<std::size_t>(perRow) +
                       static_cast<std::size_t>(dataCol));
}

bool INPUTKnl::readBlockFromFirstRow(cellRange& range) {
  if (!dataFile || !rangeFits(range)) return false;
  range.sizeValues();
  ExprStateScope keep(savedState);
  sync();
  if (range.firstRow > 1 && skipRow(range.firstRow - 1) != 0) return false;
  readRows(range, nullptr);
  return true;
}

bool INPUTKnl::readBlock(cellRange& range) {
  if (!dataFile || !unitList || !rangeFits(range)) return false;
  const int rows = range.rows();
  const int cols = range.columns();
  range.sizeValues();
  const NoMeaningCells* fixed = currentNoMeaningCells();
  if (fixed && range.noMeaning.size() != range.cellCount()) range.noMeaning.assign(range.cellCount(), 0);

  if (valuesInMemory == 1 && range.unitIndex == 0) {
    // The check run holds the current unit's values; the files do not move.
    // Another unit's values come from the file below, and the kernel goes
    // back to where it stood.
    const int perRow = d4numFields(dataFile) - 2;
    for (int r = 0; r < rows; ++r) {
      const int dataRow = range.firstRow - 1 + r;
      if (dataRow >= rowsPerUnit) break;
      for (int j = range.firstCol; j <= range.lastCol; ++j) {
        const std::size_t cell = static_cast<std::size_t>(r) * cols + (j - range.firstCol);
        const bool nm = fixed && isFixedCell(*fixed, dataRow, j - 3, perRow);
        if (fixed) range.noMeaning[cell] = nm ? 1 : 0;
        const std::size_t at = static_cast<std::size_t>(dataRow) * perRow + (j - 3);
        if (nm) range.values[cell] = 0;
        else if (at < memoryValues.size()) range.values[cell] = memoryValues[at];
      }
    }
    return true;
  }

  ExprStateScope keep(savedState);
  if (range.unitIndex > unitCount) return false;
  if (range.unitIndex == 0 && readCurrentUnitRows(range, fixed)) return true;
  writeHeldRows();
  std::optional<Position> saved;
  if (range.unitIndex > 0) saved = savePosition();
  const bool ok = placeUnit(range);
  if (ok) readRows(range, fixed);
  if (saved) restorePosition(*saved);
  return ok;
}

bool INPUTKnl::unitRowsHold() const {
  const Engine::UnitRows& u = engine_->rows;
  if (!u.valid || u.file != dataFile || u.rowsPerUnit != rowsPerUnit || u.changes != d4changeCount(dataFile))
    return false;
  if (d4eof(unitList) || d4bof(unitList)) return false;
  return fieldIsCode(d4fieldJ(unitList, 1), u.code);
}

void INPUTKnl::takeUnitRows() {
  Engine::UnitRows& u = engine_->rows;
  writeHeldRows();  // what is held goes to the file before the rows are read anew
  u.valid = false;
  // A kernel that moves in its own way reads row by row.
  if (typeid(*this) != typeid(INPUTKnl) || rowsPerUnit < 1) return;
  sync();
  if (!engine_->unitFound) return;
  u.code = unitCode;
  u.file = dataFile;
  u.rowsPerUnit = rowsPerUnit;
  u.width = d4recWidth(dataFile);
  u.recNos.clear();
  u.records.clear();
  // The same moves as a read of every row: from the first row on, while the
  // rows are the unit's.
  while (row < rowsPerUnit && onCurrentUnit()) {
    u.recNos.push_back(d4recNo(dataFile));
    const char* rec = d4record(static_cast<const Data4*>(dataFile));
    u.records.insert(u.records.end(), rec, rec + u.width);
    if (skipRow(1) < 0) return;
  }
  u.count = row;
  u.recNos.push_back(d4eof(dataFile) ? -1 : d4recNo(dataFile));
  const int fields = d4numFields(dataFile);
  u.values.assign(static_cast<std::size_t>(u.count) * fields, 0.0);
  u.parsed.assign(static_cast<std::size_t>(fields), 0);
  u.dirty.assign(static_cast<std::size_t>(u.count), 0);
  u.anyDirty = false;
  u.changes = d4changeCount(dataFile);
  u.valid = true;
}

// A block of the current unit from the rows read once (see UnitRows),
// leaving the kernel and the data file where reading the rows one by one
// would: on the row after the block's last (or after the unit's last row)
// and the record there. False, with nothing read, when the block starts on
// a row the unit lacks; the caller then reads as ever.
bool INPUTKnl::readCurrentUnitRows(cellRange& range, const NoMeaningCells* fixed) {
  if (!unitRowsHold()) takeUnitRows();
  Engine::UnitRows& u = engine_->rows;
  if (!u.valid) return false;
  const int first = range.firstRow - 1;
  if (first >= u.count) return false;
  const int fields = d4numFields(dataFile);
  const int cols = range.columns();
  const int last = std::min(range.lastRow, u.count);  // rows first..last-1
  const int perRow = fields - 2;
  for (int j = range.firstCol; j <= range.lastCol; ++j) {
    const int fieldNo = blockField(j);
    unsigned char& parsed = u.parsed[static_cast<std::size_t>(fieldNo - 1)];
    Field4* f = d4fieldJ(dataFile, fieldNo);
    if (!parsed && f) {
      for (int r = 0; r < u.count; ++r)
        u.values[static_cast<std::size_t>(r) * fields + (fieldNo - 1)] =
            f->getDoubleIn(u.records.data() + static_cast<std::size_t>(r) * u.width);
      parsed = 1;
    }
    for (int r = first; r < last; ++r) {
      const std::size_t cell = static_cast<std::size_t>(r - first) * cols + (j - range.firstCol);
      const bool nm = fixed && isFixedCell(*fixed, r, j - 3, perRow);
      if (fixed) range.noMeaning[cell] = nm ? 1 : 0;
      range.values[cell] = nm || !f ? 0.0 : u.values[static_cast<std::size_t>(r) * fields + (fieldNo - 1)];
    }
  }
  standAfterRow(last);
  return true;
}

void INPUTKnl::standAfterRow(int last) {
  Engine::UnitRows& u = engine_->rows;
  unitCode = u.code;
  engine_->unitFound = true;
  row = last;
  const long rec = u.recNos[static_cast<std::size_t>(last)];
  if (rec < 0) {
    if (!d4eof(dataFile)) {
      d4bottom(dataFile);
      d4skip(dataFile, 1);
    }
  } else if (d4eof(dataFile) || d4bof(dataFile) || d4recNo(dataFile) != rec) {
    d4go(dataFile, rec);
  }
}

// ---------------------------------------------------------------------------
// Held writes

void INPUTKnl::allowHeldWrites(bool allow) { heldWritesAllowed = allow; }

void INPUTKnl::holdWrites(bool on) {
  if (!on) writeHeldRows();
  engine_->holding = on && heldWritesAllowed;
}

bool INPUTKnl::holdingWrites() const { return engine_->holding; }

bool INPUTKnl::writeHeldRows() {
  Engine::UnitRows& u = engine_->rows;
  if (!u.anyDirty) return true;
  u.anyDirty = false;
  if (!dataFile || u.file != dataFile) return false;
  // Tag keys are computed by the formula engine while records are written.
  SavedExprState state;
  ExprStateScope keep(state);
  const long rec = d4recNo(dataFile);
  const bool eof = d4eof(dataFile) != 0;
  const std::size_t width = static_cast<std::size_t>(u.width);
  bool ok = true;
  for (int r = 0; r < u.count; ++r) {
    if (!u.dirty[static_cast<std::size_t>(r)]) continue;
    u.dirty[static_cast<std::size_t>(r)] = 0;
    if (d4go(dataFile, u.recNos[static_cast<std::size_t>(r)]) != 0 ||
        d4assignRecord(dataFile, u.records.data() + static_cast<std::size_t>(r) * width) != 0)
      ok = false;
  }
  // Moving back writes the last row.
  if (!eof && rec >= 1 && rec <= d4recCount(dataFile)) {
    if (d4go(dataFile, rec) != 0) ok = false;
  } else if (d4flush(dataFile) != 0) {
    ok = false;
  } else {
    d4bottom(dataFile);
    d4skip(dataFile, 1);
  }
  // The rows held are what the file now holds.
  if (ok) u.changes = d4changeCount(dataFile);
  else u.valid = false;
  if (settings->errorCode < 0) error4set(settings, 0);
  return ok;
}

// The same bytes writeRows puts into the records (numbers through the
// engine's own number text, a zero or a no-meaning cell blank), written
// into the held rows.
bool INPUTKnl::writeHeldBlock(const cellRange& range, const NoMeaningCells* fixed, bool& ok) {
  if (typeid(*this) != typeid(INPUTKnl) || settings->readOnly) return false;
  if (!unitRowsHold()) takeUnitRows();
  Engine::UnitRows& u = engine_->rows;
  if (!u.valid) return false;
  const int first = range.firstRow - 1;
  if (first < 0 || first >= u.count) return false;
  for (int j = range.firstCol; j <= range.lastCol; ++j) {
    const Field4* f = d4fieldJ(dataFile, blockField(j));
    if (!f || (f->type() != 'N' && f->type() != 'F')) return false;
  }
  const int fields = d4numFields(dataFile);
  const int perRow = fields - 2;
  const int cols = range.columns();
  const int last = std::min(range.lastRow, u.count);
  const std::size_t width = static_cast<std::size_t>(u.width);
  ok = true;
  for (int r = first; r < last; ++r) {
    char* rec = u.records.data() + static_cast<std::size_t>(r) * width;
    for (int j = range.firstCol; j <= range.lastCol; ++j) {
      const double v = range.values[static_cast<std::size_t>(r - first) * cols + (j - range.firstCol)];
      const bool nm = fixed && isFixedCell(*fixed, r, j - 3, perRow);
      const int fieldNo = blockField(j);
      Field4* f = d4fieldJ(dataFile, fieldNo);
      char* at = rec + f->offset();
      if (nm || v == 0) {
        std::memset(at, ' ', static_cast<std::size_t>(f->len()));
      } else if (!dbf::formatNumberTo(v, f->len(), f->decimals(), at)) {
        // Too wide: the field keeps its value, and the engine records the
        // refusal as a write into the file would.
        f->assignDouble(v);
        ok = false;
      }
      if (u.parsed[static_cast<std::size_t>(fieldNo - 1)])
        u.values[static_cast<std::size_t>(r) * fields + (fieldNo - 1)] = f->getDoubleIn(rec);
    }
    u.dirty[static_cast<std::size_t>(r)] = 1;
    u.anyDirty = true;
  }
  if (settings->errorCode < 0) error4set(settings, 0);
  standAfterRow(last);
  return true;
}

bool INPUTKnl::writeBlock(cellRange& range) {
  if (!dataFile || !unitList || !rangeFits(range)) return false;
  if (range.values.size() < range.cellCount()) return false;
  ExprStateScope keep(savedState);
  if (range.unitIndex > unitCount) return false;
  if (engine_->holding && range.unitIndex == 0) {
    bool ok = true;
    if (writeHeldBlock(range, currentNoMeaningCells(), ok)) return ok;
  }
  writeHeldRows();
  std::optional<Position> saved;
  if (range.unitIndex > 0) saved = savePosition();
  bool ok = placeUnit(range);
  if (ok) ok = writeRows(range, currentNoMeaningCells());
  if (saved) restorePosition(*saved);
  return ok;
}

int INPUTKnl::makeFieldList() {
  colList.freeData();
  colList.clear();
  if (!dataFile) return 0;
  const std::vector<ColumnFormat> formats = currentColumnFormats(useEp == 1);
  const int fields = d4numFields(dataFile);
  for (int j = firstDataField; j <= fields; ++j) {
    Field4* f = d4fieldJ(dataFile, j);
    if (!f) continue;
    auto* c = new colInfo;
    c->caption = f->name();
    c->fieldName = f->name();
    c->fieldNo = j;
    c->type = f->type();
    c->len = f->len();
    c->dec = f->decimals();
    c->owner = dataFile;
    for (const auto& format : formats) {
      if (format.code == c->fieldName) {
        c->showDec = format.showDec;
        c->times = format.times;
        break;
      }
    }
    colList.add(c);
  }
  return static_cast<int>(colList.size());
}

void INPUTKnl::saveExprState() { saveCurrentExprState(savedState); }
void INPUTKnl::restoreExprState() { restoreCurrentExprState(savedState); }
