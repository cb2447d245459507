#include "app/input/kernel_commit.h"

#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "data/system/messages.h"
#include "platform/dbf/dbf.h"
#include "platform/os/file_commit.h"
#include "platform/os/file_ops.h"
#include "platform/ui/message_seam.h"

#include <QString>
#include <algorithm>
#include <string>

namespace zemb {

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

// The current unit's records and the current record, spanned. An edit
// written into the record buffer and not yet to the file stays pending
// while the unit's rows are looked up (a move would write it before the
// commit begins).
std::pair<long, long> currentUnitSpan(INPUTKnl& knl) {
  Data4* data = knl.dataFile;
  const long rec = d4recNo(data);
  const bool current = rec >= 1 && rec <= d4recCount(data);
  std::string pending;
  if (current && d4changed(data, -1) == 1) {
    const Data4* view = data;
    pending.assign(d4record(view), static_cast<std::size_t>(d4recWidth(data)));
    d4changed(data, 0);
  }
  auto [first, last] = unitRecords(knl);
  if (!pending.empty() && d4go(data, rec) == 0) {
    std::copy(pending.begin(), pending.end(), d4record(data));
    d4changed(data, 1);
  }
  if (current) {
    first = first > 0 ? std::min(first, rec) : rec;
    last = std::max(last, rec);
  }
  return {first, last};
}

// After a rollback: the file's content read anew, the record kept.
void reread(Data4* data) {
  const long rec = d4recNo(data);
  d4reload(data);
  if (rec >= 1 && rec <= d4recCount(data)) d4go(data, rec);
}

long ioFailures(Data4* data) { return d4code(data) ? d4code(data)->ioFailures : 0; }

}  // namespace

bool commitKernelChange(INPUTKnl& knl, KernelScope scope, const std::function<int()>& change,
                        const QString& failure) {
  Data4* data = knl.dataFile;
  Data4* list = knl.unitList;
  if (!data || !list) return change() >= 0;
  os::FileCommit commit(os::directoryOf(d4fileName(data)));
  if (scope == KernelScope::WholeFiles) {
    commit.keep(d4fileName(data));
  } else if (d4recCount(data) > 0) {
    const auto [first, last] = currentUnitSpan(knl);
    if (first > 0) commit.keepPart(d4fileName(data), d4recOffset(data, first), d4recOffset(data, last + 1) - d4recOffset(data, first));
  }
  const long listRec = d4recNo(list);
  if (scope != KernelScope::CurrentUnit) commit.keep(d4fileName(list));
  else if (listRec >= 1 && listRec <= d4recCount(list))
    commit.keepPart(d4fileName(list), d4recOffset(list, listRec), static_cast<std::uint64_t>(d4recWidth(list)));

  const long failedBefore = ioFailures(data) + (d4code(list) != d4code(data) ? ioFailures(list) : 0);
  bool ok = commit.begin();
  if (ok) {
    if (change() < 0) return false;  // given up: the commit rolls back what was begun
    ok = d4flush(data) >= 0 && d4flush(list) >= 0;
    const long failedAfter = ioFailures(data) + (d4code(list) != d4code(data) ? ioFailures(list) : 0);
    ok = ok && failedAfter == failedBefore && commit.commit();
  }
  if (ok) return true;
  commit.rollback();
  for (Data4* d : {data, list}) error4set(d4code(d), 0);
  reread(data);
  reread(list);
  for (Data4* d : {data, list}) error4set(d4code(d), 0);
  ui::errorBeep();
  showInfo(failure);
  return false;
}

}  // namespace zemb
