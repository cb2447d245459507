#pragma once
// The status file TABSTAT.DBF of the year directory: for every table and
// period one row (field 1 the table code; the rows of a table contiguous, in
// period order) with seven flags in fields 3 to 9, "1" on and "0" off.
#include <string>

enum TabStatColumn : int {
  statBaseChosen = 3,     // base units chosen
  statBaseTotalIn = 4,    // base totals present in the comprehensive data
  statBaseChecked = 5,    // every base unit entered and checked
  statCompChecked = 6,    // every comprehensive unit complete and balanced
  statBaseTotalled = 7,   // base aggregation ran
  statCompTotalled = 8,   // comprehensive aggregation ran
  statReportChecked = 9,  // the upward report was checked and balances
};

// Writes the flag of a table's period (from 1). 1 for period 0 (nothing is
// written); 0 when the file is missing or cannot be opened, the table has no
// row for that period, or the column is not a flag column; 1 when written.
int setTabStat(const std::string& code, int period, int column, int on);
// The flag as a number (blank reads 0). Period 0 gives 1 without opening the
// file; a missing file, an open failure, a code or period without a row give 0.
// The same, for a flag written as part of a larger commit: false only when
// the file could not be written (a table or period without a row is no
// failure).
bool writeTabStat(const std::string& code, int period, int column, int on);
int getTabStat(const std::string& code, int period, int column);
