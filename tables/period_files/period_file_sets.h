#pragma once
// The period files of one table and period as a set: their paths, and the
// preparation each unit choice runs before it opens (which files are
// created when missing and which are re-created when the definition's
// fields changed).
#include "tables/period_files/period_file_build.h"

#include <optional>
#include <string>

class Code4;

struct PeriodPaths {
  std::string table;  // table code
  int period = 0;
  std::string dir;    // the period directory, ending with "/"
  std::string ssele, sdata, sdata1, msele, mdata, mdata1, total, total1, report, report1;
};

// The paths under root (the data directory); none when the code or period
// cannot name a directory there.
std::optional<PeriodPaths> periodPathsOf(const std::string& root, const std::string& code, int period);

// Before the base unit choice: MDATA, TOTAL (and with items MDATA1, TOTAL1)
// created when missing; SDATA and SDATA1 brought in line with the
// definition; SSELE created when missing. Stops at the first file that
// fails or whose re-creation is declined and returns that result; otherwise
// Ready. The files created and re-created replace the old ones together, in
// one commit: a failure (told to the operator) or a declined question
// changes none of them.
FileResult prepareBaseFiles(Code4& settings, const PeriodPaths& p, const TableShape& t, const LossQuestion& askLoss);

// Before the comprehensive unit choice: MDATA, TOTAL and (below level "A")
// REPORT brought in line with the definition; with items MDATA1, TOTAL1 and
// REPORT1 (when any item is left for it) likewise; MSELE created when
// missing.
FileResult prepareCompFiles(Code4& settings, const PeriodPaths& p, const TableShape& t, char ownLevel,
                            const LossQuestion& askLoss);
