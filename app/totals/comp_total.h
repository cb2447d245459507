#pragma once
// Comprehensive aggregation (综合汇总): the rows and items of the
// comprehensive units of one table and period (the base totals 999999998
// among them) summed into the totals TOTAL and TOTAL1. A unit's HZ decides:
// "0" takes no part, "1" takes part in rows and items, a blank HZ takes part
// in the rows only. The totals are exact and written whole, beside the old
// files and swapped in only when complete.
#include "app/totals/base_total.h"

namespace zemb {

// 1 when aggregation may go on, 0 after the refusal was shown.
int checkCompTotalFiles(const PeriodPaths& p, const TableShape& t);

struct CompTotalJob {
  PeriodPaths paths;
  TableShape shape;
  TotalFilters filters;  // the cell and unit-code conditions
};

// Sums and writes, after the questions of compTotal; sets flag 8 when written.
TotalOutcome compTotalRun(const CompTotalJob& job);

// The launcher of the main window's comprehensive-aggregation button.
void compTotal(TCBGrid* tableGrid, TotalFilters& filters);

}  // namespace zemb
