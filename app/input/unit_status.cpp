/*
 * Keeps each unit's STAT in the unit list in step with its data rows, and the table's status flags
 * in step with the whole list. unitHasValues decides whether the current unit holds any value, and
 * updateUnitStat writes "0" or "1" from that. saveUnitRows runs the pending edit and that update
 * inside one commit over the current unit. Functions that move a file's record put it back when
 * the saved record number is still in range.
 */
#include "app/input/unit_status.h"

#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "app/input/kernel_commit.h"
#include "data/system/tab_stat.h"
#include "platform/text/gb2312.h"
#include "platform/dbf/dbf.h"

#include <QString>

namespace zemb {

std::string unitStat(Data4* unitList) { return unitStat(unitList ? d4field(unitList, "STAT") : nullptr); }

std::string unitStat(const Field4* stat) { return stat ? text::trim(stat->str()) : std::string(); }

void setUnitStat(Data4* unitList, const char* stat) { setUnitStat(unitList ? d4field(unitList, "STAT") : nullptr, stat); }

void setUnitStat(Field4* f, const char* stat) {
  if (!f) return;
  // A status that stays as it is leaves the record unwritten.
  const std::string_view now(f->ptr(), static_cast<std::size_t>(f->len()));
  const std::string_view next(stat);
  if (now.size() >= next.size() && now.substr(0, next.size()) == next &&
      now.find_first_not_of(' ', next.size()) == std::string_view::npos)
    return;
  f->assign(stat);
}

bool statNotEntered(const std::string& stat) {
  const std::string s = text::trim(stat);
  return s.empty() || s == "0";
}

bool unitHasValues(INPUTKnl& knl) {
  Data4* data = knl.dataFile;
  if (!data || !knl.unitList || d4recCount(data) == 0) return false;
  const long rec = d4recNo(data);
  const int row = knl.row;
  bool entered = false;
  // The walk starts after knl.sync(). It stops at the first field from firstDataField on that is
  // non-blank, when skipRow returns nonzero, or when the row no longer belongs to the current
  // unit.
  knl.sync();
  while (!entered && knl.onCurrentUnit()) {
    for (int j = knl.firstDataField; j <= d4numFields(data) && !entered; ++j)
      entered = !text::trim(d4fieldJ(data, j)->str()).empty();
    if (knl.skipRow(1) != 0) break;
  }
  if (rec >= 1 && rec <= d4recCount(data)) d4go(data, rec);
  knl.row = row;
  return entered;
}

int updateUnitStat(INPUTKnl& knl) {
  if (!knl.dataFile || d4recCount(knl.dataFile) == 0) return 0;
  const bool entered = unitHasValues(knl);
  const std::string stat = unitStat(knl.unitList);
  // A "2" stays "2" while values remain; only the absence of values drops a unit back to "0".
  if (!entered) setUnitStat(knl.unitList, "0");
  else if (statNotEntered(stat)) setUnitStat(knl.unitList, "1");
  return entered ? 1 : 0;
}

bool saveUnitRows(INPUTKnl& knl, const std::function<int()>& writeEdit) {
  return commitKernelChange(
      knl, KernelScope::CurrentUnit,
      [&] {
        const int rc = writeEdit();
        if (rc >= 0) updateUnitStat(knl);
        return rc;
      },
      QStringLiteral("当前单位的数据不能保存,原有数据未改变!"));
}

bool allUnitsBalanced(Data4* unitList) {
  if (!unitList) return true;
  const long rec = d4recNo(unitList);
  bool all = true;
  for (int rc = d4top(unitList); rc == 0 && all; rc = d4skip(unitList, 1)) all = unitStat(unitList) == "2";
  if (rec >= 1 && rec <= d4recCount(unitList)) d4go(unitList, rec);
  return all;
}

void updateTableStat(const std::string& tableCode, int period, Data4* unitList) {
  const bool all = allUnitsBalanced(unitList);
  setTabStat(tableCode, period, statBaseChecked, all ? 1 : 0);
  if (!all) {
    setTabStat(tableCode, period, statBaseTotalled, 0);
    setTabStat(tableCode, period, statReportChecked, 0);
  }
}

}  // namespace zemb
