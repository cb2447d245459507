#include "app/input/unit_status.h"

#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "data/system/messages.h"
#include "data/system/tab_stat.h"
#include "platform/os/file_commit.h"
#include "platform/os/file_ops.h"
#include "platform/ui/message_seam.h"
#include "platform/text/gb2312.h"
#include "platform/dbf/dbf.h"

#include <QString>
#include <algorithm>

namespace zemb {

std::string unitStat(Data4* unitList) {
  Field4* f = unitList ? d4field(unitList, "STAT") : nullptr;
  return f ? text::trim(f->str()) : std::string();
}

void setUnitStat(Data4* unitList, const char* stat) {
  if (Field4* f = unitList ? d4field(unitList, "STAT") : nullptr) f->assign(stat);
}

bool unitHasValues(INPUTKnl& knl) {
  Data4* data = knl.dataFile;
  if (!data || !knl.unitList || d4recCount(data) == 0) return false;
  const long rec = d4recNo(data);
  const int row = knl.row;
  bool entered = false;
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
  if (!entered) setUnitStat(knl.unitList, "0");
  else if (stat == "0") setUnitStat(knl.unitList, "1");
  return entered ? 1 : 0;
}

namespace {

// The records from the current unit's first row to its last (none when
// the data file lacks the unit). The kernel is put back.
std::pair<long, long> unitRecords(INPUTKnl& knl) {
  Data4* data = knl.dataFile;
  const long rec = d4recNo(data);
  const int row = knl.row;
  long first = 0, last = 0;
  knl.sync();
  while (knl.onCurrentUnit()) {
    const long n = d4recNo(data);
    if (first == 0 || n < first) first = n;
    last = std::max(last, n);
    if (knl.skipRow(1) != 0) break;
  }
  if (rec >= 1 && rec <= d4recCount(data)) d4go(data, rec);
  knl.row = row;
  return {first, last};
}

// After a rollback: the file's content read anew, the record kept.
void reread(Data4* data) {
  const long rec = d4recNo(data);
  d4reload(data);
  if (rec >= 1 && rec <= d4recCount(data)) d4go(data, rec);
}

}  // namespace

bool saveUnitRows(INPUTKnl& knl, const std::function<int()>& writeEdit) {
  Data4* data = knl.dataFile;
  Data4* list = knl.unitList;
  if (!data || !list || d4recCount(data) == 0) return writeEdit() >= 0;
  // An edit written into the record buffer and not yet to the file stays
  // pending while the unit's rows are looked up (a move would write it
  // before the commit begins).
  const long rec = d4recNo(data);
  std::string pending;
  if (d4changed(data, -1) == 1 && rec >= 1 && rec <= d4recCount(data)) {
    const Data4* view = data;
    pending.assign(d4record(view), static_cast<std::size_t>(d4recWidth(data)));
    d4changed(data, 0);
  }
  auto [first, last] = unitRecords(knl);
  if (!pending.empty() && d4go(data, rec) == 0) {
    std::copy(pending.begin(), pending.end(), d4record(data));
    d4changed(data, 1);
  }
  if (rec >= 1 && rec <= d4recCount(data)) {
    first = first > 0 ? std::min(first, rec) : rec;
    last = std::max(last, rec);
  }
  const long listRec = d4recNo(list);
  os::FileCommit commit(os::directoryOf(d4fileName(data)));
  if (first > 0)
    commit.keepPart(d4fileName(data), d4recOffset(data, first),
                    d4recOffset(data, last + 1) - d4recOffset(data, first));
  if (listRec >= 1 && listRec <= d4recCount(list))
    commit.keepPart(d4fileName(list), d4recOffset(list, listRec), static_cast<std::uint64_t>(d4recWidth(list)));
  bool ok = commit.begin();
  if (ok) {
    if (writeEdit() < 0) return false;  // refused: nothing written, the commit rolls back
    updateUnitStat(knl);
    ok = d4flush(data) >= 0 && d4flush(list) >= 0 && commit.commit();
  }
  if (ok) return true;
  commit.rollback();
  for (Data4* d : {data, list}) error4set(d4code(d), 0);
  reread(data);
  reread(list);
  for (Data4* d : {data, list}) error4set(d4code(d), 0);
  ui::errorBeep();
  showInfo(QStringLiteral("当前单位的数据不能保存,原有数据未改变!"));
  return false;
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
