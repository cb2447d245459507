#pragma once
// The upward report "生成上报表": what this installation passes to the level
// above for a table and period, made from its comprehensive totals without
// the columns, rows and supplementary items its own level defined:
// REPORT.DBF (LN renumbered 1, 2, ... over the rows that go up, then the
// columns that go up) and REPORT1.DBF (the items that go up, one record; no
// file when none is left). The old files are replaced together, and only
// when the new ones are complete. Making it clears status flag 9; the
// upward-report browse that follows checks it.
#include <string>
#include <vector>

struct PeriodPaths;
struct TableShape;

namespace zemb {

enum class UpReportOutcome { Written, Failed };

// What the upward report is made from: the table's shape (columns and items
// with their level letters), the level letter of each definition row, the
// installation's own level letter.
struct UpReportJob {
  const PeriodPaths* paths = nullptr;
  const TableShape* shape = nullptr;
  std::vector<char> rowLevels;
  char ownLevel = 'B';
};

// Writes REPORT and REPORT1 (or removes REPORT1 when no item goes up) after
// the refusals of makeUpReport; clears flag 9 when written. On failure the
// operator is told and the old files stay as they were.
UpReportOutcome writeUpReport(const UpReportJob& job);

// The launcher of "&U.生成上报表" on the current table: the refusals, the
// period, the files, then the upward-report browse.
void makeUpReport();

}  // namespace zemb
