#pragma once
// The inter-table check (表间校核): the formulas of BETWEEN.DBF in the data
// directory relate the comprehensive totals of different tables of the year
// ("'C10101'->H1L3" reads the table's TOTAL.DBF of the check period). The
// check evaluates the formulas of one frequency whose tables all exist in
// the year's table list, writes each failing comparison into TEMP\TEMP.DBF
// (项目, 详细信息; five rows per failure) and shows them in the viewer of
// failed checks.
#include <string>

class Data4;

namespace zemb {

// The frequency letter ("A" to "D") and period (from 1) chosen last; the
// period is 0 (the yearly directory) until the dialog was first used.
extern char checkFrequency;
extern int checkPeriod;

// 1 when the text refers to at least one other table (a quoted code before
// "->") and every table it refers to is in the list (and can name a table
// directory), else 0. Other quoted texts are no table codes. The list is put
// back on its record.
int checkFormulaTables(Data4* tableList, const std::string& text);

struct BetweenCheckResult {
  int evaluated = 0;  // formulas of the frequency that were evaluated
  int failures = 0;   // failing comparisons written
  bool written = false;
};

// Evaluates the formulas of the frequency for the period and rewrites the
// result table (through a file beside it), empty when nothing failed.
// Without BETWEEN.DBF: nothing.
BetweenCheckResult runBetweenFormulas(Data4* tableList, char frequency, int period, const std::string& resultPath);

// The launcher of the main window's "&K.表间校核": the dialog, the run, the
// result. 0 when cancelled or without BETWEEN.DBF, else 1.
int betweenCheck(Data4* tableList);

}  // namespace zemb
