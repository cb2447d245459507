/*
 * These helpers let the exports read the current unit's data rows. walkUnitRows moves the kernel's
 * data file record by record from the unit's first row, then restores the record and row through
 * saveKernelPlace and restoreKernelPlace. dataValueText formats a field of the current record, and
 * kernelDataColumns with fixedDataText locates a data cell's fixed text in the layout's row-major
 * fixTexts.
 */
#include "tables/export/unit_row_values.h"

#include "data/grid/cb_cell_rules.h"
#include "data/grid/col_info.h"
#include "data/kernel/input_knl.h"
#include "data/system/process_values.h"
#include "data/system/text_helpers.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "tables/layout/layout_model.h"

KernelPlace saveKernelPlace(const INPUTKnl& kernel) {
  KernelPlace p;
  if (kernel.dataFile) p.dataRec = d4recNo(kernel.dataFile);
  p.row = kernel.row;
  return p;
}

void restoreKernelPlace(INPUTKnl& kernel, const KernelPlace& place) {
  Data4* data = kernel.dataFile;
  // dataRec stays -1 without a data file, and record numbers start at 1, so in that case nothing
  // is moved.
  if (data && place.dataRec >= 1) {
    if (place.dataRec <= d4recCount(data)) {
      d4go(data, place.dataRec);
    } else {
      // A saved record past the count means the file stood at its end; going to the bottom and
      // skipping once puts it back there.
      d4bottom(data);
      d4skip(data, 1);
    }
  }
  kernel.row = place.row;
}

void walkUnitRows(INPUTKnl* kernel, int rows, const std::function<void(int row, bool onUnit)>& visit) {
  if (!kernel || !kernel->dataFile) {
    for (int r = 0; r < rows; ++r) visit(r, false);
    return;
  }
  Data4* data = kernel->dataFile;
  const KernelPlace place = saveKernelPlace(*kernel);
  kernel->sync();
  // Once the walk leaves the unit it stays off it: the records after the
  // unit's last row belong to another unit.
  bool onUnit = true;
  for (int r = 0; r < rows; ++r) {
    // Once onCurrentUnit fails, later rows stay off without asking again, and the file is not
    // skipped any further.
    onUnit = onUnit && kernel->onCurrentUnit();
    visit(r, onUnit);
    if (onUnit) d4skip(data, 1);
  }
  restoreKernelPlace(*kernel, place);
}

std::string dataValueText(Data4* file, const colInfo& column, bool dropInnerBlanks) {
  if (!file) return {};
  Field4* f = d4fieldJ(file, column.fieldNo);
  if (!f) return {};
  std::string t = text::trim(f->str());
  if (dropInnerBlanks) t = stripSpaces(t);
  // '1200' with times 100 and showDec 2 becomes formatDecimals(12, 2); empty fields and columns
  // scalesColumn rejects keep their trimmed text.
  if (t.empty() || !scalesColumn(column, true, BaseTableMode != 0)) return t;
  return formatDecimals(textValue(t) / column.times, column.showDec);
}

int kernelDataColumns(const INPUTKnl* kernel) {
  if (!kernel || !kernel->dataFile) return 0;
  // Ten fields with the first data field at 4 give 10 - 4 + 1 = 7 data columns.
  const int n = d4numFields(kernel->dataFile) - kernel->firstDataField + 1;
  return n > 0 ? n : 0;
}

std::string fixedDataText(const TCBETABModel& model, int row, int column, int columns) {
  if (row < 0 || column < 0 || column >= columns) return {};
  // Row-major: row 2, column 1 of a 5-column table is index 2 * 5 + 1 = 11.
  const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                            static_cast<std::size_t>(column);
  return index < model.fixTexts.size() ? model.fixTexts[index] : std::string();
}
