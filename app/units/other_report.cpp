/*
 * Backs the dialog that takes units from another table's list. prepare creates two work files
 * through its own code4, reads the years from the system year file and copies the main window's
 * table list into the work table list. loadYear swaps that list for another year's. showUnits
 * loads the current table's unit list for one period into the work unit list, and copyUnits
 * appends those units to the caller's list. def reads the current row of the work table list, and
 * lastCode_ keeps its code so that a move within one table leaves the unit list alone. prepare
 * must run first, because loadYear, tableMoved and showUnits use def without checking it.
 */
#include "app/units/other_report.h"

#include "data/system/file_helpers.h"
#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/meter.h"
#include "data/system/quiet_open.h"
#include "data/system/record_copy.h"
#include "data/system/system_info.h"
#include "platform/os/name_checks.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/definition/disk_tab.h"
#include "tables/period_files/period_paths.h"

#include <QString>

namespace zemb {

namespace {

bool samePath(const std::string& a, const std::string& b) {
  // Both names are resolved to their on-disk case and then compared ignoring case, so two
  // spellings of one file count as the same file.
  return QString::fromLocal8Bit(os::resolveCase(a).c_str()).compare(QString::fromLocal8Bit(os::resolveCase(b).c_str()),
                                                                      Qt::CaseInsensitive) == 0;
}

void emptyData(Data4* data) {
  // The file is zapped only when it has records; a null or empty file is left as it is.
  if (data && d4recCount(data) > 0) d4zap(data, 1, d4recCount(data));
}

}  // namespace

OtherReportCopy::OtherReportCopy(UnitKind kind, Data4* callerList, Data4* mainTableList)
    : kind_(kind), callerList_(callerList), mainTableList_(mainTableList) {
  code4.autoOpen = 0;
  code4.safety = 0;
}

OtherReportCopy::~OtherReportCopy() {
  // def reads the work table list, which code4close closes, so def is released first.
  def.reset();
  code4close(&code4);
}

// With no definition, or with an empty code, the letter is 'A'.
char OtherReportCopy::frequency() const { return def && !def->code.empty() ? def->code[0] : 'A'; }

void OtherReportCopy::copyMainList() {
  if (!mainTableList_) return;
  // The main list's current record is saved before the copy and restored after it (when still in
  // range), so the main window keeps its position.
  const long keep = d4recNo(mainTableList_);
  appendAllRecords(mainTableList_, tables);
  if (keep >= 1 && keep <= d4recCount(mainTableList_)) d4go(mainTableList_, keep);
}

int OtherReportCopy::prepare() {
  const bool base = kind_ == UnitKind::Base;
  // Comp unit lists carry HZ as a third field, which gives four fields against the base layout's
  // three; the form picks its column captions by that count.
  static const FIELD4INFO tableFields[] = {{"TA01", 'C', 6, 0}, {"TA02", 'C', 40, 0}, {"TA03", 'C', 1, 0},
                                           {"TA04", 'C', 1, 0}, {"TA05", 'C', 1, 0}, {"TA06", 'C', 1, 0},
                                           {nullptr, 0, 0, 0}};
  static const FIELD4INFO baseFields[] = {
      {"SA01", 'C', 9, 0}, {"SA02", 'C', 40, 0}, {"STAT", 'C', 1, 0}, {nullptr, 0, 0, 0}};
  static const FIELD4INFO compFields[] = {
      {"MA01", 'C', 9, 0}, {"MA02", 'C', 40, 0}, {"HZ", 'C', 1, 0}, {"STAT", 'C', 1, 0}, {nullptr, 0, 0, 0}};
  tables = d4create(code4, makeYearPath(fileNameTable[fnTempTablist]).c_str(), tableFields);
  // A failed create clears the engine error and returns 0, so the dialog is not shown.
  if (!tables || code4.errorCode < 0) return error4set(&code4, 0), 0;
  units = d4create(code4, makeYearPath(fileNameTable[base ? fnTempSsele : fnTempMsele]).c_str(),
                   base ? baseFields : compFields);
  if (!units || code4.errorCode < 0) return error4set(&code4, 0), 0;

  Data4* yearList = d4open(code4, makeSysPath(fileNameTable[fnYear]).c_str());
  if (!yearList || code4.errorCode < 0) return d4close(yearList), error4set(&code4, 0), 0;
  // Each record's first field, trimmed, is one year; the years are kept in file order.
  for (int rc = d4top(yearList); rc == 0; rc = d4skip(yearList, 1))
    years.push_back(text::trim(d4fieldJ(yearList, 1)->str()));
  d4close(yearList);

  // The working year's table list is copied from the main list that is already open. def then
  // reads its first row, and the unit list starts empty.
  copyMainList();
  d4top(tables);
  def = std::make_unique<diskTab>(tables);
  def->readTableRow();
  lastCode_ = def->code;
  emptyData(units);
  return 1;
}

bool OtherReportCopy::loadYear(const std::string& year) {
  // The list is emptied first, so every false return below leaves the work list empty.
  emptyData(tables);
  // The year comes from a file: only four digits may become a directory.
  if (!os::isYear(year)) return false;
  const std::string root = os::joinPath(getSysPath(), year) + "/";
  // def's root follows the year, so showUnits later looks up period files under that year's
  // directory.
  def->setPath(root);
  const std::string path = os::resolveCase(root + fileNameTable[fnTablist]);
  // When that year's list is the file the main window has open, it is copied from that handle
  // instead of being opened a second time.
  if (mainTableList_ && samePath(path, d4fileName(mainTableList_))) {
    copyMainList();
  } else {
    Code4 quiet;
    Data4* other = openQuietly(quiet, path);
    if (!other) return false;
    appendAllRecords(other, tables);
  }
  // As in prepare, def reads the first row and lastCode_ follows it, so the next tableMoved
  // compares against the new list.
  d4top(tables);
  def->readTableRow();
  lastCode_ = def->code;
  return true;
}

bool OtherReportCopy::tableMoved() {
  def->readTableRow();
  if (def->code == lastCode_) return false;
  lastCode_ = def->code;
  clearUnits();
  return true;
}

void OtherReportCopy::clearUnits() { emptyData(units); }

int OtherReportCopy::showUnits(int periodIndex) {
  def->readTableRow();
  lastCode_ = def->code;
  emptyData(units);
  const bool base = kind_ == UnitKind::Base;
  // The combo index starts at 0 and period numbers start at 1: index 0 asks for period 1.
  const std::optional<std::string> path =
      periodFileOf(def->root, def->code, periodIndex + 1, fileNameTable[base ? fnSsele : fnMsele]);
  if (!path || !fileExist(*path)) {
    ui::errorBeep();
    showInfo(QStringLiteral("此表的填报单位库不存在!"));
    return 0;
  }
  // Loading the caller's own list would copy that list onto itself. It is refused with only a
  // beep, and the unit list stays empty from above.
  if (callerList_ && samePath(*path, d4fileName(callerList_))) {
    ui::errorBeep();
    return 0;
  }
  Code4 quiet;
  Data4* source = openQuietly(quiet, *path);
  if (!source) return 0;
  appendAllRecords(source, units);
  d4top(units);
  return 1;
}

int OtherReportCopy::copyUnits(bool all) {
  if (!units || !callerList_ || d4recCount(units) == 0) return 0;
  long candidates = 0;
  // In marked mode only records with the deleted flag set count; with all, every record counts.
  // The total is the meter's maximum.
  for (int rc = d4top(units); rc == 0; rc = d4skip(units, 1)) candidates += all || d4deleted(units);
  meter m(0, 0, 0, 0, QStringLiteral("正在传送单位..."), static_cast<double>(candidates));
  const long keep = d4recNo(units);
  int added = 0;
  for (int rc = d4top(units); rc == 0; rc = d4skip(units, 1)) {
    // Example: five units with two marked and all false give candidates 2. If one of the two is
    // already listed, added ends at 1.
    if (!all && !d4deleted(units)) continue;
    const std::string code = text::trim(d4fieldJ(units, 1)->str());
    if (code.empty()) continue;
    // A code already found through the caller's selected tag is skipped; the count check keeps
    // seek away from an empty file.
    if (d4recCount(callerList_) > 0 && d4seek(callerList_, code.c_str()) == 0) continue;
    d4appendStart(callerList_, 0);
    d4blank(callerList_);
    d4fieldJ(callerList_, 1)->assign(code);
    d4fieldJ(callerList_, 2)->assign(text::trimRight(d4fieldJ(units, 2)->str()));
    // No data of the unit is in this table yet.
    d4field(callerList_, "STAT")->assign("0");
    d4append(callerList_);
    m.setPos(++added);
  }
  // The unit list's current record is put back when it is still in range.
  if (keep >= 1 && keep <= d4recCount(units)) d4go(units, keep);
  return added;
}

}  // namespace zemb
