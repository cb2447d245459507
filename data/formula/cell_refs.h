#pragma once
// The cell-range side of the formula engine: the ranges an evaluation makes
// from cell references, the cache of other tables' kernels that "->"
// references open, and the period those references read.
#include "data/kernel/cell_range.h"
#include "data/formula/double_list.h"

#include <array>
#include <string>

class INPUTKnl;
class BTKnl;

// Every cellRange made by evaluation since the last freeCellRefs; it owns them.
extern doubleList<cellRange> cellRefList;

// A new range with unit index 0 and no values, the text kept as its
// reference text, bounds from parseCellRef, bound to knl; appended to
// cellRefList. Returns 0.
int addCellRef(cellRange** range, const char* text, INPUTKnl* knl);
// Bounds of a reference: "HrLc" one cell (field c + 2, row r); "Hr" a whole
// row (fields 3 to the data file's last, row r); "Lc" a whole column (field
// c + 2, rows 1 to the kernel's rows per unit). Other texts leave the bounds.
void parseCellRef(const char* text, cellRange* range);
// Gives back every range of cellRefList and empties it (a few are kept, with
// the room of their values, for the ranges addCellRef makes next).
// Callers call it after each evaluation of a formula with cell references.
void freeCellRefs();

// Kernels of the other tables named with "->", filled in order. The caller
// empties the cache after each formula (clearOtherTableCache).
struct OtherTableSlot {
  std::string code;  // the table code, 6 characters
  BTKnl* knl = nullptr;
};
inline constexpr int otherTableCapacity = 20;
extern std::array<OtherTableSlot, otherTableCapacity> otherTableCache;
extern int otherTableCount;
// Deletes the kernel of every used slot and sets the count to 0.
void clearOtherTableCache();

// The period (from 1) whose data "->" references read.
extern int otherTablePeriod;

// The logical value of the last range comparison when failures decide it.
extern int rangeTestPassed;
