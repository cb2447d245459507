// Cell ranges in formulas: references bound to data kernels, element-by-
// element arithmetic and comparison with failure records, assignment back
// into the data file, other-table references ("->"), unit selection ("@")
// and PTOTAL.
#include "data/kernel/bt_knl.h"
#include "data/formula/cell_refs.h"
#include "data/kernel/cur_knl.h"
#include "data/formula/expr4_routines.h"
#include "data/system/file_names.h"
#include "data/kernel/input_knl.h"
#include "data/dialogs/no_meaning_cells.h"
#include "data/system/process_values.h"
#include "platform/dbf/data4.h"
#include "platform/os/paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

// Formula operators on cell ranges. A reference such as H3L2, H3 or L2 is parsed into row and
// column bounds and bound to a data kernel, and its cells are read into the range's values. Those
// values are combined cell by cell with another range or a number, then kept as the step's result,
// reduced to a logical or a total, or written back. Every range made here is appended to
// cellRefList until freeCellRefs recycles up to 64 of them. Comparisons set rangeTestPassed and
// append failing cells to the shared fail arrays. Kernels opened for other-table references stay
// in otherTableCache until clearOtherTableCache deletes them.
doubleList<cellRange> cellRefList;
// Kernels opened by otherTable, keyed by table code; the first otherTableCount slots are in use,
// and each slot owns its kernel until clearOtherTableCache.
std::array<OtherTableSlot, otherTableCapacity> otherTableCache;
int otherTableCount = 0;
// Period directory for other-table paths; otherTable refuses values outside 0..99 and writes it
// with two digits.
int otherTablePeriod = 1;
// Set to 1 at the start of each compareCells and cleared by any failing cell, including cells
// without meaning.
int rangeTestPassed = 1;

namespace {

// Numbers in references saturate instead of overflowing the bounds.
bool readNumber(const char*& p, int& value) {
  const char* start = p;
  long long v = 0;
  while (*p >= '0' && *p <= '9') {
    // Saturates at 1,000,000, so "H99999999" reads as row 1000000 and the int cast cannot
    // overflow.
    v = std::min<long long>(v * 10 + (*p - '0'), 1'000'000);
    ++p;
  }
  value = static_cast<int>(v);
  return p > start;
}

}  // namespace

// Accepts H<row>, H<row>L<col> or L<col>; any other shape returns early, and bounds not yet set
// stay as they were (zero for a range from addCellRef). Columns are shifted by 2, so H3L2 gives
// row 3, column 4, and a whole row H3 runs from column 3 to the data file's field count.
void parseCellRef(const char* text, cellRange* r) {
  if (!text || !r) return;
  const char* p = text + 1;
  int row = 0, col = 0;
  if (text[0] == 'H') {
    if (!readNumber(p, row)) return;
    if (*p == 0) {
      r->firstCol = 3;
      r->lastCol = r->knl && r->knl->dataFile ? d4numFields(r->knl->dataFile) : 0;
      r->firstRow = r->lastRow = row;
      return;
    }
    if (*p++ != 'L' || !readNumber(p, col) || *p != 0) return;
    r->firstCol = r->lastCol = col + 2;
    r->firstRow = r->lastRow = row;
  } else if (text[0] == 'L') {
    if (!readNumber(p, col) || *p != 0) return;
    r->firstCol = r->lastCol = col + 2;
    r->firstRow = 1;
    // A column spans rows 1..rowsPerUnit of the kernel; without a kernel, lastRow is 0.
    r->lastRow = r->knl ? r->knl->rowsPerUnit : 0;
  }
}

namespace {

// Ranges given back by freeCellRefs, kept with the room their values had so
// that the next evaluation's ranges need no allocation.
std::vector<std::unique_ptr<cellRange>>& spareRanges() {
  static std::vector<std::unique_ptr<cellRange>> spare;
  return spare;
}
// Cap on recycled ranges; freeCellRefs deletes any range beyond it.
constexpr std::size_t kSpareRanges = 64;

}  // namespace

// Takes a spare range when one exists and parses the text into it. It appends the range to
// cellRefList, which owns it until freeCellRefs, and always returns 0. Only the first 19
// characters are kept as refText for messages.
int addCellRef(cellRange** out, const char* text, INPUTKnl* knl) {
  cellRange* r = nullptr;
  auto& spare = spareRanges();
  if (spare.empty()) {
    r = new cellRange;
  } else {
    r = spare.back().release();
    spare.pop_back();
    // A fresh range in all but the room of its vectors.
    r->firstCol = r->firstRow = r->lastCol = r->lastRow = 0;
    r->values.clear();
    r->noMeaning.clear();
  }
  // Reset for new and reused ranges alike, so a unit chosen by @ in an earlier evaluation does not
  // carry over.
  r->unitIndex = 0;
  const std::string_view t = text ? std::string_view(text) : std::string_view();
  r->refText.assign(t.substr(0, 19));
  r->knl = knl;
  parseCellRef(text, r);
  cellRefList.add(r);
  if (out) *out = r;
  return 0;
}

