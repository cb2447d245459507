#pragma once
// The choice list of the package window: every table and period of the
// working year that has data ready to send, by the package mode.
#include "exchange/package/package_build.h"

#include <string>
#include <vector>

class Data4;

namespace package {

// The three package modes of the package window.
enum class PackMode : int { report = 0, baseDirect = 1, compDirect = 2 };

Kind kindOfMode(PackMode mode);

// Periods of a table by the first letter of its code: A 1, B 2, C 4, D and E
// 12; any other letter has no defined period and offers none.
int packPeriodCount(char letter);
// The period name (UTF-8) of period p (from 1) for the letter: "全年报",
// "上半年", "一季度", "一月" ...; empty outside the letter's periods.
const char* packPeriodName(char letter, int p);

// The rows offered from the table list (field 1 the code, field 2 the name)
// for the year of the installation at installDir:
//  - report: the period's REPORT.DBF exists and status flag 9 is set;
//  - baseDirect: SDATA.DBF holds records and flag 5 is set, or, when SDATA
//    is missing or empty, SDC.DBF holds records;
//  - compDirect: as baseDirect with MDATA.DBF, flag 6 and MDC.DBF.
// Table codes that cannot name a directory are passed over. The table
// list's current record is kept.
std::vector<TableListRow> offeredPeriods(PackMode mode, Data4* tableList, const std::string& installDir,
                                         const std::string& year);

}  // namespace package
