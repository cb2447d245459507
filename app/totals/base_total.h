#pragma once
// Base aggregation (基层汇总): the rows and items of the chosen base units of
// one table and period summed into the comprehensive data as the pseudo-unit
// 999999998 (its rows in MDATA, its item record in MDATA1, its row
// "基层汇总数据" in MSELE), which the comprehensive aggregation then adds like
// any comprehensive unit.
//
// The sums are exact (see decimal_sums.h) and the three files are written
// together or not at all: the new contents are built beside them and swapped
// in only when all are complete.
#include "app/totals/total_filters.h"
#include "tables/period_files/period_file_sets.h"
#include "tables/period_files/period_layouts.h"

#include <string>
#include <vector>

class Code4;
class TCBGrid;

namespace zemb {

// 1 when aggregation may go on, 0 after the refusal was shown. MDATA and
// MSELE are created when missing.
int checkBaseTotalFiles(Code4& settings, const PeriodPaths& p, const TableShape& t);

enum class TotalOutcome {
  Written,    // the totals were written and the flags set
  Abandoned,  // the user stopped at a question; nothing changed
  Failed,     // a file could not be read or written, or a sum did not fit; nothing changed
};

// What a base aggregation works on.
struct BaseTotalJob {
  PeriodPaths paths;
  TableShape shape;
  // Per definition row, its stub condition (tables with one base row per
  // unit: which rows a unit feeds, by its register record).
  std::vector<std::string> rowConditions;
  std::string registerPath;  // SLIST.DBF
  TotalFilters filters;
  char resultStatus = '2';  // STAT of the pseudo-unit: "2" all checked, "1" not
};

// Sums and writes, after the questions of runBaseTotal. Shows the meter
// "正在进行基层汇总..." and asks about units the register lacks and units
// whose rows are incomplete. Sets flags 7 and 4 when written.
TotalOutcome baseTotal(const BaseTotalJob& job);

// The launcher of the main window's base-aggregation button: the current
// table of the table-list grid, its period, the questions, the filter
// dialog, the run. The filter texts are the main window's.
void runBaseTotal(TCBGrid* tableGrid, TotalFilters& filters);

}  // namespace zemb
