#pragma once
// The unit status STAT of a data-entry window's units and the table status
// written when base entry closes. A unit counts as entered when any of its
// data rows holds a non-blank value in a column field.
#include <functional>
#include <string>

class Data4;
class Field4;
class INPUTKnl;

namespace zemb {

// True when the kernel's current unit has any entered value. The kernel's
// data record and row are put back.
bool unitHasValues(INPUTKnl& knl);

// A unit status that says nothing was entered: "0", or blank as lists
// made elsewhere may leave it. The completion status and the status an edit
// writes take it so; the check passes over only units marked "0"
// (formula_run.h), so that a list with blank STAT is still checked.
bool statNotEntered(const std::string& stat);

// Writes the current unit's STAT after an edit: nothing entered -> "0";
// entered and not entered before ("0" or blank) -> "1"; entered with "1" or
// "2": unchanged. 1 when entered, else 0 (also for an empty data file,
// which changes nothing).
int updateUnitStat(INPUTKnl& knl);

// Saves the kernel's current unit: writeEdit writes the pending edit into
// the data record (a negative result refuses it, and nothing is saved),
// then the unit's STAT follows (updateUnitStat). The unit's rows and its
// list record reach the disk together, through one commit: a failure or a
// crash leaves both files as before. After a failure the kernel's files
// are read anew and the operator is told. False when refused or failed.
bool saveUnitRows(INPUTKnl& knl, const std::function<int()>& writeEdit);

// True when every unit of the list has STAT "2" (an empty list too). The
// list is put back on its record.
bool allUnitsBalanced(Data4* unitList);

// After base entry: status flag 5 from the unit list; when not every unit
// is balanced flags 7 and 9 are cleared as well.
void updateTableStat(const std::string& tableCode, int period, Data4* unitList);

// The current unit's STAT of the unit list, trimmed ("" for none).
std::string unitStat(Data4* unitList);
void setUnitStat(Data4* unitList, const char* stat);
// The same through the list's STAT field (d4field(unitList, "STAT"), null
// when the list has none), found once for a run over many units.
std::string unitStat(const Field4* stat);
void setUnitStat(Field4* stat, const char* value);

}  // namespace zemb
