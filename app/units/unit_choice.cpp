/*
 * Keeps a table's unit list for one period (SSELE for base units, MSELE for comp units) in step
 * with its data rows and with the table's status flags. prepare reads the table's shape, readies
 * the period files and opens the unit register and the list, indexing the list on its code under
 * the DATA tag. The later calls use the handles that prepare opens. Transfers, deletions and the
 * integrity check change the list, the data file and the optional item file together, through
 * changeTogether or StagedFiles, so a failure rolls back all of them and reloads the list.
 * copyToSamePeriodTables spreads the list to other tables with the same frequency letter.
 */
#include "app/units/unit_choice.h"

#include "data/system/file_helpers.h"
#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/meter.h"
#include "data/system/quiet_open.h"
#include "data/system/system_info.h"
#include "data/system/tab_stat.h"
#include "data/system/text_helpers.h"
#include "platform/os/file_commit.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/definition/disk_tab.h"
#include "tables/period_files/staged_files.h"
#include "tables/period_files/unit_rows.h"
#include "platform/text/path_text.h"

#include <QFileInfo>
#include <functional>
#include <memory>
#include <optional>

namespace zemb {

namespace {

const TAG4INFO* dataTag(const char* key) {
  static const TAG4INFO base[] = {{"DATA", "SA01", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  static const TAG4INFO comp[] = {{"DATA", "MA01", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  // Only the key's first letter decides: 'S' picks the base code field SA01, and any other letter
  // picks the comp code field MA01.
  return key[0] == 'S' ? base : comp;
}

std::string trimmed(Data4* data, int j) { return text::trim(d4fieldJ(data, j)->str()); }

// A field read as a number; blank reads 0.
long numberOf(Data4* data, const char* name) {
  Field4* f = d4field(data, name);
  // A missing field reads 0 as well.
  return f ? textToLong(f->str()) : 0;
}

bool emptyFile(Code4& settings, const std::string& path) {
  // False when the file cannot be opened or when its close reports an error.
  Data4* data = openOrNone(settings, path);
  if (!data) return false;
  if (d4recCount(data) > 0) d4zap(data, 1, d4recCount(data));
  return d4close(data) >= 0;
}

// The meter of a long step, only when it is worth showing.
std::unique_ptr<meter> meterFor(const char* caption, long maximum) {
  // A meter is always made; each caller decides whether one is worth showing.
  return std::make_unique<meter>(0, 0, 0, 0, QString::fromUtf8(caption), static_cast<double>(maximum));
}

}  // namespace

bool askDataLoss(const std::string& path, long values, long records) {
  ui::errorBeep();
  // Only the first answer, 是, returns true; the file is named without its directory.
  return askConfirm(QStringLiteral("报表定义已改变,%1中%2条记录的%3个数据将丢失,继续吗?")
                        .arg(QFileInfo(text::pathText(path)).fileName())
                        .arg(records)
                        .arg(values),
                    QStringLiteral("是"), QStringLiteral("否")) == 1;
}

UnitChoice::UnitChoice(UnitKind kind, int period) : kind_(kind), period_(period) {
  code4.autoOpen = 0;
  code4.safety = 0;
}

UnitChoice::~UnitChoice() { code4close(&code4); }

int UnitChoice::rowsPerUnit() const {
  return kind_ == UnitKind::Base ? shape_.baseRowsPerUnit() : shape_.compRowsPerUnit();
}

// Base lists record their choice in statBaseChosen, comp lists in statBaseTotalIn.
int UnitChoice::chosenFlag() const { return kind_ == UnitKind::Base ? statBaseChosen : statBaseTotalIn; }

int UnitChoice::prepare(diskTab& def) {
  // The shape is copied out so that def can be released on every return below.
  shape_ = tableShapeOf(def);
  const std::optional<PeriodPaths> paths = periodPathsOf(dataDir(), shape_.code, period_);
  if (!paths) {
    ui::errorBeep();
    showInfo(QStringLiteral("表号不合法:%1").arg(text::decode(shape_.code)));
    def.releaseAll();
    return 0;
  }
  paths_ = *paths;
  // Missing columns are reported before a zero row count; either one refuses the table.
  const char* refusal = shape_.columns.empty() ? "报表的宾栏没有定义!"
                        : shape_.rowCount == 0 ? "报表的甲栏没有定义!"
                                               : nullptr;
  if (refusal) {
    ui::errorBeep();
    showInfo(QString::fromUtf8(refusal));
    def.releaseAll();
    return 0;
  }
  // askDataLoss lets the operator refuse when the new definition would drop stored values;
  // Declined is handled the same as Failed.
  const FileResult made = kind_ == UnitKind::Base
                              ? prepareBaseFiles(code4, paths_, shape_, askDataLoss)
                              : prepareCompFiles(code4, paths_, shape_, getUnitLevel(), askDataLoss);
  def.releaseAll();
  if (made == FileResult::Failed || made == FileResult::Declined) {
    error4set(&code4, 0);
    return 0;
  }

  const bool base = kind_ == UnitKind::Base;
  registerFile = openOrNone(code4, makeYearPath(fileNameTable[base ? fnSlist : fnMlist]));
  if (!registerFile) return 0;
  // An empty register leaves nothing to choose from, so the list is not opened.
  if (d4recCount(registerFile) == 0) {
    ui::errorBeep();
    showInfo(QString::fromUtf8(base ? "基层填报单位总库为空,不能继续操作!" : "综合填报单位总库为空,不能继续操作!"));
    return 0;
  }
  listFile = openOrNone(code4, base ? paths_.ssele : paths_.msele);
  if (!listFile) return 0;
  // The list is indexed on its code field so that listed can seek by code.
  listIndex_ = i4create(listFile, nullptr, dataTag(key()));
  d4tagSelect(listFile, Tag4(*listFile, "DATA"));
  d4top(listFile);
  d4top(registerFile);
  return 1;
}

bool UnitChoice::listed(const std::string& code) {
  // Seek is tried only on a list with records; 0 means the code was found.
  return d4recCount(listFile) > 0 && d4seek(listFile, code.c_str()) == 0;
}

bool UnitChoice::openDataFiles(Data4*& data, Data4*& items) {
  data = openOrNone(code4, dataPath());
  items = nullptr;
  if (!data) return false;
  if (shape_.hasItems()) {
    items = openOrNone(code4, itemPath());
    // If the item file fails to open, the data file is closed too, so the caller gets either both
    // handles or none.
    if (!items) {
      d4close(data);
      data = nullptr;
      return false;
    }
  }
  return true;
}

void UnitChoice::closeDataFiles(Data4* data, Data4* items) {
  d4close(items);
  d4close(data);
}

bool UnitChoice::appendListRecord(const std::string& code, const std::string& name, const char* hz) {
  if (d4appendStart(listFile, 0) < 0 || d4blank(listFile) < 0) return false;
  d4fieldJ(listFile, 1)->assign(code);
  d4fieldJ(listFile, 2)->assign(name);
  // Only comp lists have HZ; base callers pass null.
  if (hz) d4field(listFile, "HZ")->assign(hz);
  d4field(listFile, "STAT")->assign("0");
  return d4append(listFile) >= 0;
}

void UnitChoice::addPseudoUnit(Data4* data, Data4* items) {
  // Only tables with a base part get the pseudo-unit that holds the base totals.
  if (!shape_.hasBasePart()) return;
  if (!listed(baseTotalUnit)) {
    const long keep = d4recNo(listFile);
    appendListRecord(baseTotalUnit, *text::encode(QStringLiteral("基层汇总数据")), "1");
    // The list's current record is put back after the append when it is still in range.
    if (keep >= 1 && keep <= d4recCount(listFile)) d4go(listFile, keep);
  }
  // Each part is added only when missing, so repeated calls leave a single list record and a
  // single set of rows.
  if (data && !hasUnitRows(data, baseTotalUnit)) appendUnitRows(data, baseTotalUnit, rowsPerUnit(), true);
  if (items && !hasUnitRows(items, baseTotalUnit)) appendUnitRows(items, baseTotalUnit, 1, false);
}

bool UnitChoice::addFromRegister(Data4* data, Data4* items) {
  // Works on the register's current record; a blank or already listed code adds nothing and
  // returns false.
  const std::string code = trimmed(registerFile, 1);
  if (code.empty() || listed(code)) return false;
  const std::string name = text::trimRight(d4fieldJ(registerFile, 2)->str());
  if (!appendListRecord(code, name, kind_ == UnitKind::Comp ? "1" : nullptr)) return false;
  // A comp list gets the pseudo-unit as soon as a real unit joins it.
  if (kind_ == UnitKind::Comp) addPseudoUnit(data, items);
  appendUnitRows(data, code, rowsPerUnit(), true);
  if (items) appendUnitRows(items, code, 1, false);
  return true;
}

int UnitChoice::transfer(bool all) {
  if (!registerFile || d4recCount(registerFile) == 0) return 0;
  // shown, from d4orderCount, must be positive; in all mode it is the meter's maximum.
  const long shown = d4orderCount(registerFile);
  if (shown <= 0) return 0;
  const long keep = d4recNo(registerFile);
  long marked = 0;
  if (!all)
    for (int rc = d4top(registerFile); rc == 0; rc = d4skip(registerFile, 1)) marked += d4deleted(registerFile) != 0;

  int added = 0;
  const bool ok = changeTogether([&](Data4* data, Data4* items) {
    std::unique_ptr<meter> m;
    if (all || marked > 50) m = meterFor("正在传送单位...", all ? shown : marked);
    if (all || marked > 0)
      for (int rc = d4top(registerFile); rc == 0 && code4.errorCode >= 0; rc = d4skip(registerFile, 1)) {
        if (!all && !d4deleted(registerFile)) continue;
        if (addFromRegister(data, items)) {
          ++added;
          if (m) m->setPos(added);
        }
      }
    if (keep >= 1 && keep <= d4recCount(registerFile)) d4go(registerFile, keep);
    // When marked mode added nothing, the register's current record is tried instead. Example:
    // with no record marked and a new code as the current record, the loop is skipped and that
    // unit is added, so added is 1.
    if (!all && added == 0 && d4recNo(registerFile) >= 1 && addFromRegister(data, items)) ++added;
    // A base list with nothing added leaves the later flags as they are; a comp list clears them
    // even then.
    return (added == 0 && kind_ == UnitKind::Base) || clearLaterFlags();
  });
  if (keep >= 1 && keep <= d4recCount(registerFile)) d4go(registerFile, keep);
  if (!ok) return 0;
  // On success the list moves to its last record, where new units were appended.
  d4bottom(listFile);
  return added;
}

bool UnitChoice::changeTogether(const std::function<bool(Data4* data, Data4* items)>& change) {
  os::FileCommit commit(paths_.dir);
  // The commit guards four files: the list, the data file, the item file when there is one, and
  // the status file.
  commit.keep(os::resolveCase(d4fileName(listFile)));
  commit.keep(os::resolveCase(dataPath()));
  if (shape_.hasItems()) commit.keep(os::resolveCase(itemPath()));
  commit.keep(os::resolveCase(makeYearPath(fileNameTable[fnTabStat])));
  // The list is flushed before begin so that its buffered changes are on disk when the commit
  // starts.
  bool ok = d4flush(listFile) >= 0 && commit.begin();
  if (ok) {
    Data4* data = nullptr;
    Data4* items = nullptr;
    ok = openDataFiles(data, items) && change(data, items);
    // ok is combined last, so the list is flushed and both files are closed even when the change
    // failed; only then is the commit tried.
    ok = d4flush(listFile) >= 0 && d4close(items) >= 0 && d4close(data) >= 0 && ok;
    ok = ok && code4.errorCode >= 0 && commit.commit();
  }
  if (ok) return true;
  // Every file as before; the list is read anew over its old content.
  commit.rollback();
  error4set(&code4, 0);
  // After the rollback the list file holds its old content again, so its handle reloads it; the
  // engine errors are cleared around that.
  d4reload(listFile);
  error4set(&code4, 0);
  ui::errorBeep();
  showInfo(QStringLiteral("单位名单不能写入,原有数据未改变!"));
  return false;
}

int UnitChoice::transferMarked() { return transfer(false); }
int UnitChoice::transferAll() { return transfer(true); }

int UnitChoice::deleteUnit() {
  if (!listFile || d4recCount(listFile) == 0) return 0;
  const long current = d4recNo(listFile);
  if (current < 1 || current > d4recCount(listFile)) return 0;

  // The units that go: the marked ones, or the current one when none is.
  std::vector<long> recs;
  // A marked record is one with the deleted flag set; the marks choose what goes, and records are
  // removed only inside the commit.
  for (int rc = d4top(listFile); rc == 0; rc = d4skip(listFile, 1))
    if (d4deleted(listFile)) recs.push_back(d4recNo(listFile));
  if (recs.empty()) recs.push_back(current);

  // The question names what goes when any of it carries data.
  const char* flag = kind_ == UnitKind::Base ? "STAT" : "HZ";
  QStringList withData;
  std::vector<std::string> codes;
  for (long rec : recs) {
    d4go(listFile, rec);
    codes.push_back(trimmed(listFile, 1));
    // For base lists STAT, for comp lists HZ: a nonzero value puts the unit into the question.
    if (numberOf(listFile, flag) != 0)
      withData << text::decode(codes.back()) + QStringLiteral(" ") + text::decode(trimmed(listFile, 2));
  }
  if (!withData.isEmpty()) {
    // Example: when 13 units carry data, the first 10 are named and the last line reads 等13个单位,
    // the full count.
    if (withData.size() > 10) {
      const int more = static_cast<int>(withData.size()) - 10;
      withData = withData.mid(0, 10);
      withData << QStringLiteral("等%1个单位").arg(more + 10);
    }
    ui::errorBeep();
    if (askConfirm(withData.join(QStringLiteral("\n")) + QStringLiteral("\n删除该单位,将清除对应的数据,继续吗?"),
                   QStringLiteral("是"), QStringLiteral("否")) != 1) {
      // When the operator refuses, the list goes back to the record that was current.
      d4go(listFile, current);
      return 0;
    }
  }

  const bool ok = changeTogether([&](Data4* data, Data4* items) {
    for (const std::string& code : codes)
      if (deleteUnitRows(data, code) < 0 || (items && deleteUnitRows(items, code) < 0)) return false;
    for (long rec : recs)
      if (d4go(listFile, rec) == 0 && d4delete(listFile) < 0) return false;
    // Packing removes every record with the deleted flag set, the marked ones included.
    return d4pack(listFile) >= 0 && clearLaterFlags();
  });
  if (!ok) {
    // The list was reloaded after the rollback, so the old current record is sought again only
    // when it still exists.
    if (current <= d4recCount(listFile)) d4go(listFile, current);
    return 0;
  }
  d4top(listFile);
  return static_cast<int>(codes.size());
}

int UnitChoice::deleteAllUnits() {
  if (!listFile || d4recCount(listFile) == 0) return 0;
  ui::errorBeep();
  if (askConfirm(QStringLiteral("删除全部单位,将清除所有数据,继续吗?"), QStringLiteral("是"), QStringLiteral("否")) != 1)
    return 0;
  const bool ok = changeTogether([&](Data4* data, Data4* items) {
    // A null or already empty file counts as emptied.
    const auto empty = [](Data4* f) { return !f || d4recCount(f) == 0 || d4zap(f, 1, d4recCount(f)) >= 0; };
    // The chosen flag goes to 0 along with the later flags, since no unit is chosen any more.
    return empty(data) && empty(items) && empty(listFile) && clearLaterFlags() &&
           writeTabStat(paths_.table, period_, chosenFlag(), 0);
  });
  return ok ? 1 : 0;
}

void UnitChoice::checkIntegrity(bool ask) {
  if (!listFile) return;
  const long keep = d4recNo(listFile);
  // An empty list leaves no rows to keep, so the data file is emptied and the chosen flag set to
  // 0, outside any commit.
  if (d4recCount(listFile) == 0) {
    emptyFile(code4, dataPath());
    setTabStat(paths_.table, period_, chosenFlag(), 0);
    return;
  }
  // The flags that hold now: written with the check's changes, or alone
  // when the operator declines the check.
  const int balanced = kind_ == UnitKind::Comp ? balancedFlag() : 0;
  const auto writeFlags = [&] {
    return (kind_ != UnitKind::Comp || writeTabStat(paths_.table, period_, statCompChecked, balanced)) &&
           writeTabStat(paths_.table, period_, chosenFlag(), 1);
  };
  if (ask && askConfirm(QStringLiteral("是否做数据完整性检查和处理?"), QStringLiteral("是"), QStringLiteral("否")) != 1) {
    writeFlags();
    return;
  }
  // The pseudo-unit joins the list inside the commit below; its rows are
  // made with the others'.
  const bool pseudo = kind_ == UnitKind::Comp && shape_.hasBasePart() && !listed(baseTotalUnit);
  // codes holds every unit the rows must match, including the pseudo-unit when it is about to
  // join.
  std::vector<std::string> codes = unitCodesOf(listFile);
  if (pseudo) codes.push_back(baseTotalUnit);
  long maximum = 0;
  for (const std::string* path : {&dataPath(), shape_.hasItems() ? &itemPath() : nullptr}) {
    if (!path) continue;
    Code4 counting;
    // The meter's maximum is each file's record count plus one step per code. Example: 120 data
    // records and 10 codes give 130, plus the item file's share when that file exists.
    if (Data4* d = openQuietly(counting, *path)) maximum += d4recCount(d) + static_cast<long>(codes.size());
  }
  std::unique_ptr<meter> m = meterFor("正在做数据完整性检查和处理...", maximum);
  long visited = 0;
  auto step = [&] { m->setPos(++visited); };
  // The rewritten data files, the list and the flags change together.
  StagedFiles staged(code4);
  // Data files get rowsPerUnit rows per unit and item files one; askDataLoss can stop the sync
  // when values would be lost.
  const RowSyncResult data = syncUnitRows(code4, dataPath(), codes, rowsPerUnit(), true, askDataLoss, step, &staged);
  const RowSyncResult items = shape_.hasItems()
                                  ? syncUnitRows(code4, itemPath(), codes, 1, false, askDataLoss, step, &staged)
                                  : RowSyncResult{};
  m.reset();
  const bool changed = data.changed || items.changed;
  bool ok = !data.failed && !items.failed;
  if (ok) {
    staged.keep(d4fileName(listFile));
    staged.keep(makeYearPath(fileNameTable[fnTabStat]));
    ok = staged.commit([&] {
      if (pseudo && !appendListRecord(baseTotalUnit, *text::encode(QStringLiteral("基层汇总数据")), "1")) return false;
      // Later flags are cleared only when the sync changed rows; a check that finds every row in
      // place keeps them.
      return d4flush(listFile) >= 0 && writeFlags() && (!changed || clearLaterFlags());
    });
  }
  // Engine errors are cleared on both outcomes, so a later call does not see this one's error.
  error4set(&code4, 0);
  if (!ok) {
    staged.discard();
    d4reload(listFile);
    error4set(&code4, 0);
    ui::errorBeep();
    showInfo(QStringLiteral("数据完整性处理不能写入,原有数据未改变!"));
  }
  // The list's current record is put back when it is still in range.
  if (keep >= 1 && keep <= d4recCount(listFile)) d4go(listFile, keep);
}

void UnitChoice::afterOtherTable() {
  // Runs the integrity check without asking, then clears the later flags in every case.
  checkIntegrity(false);
  d4top(listFile);
  resetStatus();
}

void UnitChoice::setAggregation(int tag) {
  // Only comp lists have HZ, and only a current record that is in range is changed.
  if (kind_ != UnitKind::Comp || !listFile || d4recNo(listFile) < 1 || d4recNo(listFile) > d4recCount(listFile))
    return;
  d4field(listFile, "HZ")->assign(tag ? "1" : "0");
  // The edit is flushed at once rather than left for the next commit.
  d4flush(listFile);
}

void UnitChoice::updateBalancedFlag() { setTabStat(paths_.table, period_, statCompChecked, balancedFlag()); }

int UnitChoice::balancedFlag() {
  bool basePresent = false;
  {
    Code4 quiet;
    // basePresent is true only when this period's base list opens and holds records.
    if (Data4* ssele = openQuietly(quiet, paths_.ssele)) basePresent = d4recCount(ssele) > 0;
  }
  const long keep = d4recNo(listFile);
  int balanced = 1;
  for (int rc = d4top(listFile); rc == 0; rc = d4skip(listFile, 1)) {
    if (numberOf(listFile, "HZ") != 1) continue;
    const long stat = numberOf(listFile, "STAT");
    if (stat == 2) continue;
    // The pseudo-unit with status 0 does not break the balance while no base units exist to sum
    // into it. Example: units (HZ 1, STAT 2) and (HZ 0, STAT 0), plus the pseudo-unit (HZ 1, STAT
    // 0) with an empty base list, give 1.
    if (trimmed(listFile, 1) == baseTotalUnit && stat == 0 && !basePresent) continue;
    balanced = 0;
    break;
  }
  if (keep >= 1 && keep <= d4recCount(listFile)) d4go(listFile, keep);
  return balanced;
}

void UnitChoice::resetStatus() { clearLaterFlags(); }

bool UnitChoice::clearLaterFlags() {
  const int first = kind_ == UnitKind::Base ? statBaseChecked : statCompChecked;
  // Every flag column from the first one after unit choice through statReportChecked is reset; the
  // first failed write stops the loop.
  for (int column = first; column <= statReportChecked; ++column)
    if (!writeTabStat(paths_.table, period_, column, 0)) return false;
  return true;
}

int UnitChoice::copyToSamePeriodTables(Data4* tableList) {
  if (!tableList || !listFile || d4recCount(listFile) == 0) return 0;
  const long keep = d4recNo(tableList);
  const bool base = kind_ == UnitKind::Base;
  int changedTables = 0;
  diskTab other(tableList);
  const std::string statPath = makeYearPath(fileNameTable[fnTabStat]);
  for (int rc = d4top(tableList); rc == 0; rc = d4skip(tableList, 1)) {
    other.readTableRow();
    // Only other tables whose code starts with the same frequency letter receive the list.
    if (other.code == shape_.code || other.code.empty() || other.code[0] != shape_.code[0]) continue;
    const TableShape t = tableShapeOf(other);
    other.releaseAll();
    // A table without a base part has no base list; one whose unit choice
    // never ran for this period has no files to add to.
    if (base && !t.hasBasePart()) continue;
    const std::optional<PeriodPaths> p = periodPathsOf(dataDir(), t.code, period_);
    if (!p) continue;
    const std::string& listPath = base ? p->ssele : p->msele;
    const std::string& dataPathT = base ? p->sdata : p->mdata;
    const std::string& itemPathT = base ? p->sdata1 : p->mdata1;
    // A table whose period files are missing never had its units chosen for this period, so it is
    // skipped.
    if (!fileExist(listPath) || !fileExist(dataPathT) || (t.hasItems() && !fileExist(itemPathT))) continue;

    // That table's list, rows and flags change together or not at all.
    os::FileCommit commit(p->dir);
    // An empty name stands for an absent item file and is not kept.
    for (const std::string& f : {listPath, dataPathT, t.hasItems() ? itemPathT : std::string(), statPath})
      if (!f.empty()) commit.keep(os::resolveCase(f));
    const auto failed = [] {
      ui::errorBeep();
      showInfo(QStringLiteral("单位名单不能写入,原有数据未改变!"));
    };
    if (!commit.begin()) {
      failed();
      // A commit that cannot begin stops the whole run; tables already committed stay changed.
      break;
    }
    Code4 settings;
    settings.autoOpen = 0;
    Data4* tList = d4open(settings, listPath.c_str());
    Data4* tData = tList ? d4open(settings, dataPathT.c_str()) : nullptr;
    Data4* tItems = tData && t.hasItems() ? d4open(settings, itemPathT.c_str()) : nullptr;
    if (!tList || !tData || (t.hasItems() && !tItems) || settings.errorCode < 0) break;  // reported by the engine
    // That list gets the same DATA index as this one, so seek can find its codes.
    i4create(tList, nullptr, dataTag(key()));
    d4tagSelect(tList, Tag4(*tList, "DATA"));
    const int m = base ? t.baseRowsPerUnit() : t.compRowsPerUnit();
    int added = 0;
    // This list's tag is set aside for the walk and put back after it, so records come in record
    // order.
    const Tag4 ownTag = d4tagSelected(listFile);
    d4tagSelect(listFile, nullptr);
    for (int r = d4top(listFile); r == 0; r = d4skip(listFile, 1)) {
      const std::string code = trimmed(listFile, 1);
      if (code.empty()) continue;
      // The pseudo-unit goes only to comp lists of tables that have a base part.
      if (!base && code == baseTotalUnit && !t.hasBasePart()) continue;
      if (d4recCount(tList) > 0 && d4seek(tList, code.c_str()) == 0) continue;
      // The unit's data are not in that table yet: its status starts at "0".
      d4appendStart(tList, 0);
      d4blank(tList);
      d4fieldJ(tList, 1)->assign(code);
      // The name is copied as stored, without trimming; for comp lists the third field of this
      // list fills HZ.
      d4fieldJ(tList, 2)->assign(d4fieldJ(listFile, 2)->str());
      if (!base) {
        const std::string hz = trimmed(listFile, 3);
        d4field(tList, "HZ")->assign(hz);
      }
      d4field(tList, "STAT")->assign("0");
      d4append(tList);
      appendUnitRows(tData, code, m, true);
      if (tItems) appendUnitRows(tItems, code, 1, false);
      ++added;
    }
    d4tagSelect(listFile, ownTag);
    // Writes the engine counted as failed also fail the table, even without an error code.
    bool ok = settings.errorCode >= 0 && settings.ioFailures == 0;
    ok = code4close(&settings) >= 0 && ok;
    if (ok && added > 0) {
      // That table's list changed too: its units are chosen and its later
      // flags no longer hold.
      ok = writeTabStat(t.code, period_, chosenFlag(), 1);
      for (int column = base ? statBaseChecked : statCompChecked; ok && column <= statReportChecked; ++column)
        ok = writeTabStat(t.code, period_, column, 0);
    }
    // Any failure rolls back this table's files and ends the run.
    if (!ok || !commit.commit()) {
      commit.rollback();
      failed();
      break;
    }
    if (added > 0) ++changedTables;
  }
  if (keep >= 1 && keep <= d4recCount(tableList)) d4go(tableList, keep);
  // The count is of tables that gained at least one unit.
  return changedTables;
}

}  // namespace zemb
