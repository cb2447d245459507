/*
 * Builds the view copies that browse windows edit and writes the changes back. makeViewCopies
 * recreates VTTAL, and VTTAL1 when an item source is named, as the source's fields behind a
 * leading MA01 holding the view unit, and recreates VMSELE holding that one unit. storeViewCopies
 * pairs source and copy fields by name and the view unit's rows with source records by position.
 * It stages complete new sources and commits them only when some value differs.
 */
#include "app/browse/view_copies.h"

#include "app/totals/total_files.h"
#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/system_info.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/period_files/staged_files.h"
#include "platform/text/path_text.h"

#include <QString>
#include <cstring>
#include <utility>
#include <vector>

namespace zemb {

namespace {

// At end of file there is no row, so the result is false there.
bool onViewUnit(Data4* copy) {
  return !d4eof(copy) && text::trim(d4fieldJ(copy, 1)->str()) == viewUnit;
}

// Moves the copy onto its next row of the view unit (from the current one on).
void nextViewRow(Data4* copy) {
  while (!d4eof(copy) && !onViewUnit(copy)) d4skip(copy, 1);
}

// Pairs of (source field, copy field) of the same name, source fields from
// `first` on.
std::vector<std::pair<int, int>> sameNames(Data4* source, Data4* copy, int first) {
  std::vector<std::pair<int, int>> pairs;
  // Only copy fields numbered above 1 are paired. This drops names the copy lacks and the copy's
  // unit field MA01.
  for (int j = first; j <= d4numFields(source); ++j) {
    const int c = d4fieldNumber(copy, d4fieldJ(source, j)->name());
    if (c > 1) pairs.emplace_back(j, c);
  }
  return pairs;
}

// Stages the new content of source: every record as it is, the records
// paired with a view row taking that row's values. onlyFirst pairs the first
// record alone. *changed tells whether any value differs.
bool stageStore(StagedFiles& staged, Data4* source, Data4* copy, int firstField, bool onlyFirst, bool* changed) {
  // The staged file is built from the source's field list; raw record copying is used only when
  // both record widths match.
  Data4* fresh = staged.stage(d4fileName(source), Field4info(*source));
  if (!fresh || d4recWidth(fresh) != d4recWidth(source)) return false;
  const auto pairs = sameNames(source, copy, firstField);
  d4top(copy);
  nextViewRow(copy);
  bool first = true;
  for (int rc = d4top(source); rc == 0; rc = d4skip(source, 1)) {
    if (!copyRecord(source, fresh)) return false;
    // The staged record is flagged deleted whenever its source record is.
    if (d4deleted(source)) d4record(fresh)[0] = '*';
    // Example: a source with 3 records and a copy with 2 view rows gives records 1 and 2 the
    // copied values, while record 3 is written as it was. With onlyFirst, only record 1 can take
    // values.
    if (onViewUnit(copy) && (first || !onlyFirst)) {
      for (const auto& [s, c] : pairs) {
        Field4* to = d4fieldJ(fresh, s);
        if (to->assignField(*d4fieldJ(copy, c)) < 0) return false;
        // The text is compared after assignment, so a value that comes back unchanged does not
        // mark a change.
        if (to->str() != d4fieldJ(source, s)->str()) *changed = true;
      }
      d4skip(copy, 1);
      nextViewRow(copy);
    }
    if (d4append(fresh) < 0) return false;
    first = false;
  }
  return true;
}

}  // namespace

bool copyWithUnit(Data4* source, Data4* target) {
  // The target needs at least one more field than the source, to hold the unit code in front.
  if (!source || !target || d4numFields(target) < d4numFields(source) + 1) return false;
  for (int rc = d4top(source); rc == 0; rc = d4skip(source, 1)) {
    if (d4appendStart(target, 0) < 0 || d4blank(target) < 0) return false;
    d4fieldJ(target, 1)->assign(viewUnit);
    for (int k = 1; k <= d4numFields(source); ++k)
      if (d4fieldJ(target, k + 1)->assignField(*d4fieldJ(source, k)) < 0) return false;
    if (d4append(target) < 0) return false;
  }
  return true;
}

std::string installationUnitName() {
  Code4 settings;
  settings.errOpen = 0;
  settings.autoOpen = 0;
  const std::string path = makeSysPath(fileNameTable[fnReg]);
  if (!os::fileExists(path)) return {};
  Data4* reg = d4open(settings, path.c_str());
  std::string name;
  // The name stays empty when the open fails, the file has no record, or it has fewer than two
  // fields.
  if (reg && settings.errorCode >= 0 && d4top(reg) == 0 && d4numFields(reg) >= 2)
    name = text::trim(d4fieldJ(reg, 2)->str());
  d4close(reg);
  return name;
}

bool makeViewCopies(const ViewFiles& files, const std::string& unitName, long* rows) {
  Code4 settings;
  settings.autoOpen = 0;
  settings.safety = 0;
  auto copyInto = [&settings](const std::string& from, const std::string& to, long* count) {
    Data4* source = d4open(settings, from.c_str());
    if (!source || settings.errorCode < 0) {
      d4close(source);
      return false;
    }
    Field4info fields;
    fields.add("MA01", 'C', 9);
    for (int k = 1; k <= d4numFields(source); ++k) fields.add(*d4fieldJ(source, k));
    Data4* target = d4create(settings, to.c_str(), fields);
    const bool ok = target && settings.errorCode >= 0 && copyWithUnit(source, target);
    // The count is reported even when the copying failed.
    if (count) *count = d4recCount(source);
    d4close(source);
    // Both files are closed whatever happened; a failed close of the target also yields false.
    return d4close(target) >= 0 && ok;
  };
  bool ok = copyInto(files.source, files.copy(), rows);
  // The item copy is made only after the main copy succeeded.
  if (ok && !files.itemSource.empty()) ok = copyInto(files.itemSource, files.itemCopy(), nullptr);
  if (ok) {
    Field4info fields;
    fields.add("MA01", 'C', 9);
    fields.add("MA02", 'C', 40);
    fields.add("HZ", 'C', 1);
    fields.add("STAT", 'C', 1);
    Data4* list = d4create(settings, files.unitList().c_str(), fields);
    ok = list && settings.errorCode >= 0 && d4appendStart(list, 0) >= 0 && d4blank(list) >= 0;
    if (ok) {
      d4fieldJ(list, 1)->assign(viewUnit);
      // Cut to 40, the width of MA02.
      d4fieldJ(list, 2)->assign(text::cut(unitName, 40));
      ok = d4append(list) >= 0;
    }
    ok = d4close(list) >= 0 && ok;
  }
  error4set(&settings, 0);
  code4close(&settings);
  return ok;
}

StoreResult storeViewCopies(const ViewFiles& files) {
  Code4 settings;
  settings.autoOpen = 0;
  settings.safety = 0;
  OpenFiles open(settings);
  Data4* copy = open.open(files.copy());
  Data4* source = open.open(files.source);
  // The item files take part only when both the item source and its copy exist; otherwise the
  // items are neither compared nor stored.
  const bool items = !files.itemSource.empty() && os::fileExists(files.itemSource) && os::fileExists(files.itemCopy());
  Data4* itemCopy = items ? open.open(files.itemCopy()) : nullptr;
  Data4* itemSource = items ? open.open(files.itemSource) : nullptr;
  bool changed = false;
  bool ok = open.ok();
  StagedFiles staged(settings);
  // Field 1 of the source is never written back; pairing starts at its field 2.
  ok = ok && stageStore(staged, source, copy, 2, false, &changed);
  ok = ok && (!items || stageStore(staged, itemSource, itemCopy, 1, true, &changed));
  open.closeAll();
  // With nothing changed, the function returns before commit, so the sources are not replaced.
  if (ok && !changed) return StoreResult::Unchanged;
  if (ok && staged.commit()) return StoreResult::Stored;
  // After a failed stage or commit, the staged files are discarded and the operator is told that
  // the original data stayed unchanged.
  staged.discard();
  error4set(&settings, 0);
  ui::errorBeep();
  showInfo(QStringLiteral("修改的数据不能存入%1,原有数据未改变!")
               .arg(text::pathText(os::resolveCase(files.source))));
  return StoreResult::Failed;
}

}  // namespace zemb
