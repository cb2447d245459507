#pragma once
// Direct-report aggregation (直报数据汇总): the base direct-report store SDC
// (every parent's units, the installation's own after refreshing them from
// its base data when asked) summed into the totals TOTAL and TOTAL1 with the
// filters of base aggregation. A store unit is its parent and its code; its
// rows are found by both and LN, its item record in SDC1 by both as well.
#include "app/totals/base_total.h"

namespace zemb {

struct DirectTotalJob {
  PeriodPaths paths;
  TableShape shape;
  std::vector<std::string> rowConditions;  // per definition row (one-row tables)
  TotalFilters filters;
};

struct DirectTotalResult {
  TotalOutcome outcome = TotalOutcome::Failed;
  long units = 0;  // store units that passed every filter
};

// Sums the store into the totals that exist; sets flags 8 and 4 when the
// totals were written.
DirectTotalResult directTotalRun(const DirectTotalJob& job);

// The operation the base direct-report hub starts for a period.
void directTotal(diskTab& def, int period, TotalFilters& filters);

}  // namespace zemb