// Moves each listed range to the spare pool, with its kernel cleared, until 64 are kept; it
// deletes the rest and empties the list. Ranges held in operand slots are no longer listed
// afterwards.
void freeCellRefs() {
  auto& spare = spareRanges();
  for (auto* n = cellRefList.first; n; n = n->next) {
    if (n->data && spare.size() < kSpareRanges) {
      n->data->knl = nullptr;
      spare.emplace_back(n->data);
    } else {
      delete n->data;
    }
    n->data = nullptr;
  }
  cellRefList.clear();
}

// Deletes each cached kernel and resets its slot, so ranges still bound to one of them must not be
// read afterwards.
void clearOtherTableCache() {
  for (int i = 0; i < otherTableCount; ++i) {
    delete otherTableCache[i].knl;
    otherTableCache[i] = OtherTableSlot{};
  }
  otherTableCount = 0;
}

namespace expr4 {

namespace {

// The range of an operand: a reference text becomes a new range bound to
// the current kernel. Null (the evaluation failed) when there is none.
cellRange* rangeOf(Expr4eval& ev, Expr4slot& slot) {
  // An operand that already carries a range, for example from -> or @, is reused; otherwise
  // slot.ptr is taken as reference text.
  if (slot.range) return slot.range;
  if (!curKnl) {
    ev.fail(-930, "No current data kernel");
    return nullptr;
  }
  // The new range is stored in the slot too, so later steps use this same range.
  addCellRef(&slot.range, slot.ptr, curKnl);
  return slot.range;
}

// Reads the range's cells through its kernel unless it holds values already.
bool readValues(Expr4eval& ev, cellRange& r) {
  // Values already held are a previous step's result and must not be replaced by a reread; a range
  // of zero cells reads nothing and succeeds.
  if (!r.values.empty() || r.cellCount() == 0) return true;
  // Sized before the kernel checks, so a failed read still leaves cellCount zeros.
  r.values.assign(r.cellCount(), 0.0);
  if (!r.knl) {
    ev.fail(-930, "No current data kernel");
    return false;
  }
  if (!r.knl->readBlock(r)) {
    ev.fail(-930, r.refText.c_str(), "Cells cannot be read");
    return false;
  }
  return true;
}

bool writeValues(Expr4eval& ev, cellRange& r) {
  if (!r.knl) {
    ev.fail(-930, "No current data kernel");
    return false;
  }
  if (!r.knl->writeBlock(r)) {
    ev.fail(-930, r.refText.c_str(), "Cells cannot be written");
    return false;
  }
  return true;
}

// Both operand ranges, made and read (right first), of equal cell counts.
bool twoRanges(Expr4eval& ev, cellRange*& left, cellRange*& right) {
  right = rangeOf(ev, ev.operand(1));
  if (!right) return false;
  left = rangeOf(ev, ev.operand(0));
  if (!left) return false;
  if (left->cellCount() != right->cellCount()) {
    ev.fail(-930, "Cell ranges of different sizes");
    return false;
  }
  if (!readValues(ev, *right) || !readValues(ev, *left)) return false;
  // A cell without meaning on either side is without meaning in the result.
  if (!left->noMeaning.empty() && !right->noMeaning.empty())
    for (std::size_t i = 0; i < left->noMeaning.size() && i < right->noMeaning.size(); ++i)
      left->noMeaning[i] = (left->noMeaning[i] || right->noMeaning[i]) ? 1 : 0;
  return true;
}

// Division by zero gives 0 rather than infinity or NaN, as the scalar numbers routine does.
template <Arith op>
double apply(double l, double r) {
  switch (op) {
    case Arith::Add: return l + r;
    case Arith::Sub: return l - r;
    case Arith::Mul: return l * r;
    case Arith::Div: return r == 0 ? 0 : l / r;
  }
  return 0;
}

// Half-open tolerance window around zero: 2.0000005 against 2 is equal, 2.00001 against 2 is not.
bool closeTo(double l, double r) {
  double diff = l - r;
  return diff >= -1e-6 && diff < 1e-6;
}

template <Cmp op>
bool holdsQuietly(double l, double r) {
  // Ge and Le accept near-equal values even when l is slightly on the wrong side; Gt and Lt need a
  // gap beyond the tolerance, so 5.0000001 > 5 is false.
  bool eq = closeTo(l, r);
  switch (op) {
    case Cmp::Eq: return eq;
    case Cmp::Ne: return !eq;
    case Cmp::Ge: return eq || l > r;
    case Cmp::Le: return eq || l < r;
    case Cmp::Gt: return !eq && l > r;
    case Cmp::Lt: return !eq && l < r;
  }
  return false;
}

template <Cmp op>
bool holds(double l, double r) {
  // Unlike holdsQuietly, it leaves the compared pair in lastLeftValue and lastRightValue.
  lastLeftValue = l;
  lastRightValue = r;
  return holdsQuietly<op>(l, r);
}

// Compares every cell of left with right(i); failing cells of meaning are
// recorded (at most failCapacity of them). The result ignores failures of
// cells without meaning while a layout with such cells is current.
template <Cmp op, class Right>
bool compareCells(const cellRange& left, Right right) {
  rangeTestPassed = 1;
  bool decided = true;
  const std::size_t n = left.values.size();
  // The last cell's values are the last comparison's (set once, after the loop).
  if (n > 0) {
    lastLeftValue = left.values[n - 1];
    lastRightValue = right(n - 1);
  }
  for (std::size_t i = 0; i < n; ++i) {
    double r = right(i);
    if (holdsQuietly<op>(left.values[i], r)) continue;
    rangeTestPassed = 0;
    // A failing cell without meaning clears rangeTestPassed, but it is not recorded and does not
    // clear decided.
    if (left.isNoMeaning(i)) continue;
    decided = false;
    // A negative failCount turns recording off; failures beyond failCapacity still clear decided
    // but are not kept. Positions are 1-based.
    if (failCount >= 0 && failCount < failCapacity) {
      failPositions[failCount] = static_cast<int>(i + 1);
      failLeftValues[failCount] = left.values[i];
      failRightValues[failCount] = r;
      ++failCount;
    }
  }
  // Example: cells [1,2,3] compared >= 2, with the first cell without meaning. rangeTestPassed
  // becomes 0 while decided stays true, so the result is true only when currentNoMeaningCells() is
  // nonzero.
  return currentNoMeaningCells() ? decided : rangeTestPassed != 0;
}

}  // namespace

template <Arith op>
void rangeRange(Expr4eval& ev) {
  cellRange *l, *r;
  if (!twoRanges(ev, l, r)) return;
  // The result overwrites the left range's values in place. The right's values are dropped, so a
  // later read of that range fetches its cells again.
  for (std::size_t i = 0; i < l->values.size(); ++i) l->values[i] = apply<op>(l->values[i], r->values[i]);
  r->values.clear();
  ev.result(nullptr, l);
}

template <Arith op>
void rangeNumber(Expr4eval& ev) {
  double n = 0;
  std::memcpy(&n, ev.operand(1).ptr, sizeof n);
  cellRange* l = rangeOf(ev, ev.operand(0));
  if (!l || !readValues(ev, *l)) return;
  for (double& v : l->values) v = apply<op>(v, n);
  ev.result(nullptr, l);
}

template <Arith op>
void numberRange(Expr4eval& ev) {
  double n = getDouble(ev.operand(0).ptr);
  cellRange* r = rangeOf(ev, ev.operand(1));
  if (!r || !readValues(ev, *r)) return;
  // The number is the left operand: 10 - L2 with cells [3,4] gives [7,6].
  for (double& v : r->values) v = apply<op>(n, v);
  ev.result(nullptr, r);
}

template <Cmp op>
void compareRangeRange(Expr4eval& ev) {
  // Only range-against-range comparisons restart the failure records.
  failCount = 0;
  cellRange *l, *r;
  if (!twoRanges(ev, l, r)) return;
  bool v = compareCells<op>(*l, [&](std::size_t i) { return r->values[i]; });
  r->values.clear();
  putLogical(ev.out(), v);
  ev.result();
}

// Records follow those of earlier comparisons of the same formula.
template <Cmp op>
void compareRangeNumber(Expr4eval& ev) {
  double n = getDouble(ev.operand(1).ptr);
  cellRange* l = rangeOf(ev, ev.operand(0));
  if (!l || !readValues(ev, *l)) return;
  bool v = compareCells<op>(*l, [n](std::size_t) { return n; });
  putLogical(ev.out(), v);
  ev.result();
}

// The number against each cell; the first failing cell decides, nothing is recorded.
template <Cmp op>
void compareNumberRange(Expr4eval& ev) {
  double n = getDouble(ev.operand(0).ptr);
  cellRange* r = rangeOf(ev, ev.operand(1));
  if (!r || !readValues(ev, *r)) return;
  bool v = true;
  for (double cell : r->values)
    if (!holds<op>(n, cell)) {
      v = false;
      break;
    }
  putLogical(ev.out(), v);
  ev.result();
}

// Explicit instantiations for every operator, so the function table in other files links against
// them.
EXPR4_FOR_EVERY_ARITH(rangeRange)
EXPR4_FOR_EVERY_ARITH(rangeNumber)
EXPR4_FOR_EVERY_ARITH(numberRange)
EXPR4_FOR_EVERY_CMP(compareRangeRange)
EXPR4_FOR_EVERY_CMP(compareRangeNumber)
EXPR4_FOR_EVERY_CMP(compareNumberRange)

void assignNumber(Expr4eval& ev) {
  double n = getDouble(ev.operand(1).ptr);
  cellRange* l = rangeOf(ev, ev.operand(0));
  if (!l) return;
  // Every cell gets n. The values are cleared after the write whether or not it succeeded, and the
  // step's result is the number itself.
  l->values.assign(l->cellCount(), n);
  bool written = writeValues(ev, *l);
  l->values.clear();
  if (!written) return;
  putDouble(ev.out(), n);
  ev.result();
}

void assignRange(Expr4eval& ev) {
  cellRange* r = rangeOf(ev, ev.operand(1));
  if (!r) return;
  cellRange* l = rangeOf(ev, ev.operand(0));
  if (!l) return;
  if (l->cellCount() != r->cellCount()) {
    ev.fail(-930, "Cell ranges of different sizes");
    return;
  }
  // Only the right side is read; the left's cells are replaced wholesale by the copy.
  if (!readValues(ev, *r)) return;
  l->values = r->values;
  r->values.clear();
  if (!writeValues(ev, *l)) return;
  ev.result(nullptr, l);
}

void otherTable(Expr4eval& ev) {
  // The table code is at most the first 6 bytes of the left operand.
  std::string code(ev.operand(0).ptr, static_cast<std::size_t>(std::min(ev.step->parmLen[0], 6)));
  BTKnl* knl = nullptr;
  for (int i = 0; i < otherTableCount; ++i)
    if (otherTableCache[i].code == code) knl = otherTableCache[i].knl;
  if (!knl) {
    if (otherTableCount >= otherTableCapacity) {
      ev.fail(-930, code.c_str(), "More than 20 other tables in one formula");
      return;
    }
    // The period is written with two digits, so 7 gives the path dataDir/code/07/name.
    if (otherTablePeriod < 0 || otherTablePeriod > 99 || dataDir().empty()) {
      ev.fail(-930, code.c_str(), "No data directory or period for other tables");
      return;
    }
    char period[8];
    std::snprintf(period, sizeof period, "%02d", otherTablePeriod);
    // systemMode 3 selects the fnSdata file name; any other mode selects fnTotal.
    const std::string& name = fileNameTable[systemMode == 3 ? fnSdata : fnTotal];
    std::string path = os::resolveCase(os::joinPath(os::joinPath(os::joinPath(dataDir(), code), period), name));
    auto opened = std::make_unique<BTKnl>();
    if (!opened->open(path)) {
      ev.fail(-60, path.c_str());
      return;
    }
    // Positions the new kernel at its top record before any range reads it.
    opened->top();
    knl = opened.release();
    otherTableCache[otherTableCount++] = {code, knl};
  }
  Expr4slot& right = ev.operand(1);
  // The right operand's range is rebound to this kernel, or made bound to it, and becomes the
  // step's result.
  if (right.range) right.range->knl = knl;
  else addCellRef(&right.range, right.ptr, knl);
  ev.result(nullptr, right.range);
}

// ':' joining ranges and '@' with a range operand are both refused; each fails with its own code
// and the operator text.
void rangeJoin(Expr4eval& ev) { ev.fail(-480, ":"); }
void unitRange(Expr4eval& ev) { ev.fail(-460, "@"); }

void unitNumber(Expr4eval& ev) {
  // Truncated toward zero, so 2.9 selects unit 2; the range test below also rejects NaN, because
  // comparisons with NaN are false.
  double n = std::trunc(getDouble(ev.operand(1).ptr));
  cellRange* l = rangeOf(ev, ev.operand(0));
  if (!l) return;
  if (!(n >= 0 && n <= 1e9)) {
    ev.fail(-930, l->refText.c_str(), "Unit number out of range");
    return;
  }
  l->unitIndex = static_cast<int>(n);
  ev.result(nullptr, l);
}

void ptotal(Expr4eval& ev) {
  cellRange* r = rangeOf(ev, ev.operand(0));
  if (!r || !readValues(ev, *r)) return;
  double sum = 0;
  // Sum of all cells; a range of zero cells gives 0.
  for (double v : r->values) sum += v;
  r->values.clear();
  putDouble(ev.out(), sum);
  ev.result();
}

}  // namespace expr4
