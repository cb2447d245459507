/*
 * Builds the rows the package window offers. offeredPeriods walks the table list from its first
 * record and tries every period that each usable table code's first letter allows. A row is kept
 * when offered finds data ready in <installDir>/<year>/<code>/<NN>, judged by record counts from
 * recordsIn and the check flags from getTabStat. The table list's record is saved before the walk
 * and put back after it, so the caller's grid keeps its row.
 */
#include "exchange/pack/choice_list.h"

#include "data/system/tab_stat.h"
#include "platform/dbf/dbf.h"
#include "platform/os/name_checks.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"

#include <cstdio>

namespace package {

namespace {

// Indexed by p - 1. packPeriodName checks p against packPeriodCount first, so each index stays
// inside its array; letters D and E both use the twelve month names.
const char* const yearNames[] = {"全年报"};
const char* const halfNames[] = {"上半年", "下半年"};
const char* const quarterNames[] = {"一季度", "二季度", "三季度", "四季度"};
const char* const monthNames[] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                  "七月", "八月", "九月", "十月", "十一月", "十二月"};

// Records of the DBF at path; -1 when it does not exist or cannot be read.
long recordsIn(const std::string& path) {
  // An unresolvable path, a missing file and a failed open all give -1, so a caller can tell a
  // missing table from an empty one (0) by the sign.
  const auto found = os::findExisting(path);
  if (!found || !os::fileExists(*found)) return -1;
  Code4 settings;
  settings.errOpen = 0;
  settings.errOff = 1;
  settings.autoOpen = 0;
  Data4* data = d4open(settings, found->c_str());
  if (!data) return -1;
  const long n = d4recCount(data);
  d4close(data);
  return n;
}

bool offered(PackMode mode, const std::string& dir, const std::string& code, int period) {
  if (mode == PackMode::report)
    return os::fileExists(os::joinPath(dir, "REPORT.DBF")) && getTabStat(code, period, statReportChecked) == 1;
  const bool base = mode == PackMode::baseDirect;
  const long data = recordsIn(os::joinPath(dir, base ? "SDATA.DBF" : "MDATA.DBF"));
  // A data file with records is judged by its check flag alone, so an unchecked period is not
  // offered even when its SDC/MDC file has records. Only a missing or empty data file (-1 or 0)
  // falls back to SDC.DBF or MDC.DBF.
  if (data > 0) return getTabStat(code, period, base ? statBaseChecked : statCompChecked) == 1;
  return recordsIn(os::joinPath(dir, base ? "SDC.DBF" : "MDC.DBF")) > 0;
}

}  // namespace

Kind kindOfMode(PackMode mode) {
  switch (mode) {
    case PackMode::baseDirect:
      return Kind::baseDirect;
    case PackMode::compDirect:
      return Kind::compDirect;
    case PackMode::report:
      break;
  }
  return Kind::standard;
}

int packPeriodCount(char letter) {
  switch (letter) {
    case 'A':
      return 1;
    case 'B':
      return 2;
    case 'C':
      return 4;
    case 'D':
    case 'E':
      return 12;
    default:
      return 0;
  }
}

const char* packPeriodName(char letter, int p) {
  if (p < 1 || p > packPeriodCount(letter)) return "";
  switch (letter) {
    case 'A':
      return yearNames[p - 1];
    case 'B':
      return halfNames[p - 1];
    case 'C':
      return quarterNames[p - 1];
    default:
      return monthNames[p - 1];
  }
}

std::vector<TableListRow> offeredPeriods(PackMode mode, Data4* tableList, const std::string& installDir,
                                         const std::string& year) {
  std::vector<TableListRow> rows;
  if (!tableList || !os::isYear(year)) return rows;
  const long kept = d4recNo(tableList);
  for (int rc = d4top(tableList); rc == 0; rc = d4skip(tableList, 1)) {
    const std::string code = text::trim(d4fieldJ(tableList, 1)->str());
    if (!os::isTableCode(code)) continue;
    const std::string name = d4numFields(tableList) >= 2 ? d4fieldJ(tableList, 2)->str() : std::string();
    for (int p = 1; p <= packPeriodCount(code[0]); ++p) {
      char nn[12];
      // Period directories are two digits: period 3 gives "03", which is also the row's period
      // field.
      std::snprintf(nn, sizeof nn, "%02d", p);
      const std::string dir = os::joinPath(installDir, year + "/" + code + "/" + nn);
      if (!offered(mode, dir, code, p)) continue;
      rows.push_back({code, text::cut(text::trim(name), 34),
                      text::cut(*text::encode(QString::fromUtf8(packPeriodName(code[0], p))), 4), year, nn});
    }
  }
  if (kept > 0 && kept <= d4recCount(tableList)) d4go(tableList, kept);
  return rows;
}

}  // namespace package
