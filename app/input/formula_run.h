#pragma once
// Calculation formulas (计算公式) and the check within one table (表内校核)
// over a data-entry window's kernel, without any window: the kernel is the
// current one (curKnl) and stays on the unit, record and row it stood on.
#include <string>
#include <utility>
#include <vector>

class INPUTKnl;
class diskTab;

namespace zemb {

// Check options: first to last unit, current to last, current unit only,
// plus stopping at the first unbalanced unit.
inline constexpr int equFromFirst = 1;
inline constexpr int equFromCurrent = 2;
inline constexpr int equCurrentUnit = 4;
inline constexpr int equStopAtFailure = 8;

// True while a single-row base table is entered as a base table: its row
// formulas are neither computed nor checked.
bool singleRowBaseMode(const diskTab& def);

// Process-wide: false makes a computation write its results block by block
// and a check run evaluate every column formula row by row, so that those
// plain ways and the faster ones (each unit's results written once, each
// unit checked at once) can be set side by side. They write the same.
void allowFasterRuns(bool allow);

struct ComputeResult {
  int units = 0;                      // units computed
  std::vector<std::string> failures;  // formulas that did not compile or evaluate
  bool written = true;                // false: the results could not be written (told; nothing changed)
  bool rowsHeld = false;              // the kernel held each unit's results and wrote each row once
};

// Evaluates the definition's calculation formulas for the current unit, or
// for every unit when allUnits. A formula that fails is named in the result
// and the others still run. The kernel is put back where it stood. What the
// computation writes reaches the disk in one commit (kernel_commit.h).
ComputeResult computeFormulas(INPUTKnl& knl, const diskTab& def, bool allUnits);

// Result rows of a check (项目, 详细信息), GB2312.
using CheckRows = std::vector<std::pair<std::string, std::string>>;

struct CheckResult {
  int unitsChecked = 0;
  int unitsSkipped = 0;  // units passed over as never entered (not judged)
  int failedUnits = 0;
  bool lastFailed = false;  // the unit judged last is unbalanced
  bool written = true;      // false: the statuses could not be written (told; nothing changed)
  int unitsGathered = 0;    // units of the column pass checked together with others
  CheckRows rows;
};

// Checks the current unit (equCurrentUnit) or a run of units with the
// definition's check formulas, writing each judged unit's STAT ("2"
// balanced, "1" not) in one commit. A unit never entered is not judged and
// keeps its STAT: in a run a unit with STAT "0", for the current unit one
// without any value. Without any check formula every unit at "1" becomes "2".
//
// A run (equFromFirst, equFromCurrent) checks in two passes: the column
// formulas ("L...") compiled once as expressions over a data record and
// evaluated on every row of every unit (rows whose referenced cells are
// no-meaning cells of the current layout are left out), then the row
// formulas ("H...") over each unit's values read once into memory. A unit
// the column pass found unbalanced stays "1". Other formulas are checked
// only for the current unit. The no-meaning cells of the current layout
// (currentNoMeaningCells) are never judged.
CheckResult checkFormulas(INPUTKnl& knl, diskTab& def, int options);

// Checks the current unit with every check formula of the definition, as it
// stands (no unit status is read or written, an empty unit is judged too);
// the rows name each failing element.
CheckResult checkCurrentUnit(INPUTKnl& knl, const diskTab& def);

// Writes the rows as the result table (项目 C10, 详细信息 C128) through a
// file beside it; false when it could not be written.
bool writeCheckResults(const std::string& path, const CheckRows& rows);

}  // namespace zemb
