#pragma once
// What the exports take from the data-entry face: the current unit's data
// rows through the current kernel, the texts its grid shows for them and the
// fixed texts the layout gives data cells.
#include <functional>
#include <string>

class INPUTKnl;
class TCBETABModel;
struct colInfo;
class Data4;

// Where a kernel's data file and row stand, to go back there after a walk.
struct KernelPlace {
  long dataRec = -1;
  int row = 0;
};
KernelPlace saveKernelPlace(const INPUTKnl& kernel);
// Back to the record (or past the end, when it stood there) and the row.
void restoreKernelPlace(INPUTKnl& kernel, const KernelPlace& place);

// Visits data rows 0 to rows - 1 of the kernel's current unit, from its first
// row: onUnit is false for a row the unit does not have (past its rows, or
// no unit at all), which then shows nothing. The data file's record and the
// kernel's row are put back afterwards. Without a kernel every row is off the
// unit.
void walkUnitRows(INPUTKnl* kernel, int rows, const std::function<void(int row, bool onUnit)>& visit);

// The text a data column shows for the data file's current record: the field
// with blanks trimmed at both ends (and every inner blank removed when
// `dropInnerBlanks`), divided by the column's multiplier and written with its
// display decimals unless the multiplier is 1 or a base table is shown.
std::string dataValueText(Data4* file, const colInfo& column, bool dropInnerBlanks);

// Data columns of the kernel's data file (its fields from the first data field on).
int kernelDataColumns(const INPUTKnl* kernel);

// The fixed text of data row `row`, data column `column` (both from 0) in a
// table of `columns` data columns; empty when the cell has none.
std::string fixedDataText(const TCBETABModel& model, int row, int column, int columns);
