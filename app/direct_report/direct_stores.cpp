/*
 * Builds the direct-report stores of a table period and moves the base store back into the base
 * data. makeStore reads the unit data file, the register and any existing store, and works out the
 * wanted field list. It stages a fresh store that takes the other parents' records and then this
 * parent's rows with their register attributes, and does the same for the item store. sdcToBaseRun
 * groups the store records into units, then rewrites the register, unit list, data and items, and
 * empties the store. In both, every new file is staged, and one commit replaces all of them, or
 * discard drops them and leaves the originals as they were.
 */
#include "app/direct_report/direct_stores.h"

#include "app/units/unit_choice.h"
#include "data/dialogs/period_choice.h"
#include "tables/definition/disk_tab.h"
#include "tables/period_files/period_file_build.h"
#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/meter.h"
#include "data/system/quiet_open.h"
#include "data/system/system_info.h"
#include "data/system/tab_stat.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/period_files/period_layouts.h"
#include "tables/period_files/period_paths.h"
#include "tables/period_files/staged_files.h"
#include "platform/text/path_text.h"

#include <QFileInfo>
#include <cstring>
#include <map>
#include <vector>

namespace zemb {

namespace {

// The names that differ between the two kinds: unit data file, store, their item files, register,
// the register's code field (indexed for lookups), the full-name field left out of the store, and
// the refusal shown when there is no unit data.
struct StoreNames {
  const char* data;
  const char* store;
  const char* items;
  const char* storeItems;
  const char* reg;
  const char* key;
  const char* fullName;
  const char* refusal;
};

const StoreNames baseNames{"SDATA.DBF", "SDC.DBF", "SDATA1.DBF", "SDC1.DBF", "SLIST.DBF", "SA01", "SA03",
                           "基层填报单位库未选!"};
const StoreNames compNames{"MDATA.DBF", "MDC.DBF", "MDATA1.DBF", "MDC1.DBF", "MLIST.DBF", "MA01", "MA03",
                           "综合填报单位库未选!"};

// Field names are compared through normalFieldName everywhere here: layouts, field matching and
// copying by name.
std::string nameOf(Field4* f) { return normalFieldName(f->name()); }

// A field takes an old value only when name, type, width and decimals all agree. A field that was
// widened or retyped in the new layout starts blank.
bool sameField(Field4* a, Field4* b) {
  return nameOf(a) == nameOf(b) && a->type() == b->type() && a->len() == b->len() && a->decimals() == b->decimals();
}

// Where each field of a new record comes from.
struct Source {
  // Parent gets the installation code; Code the unit code of the data row; Name the register's
  // field 2, or the pseudo name; Register any other register field; Data a field of the data
  // record. field is the field number in the register or data file.
  enum Kind { Parent, Code, Register, Data, Name } kind = Parent;
  int field = 0;
};

// The store's wanted fields: PARENT C9, the register's fields without the
// full name, the data file's fields from LN on; and their sources.
Field4info wantedFields(Data4* reg, Data4* data, const char* fullName, std::vector<Source>& sources) {
  Field4info info;
  info.add("PARENT", 'C', 9, 0);
  sources = {{Source::Parent, 0}};
  // Register field 1 is taken as the unit code and field 2 as the short name. For example,
  // register fields SA01, SA02, SA03, X in the base kind give sources Parent, Code(1), Name(2),
  // Register(4), because SA03 is skipped.
  for (int j = 1; j <= d4numFields(reg); ++j) {
    Field4* f = d4fieldJ(reg, j);
    if (nameOf(f) == fullName) continue;
    info.add(*f);
    sources.push_back({j == 1 ? Source::Code : j == 2 ? Source::Name : Source::Register, j});
  }
  // Data field 1 is the unit code, which the Code source already places, so copying starts at
  // field 2.
  for (int j = 2; j <= d4numFields(data); ++j) {
    info.add(*d4fieldJ(data, j));
    sources.push_back({Source::Data, j});
  }
  return info;
}

// Compares only the field count and names. Its only use is to decide whether the restructuring
// meter appears; the copy itself always matches fields with sameField.
bool sameLayout(Data4* store, const Field4info& wanted) {
  const FIELD4INFO* w = wanted.fields();
  if (d4numFields(store) != wanted.numFields()) return false;
  for (int j = 1; j <= d4numFields(store); ++j)
    if (nameOf(d4fieldJ(store, j)) != normalFieldName(w[j - 1].name)) return false;
  return true;
}

// Copies the records of other parents from the old store into the new one,
// field by field where name, type, width and decimals agree.
bool keepOtherParents(Data4* old, Data4* fresh, const std::string& parent, meter* progress) {
  // from[j] is the old field number matching new field j, or 0 when there is none. Index 0 is
  // unused, and the first matching old field wins.
  std::vector<int> from(static_cast<std::size_t>(d4numFields(fresh)) + 1, 0);
  for (int j = 1; j <= d4numFields(fresh); ++j)
    for (int k = 1; k <= d4numFields(old); ++k)
      if (sameField(d4fieldJ(fresh, j), d4fieldJ(old, k))) {
        from[static_cast<std::size_t>(j)] = k;
        break;
      }
  long n = 0;
  // d4top and d4skip return 0 while the file is on a record, so the loop ends at end of file.
  for (int rc = d4top(old); rc == 0; rc = d4skip(old, 1)) {
    if (progress) progress->setPos(static_cast<double>(++n));
    // Field 1 is PARENT in every store layout. The parent's own records are dropped here because
    // they are rebuilt from the data file afterwards, and deleted records are not carried over.
    if (d4deleted(old) || text::trim(d4fieldJ(old, 1)->str()) == parent) continue;
    // d4blank clears the new record, so fields with no old twin stay blank.
    if (d4appendStart(fresh, 0) < 0 || d4blank(fresh) < 0) return false;
    for (int j = 1; j <= d4numFields(fresh); ++j)
      if (from[static_cast<std::size_t>(j)] && d4fieldJ(fresh, j)->assignField(*d4fieldJ(old, from[static_cast<std::size_t>(j)])) < 0)
        return false;
    if (d4append(fresh) < 0) return false;
  }
  return true;
}

// forPack: the refresh before a direct-report package is built. A period
// without unit data leaves the store as it is and says nothing; one with an
// empty unit data file is refreshed (the parent's rows leave the store).
int makeStore(StoreKind kind, const std::string& periodDir, const std::string& dataRoot, const std::string& parent,
              bool forPack = false) {
  const StoreNames& n = kind == StoreKind::Base ? baseNames : compNames;
  const std::string dataPath = os::resolveCase(periodDir + n.data);
  const std::string storePath = os::resolveCase(periodDir + n.store);
  const std::string itemPath = os::resolveCase(periodDir + n.items);
  const std::string storeItemPath = os::resolveCase(periodDir + n.storeItems);
  const std::string regPath = os::resolveCase(dataRoot + n.reg);

  Code4 settings;
  settings.autoOpen = 0;
  settings.safety = 0;
  // A package refresh with no data file returns 1 at once, with nothing opened or shown.
  if (forPack && !os::fileExists(dataPath)) return 1;
  Data4* data = os::fileExists(dataPath) ? openOrNone(settings, dataPath) : nullptr;
  // Refused when the data file is missing or cannot be opened. Outside a package refresh, a file
  // without records is refused too; a refresh goes on with it, so the parent's rows simply leave
  // the store.
  if (!data || (!forPack && d4recCount(data) == 0)) {
    ui::errorBeep();
    showInfo(QString::fromUtf8(n.refusal));
    return 0;
  }
  bool withPseudo = true;
  // Only the comprehensive kind asks. A no answer skips every data row whose code is
  // baseTotalUnit.
  if (kind == StoreKind::Comp)
    withPseudo = askConfirm(QStringLiteral("转入基层汇总数据到综合直报库吗?"), QStringLiteral("是"), QStringLiteral("否")) == 1;

  // Both targets are checked before anything is staged, so a file that cannot be written refuses
  // with nothing created.
  for (const std::string& p : {storePath, storeItemPath})
    if (!StagedFiles::writable(p)) {
      ui::errorBeep();
      showInfo(QStringLiteral("文件%1不能写入!").arg(text::pathText(p)));
      return 0;
    }
  Data4* reg = openOrNone(settings, regPath);
  if (!reg) return 0;
  // refresh means a store already exists; its records of other parents are carried over.
  const bool refresh = os::fileExists(storePath);
  Data4* store = refresh ? openOrNone(settings, storePath) : nullptr;
  if (refresh && !store) return 0;
  std::vector<Source> sources;
  const Field4info wanted = wantedFields(reg, data, n.fullName, sources);
  // One tag over the register's code field, so d4seek finds a unit by its trimmed code. The null
  // entry ends the tag list.
  const TAG4INFO tag[] = {{"DATA", n.key, nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  Index4* regIndex = i4create(reg, nullptr, tag);
  d4tagSelect(reg, Tag4(*reg, "DATA"));

  // The new files in settings of their own: the files read close first.
  Code4 writeSettings;
  writeSettings.autoOpen = 0;
  writeSettings.safety = 0;
  StagedFiles staged(writeSettings);
  Data4* fresh = staged.stage(storePath, wanted);
  if (!fresh) return 0;
  bool ok = true;
  if (store) {
    std::unique_ptr<meter> m;
    // The meter appears only when the field list changed; otherwise keepOtherParents runs with no
    // progress.
    if (!sameLayout(store, wanted))
      m = std::make_unique<meter>(0, 0, 0, 0, QStringLiteral("正在修改直报库的结构..."), d4recCount(store));
    ok = keepOtherParents(store, fresh, parent, m.get());
  }
  {
    meter progress(0, 0, 0, 0,
                   (refresh ? QStringLiteral("正在创建本级直报库%1...") : QStringLiteral("正在创建直报库%1..."))
                       .arg(text::pathText(storePath)),
                   static_cast<double>(d4recCount(data)));
    long count = 0;
    // The pseudo unit's short name, in the bytes the file holds.
    const std::string pseudoName = *text::encode(QStringLiteral("基层汇总数据"));
    for (int rc = d4top(data); ok && rc == 0; rc = d4skip(data, 1)) {
      if (d4deleted(data)) continue;
      const std::string code = text::trim(d4fieldJ(data, 1)->str());
      // Pseudo rows exist only in the comprehensive store. They get the pseudo short name and no
      // register lookup.
      const bool pseudo = kind == StoreKind::Comp && code == baseTotalUnit;
      if (pseudo && !withPseudo) continue;
      progress.setPos(static_cast<double>(++count));
      // A row whose code is empty or unknown is still added with its data; only its register
      // fields stay blank.
      const bool registered = !pseudo && !code.empty() && d4seek(reg, code.c_str()) == 0;
      ok = d4appendStart(fresh, 0) >= 0 && d4blank(fresh) >= 0;
      // sources was built alongside wanted, so sources[j] feeds new field j+1. For example,
      // sources[0] (Parent) fills field 1, PARENT.
      for (std::size_t j = 0; ok && j < sources.size(); ++j) {
        Field4* to = d4fieldJ(fresh, static_cast<int>(j) + 1);
        const Source& s = sources[j];
        switch (s.kind) {
          case Source::Parent: ok = to->assign(parent) >= 0; break;
          case Source::Code: ok = to->assign(code) >= 0; break;
          case Source::Name:
            if (pseudo) ok = to->assign(pseudoName) >= 0;
            else if (registered) ok = to->assignField(*d4fieldJ(reg, s.field)) >= 0;
            break;
          case Source::Register:
            if (registered) ok = to->assignField(*d4fieldJ(reg, s.field)) >= 0;
            break;
          case Source::Data: ok = to->assignField(*d4fieldJ(data, s.field)) >= 0; break;
        }
      }
      ok = ok && d4append(fresh) >= 0;
    }
  }
  i4close(regIndex);

  // The item store: every item record of the parent, beside the other
  // parents'. A refresh renews an item store that exists; only the first
  // filling makes one (when the items file holds more than the code).
  if (ok && os::fileExists(itemPath)) {
    Data4* items = openOrNone(settings, itemPath);
    ok = items != nullptr;
    const bool itemStore = os::fileExists(storeItemPath);
    // An existing item store is always rebuilt. Without one, an item store is made only on a first
    // filling, and only when the items file has fields beyond the code.
    if (ok && (itemStore || (!refresh && d4numFields(items) > 1))) {
      Field4info itemFields;
      itemFields.add("PARENT", 'C', 9, 0);
      // The item store is PARENT followed by every field of the items file in order, so items
      // field j goes to field j+1.
      for (int j = 1; j <= d4numFields(items); ++j) itemFields.add(*d4fieldJ(items, j));
      Data4* freshItems = staged.stage(storeItemPath, itemFields);
      ok = freshItems != nullptr;
      // The other parents' item records are kept the same way as the store rows, without a meter.
      if (ok && itemStore) {
        Data4* oldItems = openOrNone(settings, storeItemPath);
        ok = oldItems && keepOtherParents(oldItems, freshItems, parent, nullptr);
      }
      meter progress(0, 0, 0, 0,
                     (itemStore ? QStringLiteral("正在创建本级直报库%1...") : QStringLiteral("正在创建直报库%1..."))
                         .arg(text::pathText(storeItemPath)),
                     static_cast<double>(d4recCount(items)));
      long count = 0;
      for (int rc = d4top(items); ok && rc == 0; rc = d4skip(items, 1)) {
        if (d4deleted(items)) continue;
        progress.setPos(static_cast<double>(++count));
        ok = d4appendStart(freshItems, 0) >= 0 && d4blank(freshItems) >= 0 &&
             d4fieldJ(freshItems, 1)->assign(parent) >= 0;
        for (int j = 1; ok && j <= d4numFields(items); ++j)
          ok = d4fieldJ(freshItems, j + 1)->assignField(*d4fieldJ(items, j)) >= 0;
        ok = ok && d4append(freshItems) >= 0;
      }
    }
  }
  code4close(&settings);
  // A failed step or a failed commit discards every staged file, so neither store nor item store
  // is half replaced.
  if (!ok || !staged.commit()) {
    staged.discard();
    ui::errorBeep();
    showInfo(QStringLiteral("直报库不能写入,原有数据未改变!"));
    return 0;
  }
  return 1;
}

}  // namespace

int makeSDC(const std::string& periodDir, const std::string& dataRoot, const std::string& parent) {
  return makeStore(StoreKind::Base, periodDir, dataRoot, parent);
}

int makeMDC(const std::string& periodDir, const std::string& dataRoot, const std::string& parent) {
  return makeStore(StoreKind::Comp, periodDir, dataRoot, parent);
}

// The forPack flag only changes how a missing or empty data file is treated.
int refreshSDCForPack(const std::string& periodDir, const std::string& dataRoot, const std::string& parent) {
  return makeStore(StoreKind::Base, periodDir, dataRoot, parent, true);
}

int refreshMDCForPack(const std::string& periodDir, const std::string& dataRoot, const std::string& parent) {
  return makeStore(StoreKind::Comp, periodDir, dataRoot, parent, true);
}

std::string ownUnitCode() {
  Code4 settings;
  // With errOpen off, a failed open reports nothing; the null handle or negative errorCode is
  // checked below.
  settings.errOpen = 0;
  const std::string path = makeSysPath(fileNameTable[fnReg]);
  if (!os::fileExists(path)) return {};
  Data4* reg = d4open(settings, path.c_str());
  std::string code;
  // Only the first record counts. A file without records leaves the code empty, and callers treat
  // that as no registration.
  if (reg && settings.errorCode >= 0 && d4top(reg) == 0) code = text::trim(d4fieldJ(reg, 1)->str());
  d4close(reg);
  return code;
}

namespace {

// The checks run in order: the installation's code, then the table's checked flag for the kind,
// then the period directory. A missing directory returns 0 without a message.
int fillStore(StoreKind kind, const std::string& tableCode, int period) {
  const std::string parent = ownUnitCode();
  if (parent.empty()) {
    ui::errorBeep();
    showInfo(QStringLiteral("单位注册信息还没有填好,不能打包!"));
    return 0;
  }
  if (!getTabStat(tableCode, period, kind == StoreKind::Base ? statBaseChecked : statCompChecked)) {
    ui::errorBeep();
    showInfo(QStringLiteral("有数据没有填好的单位或校核不平的单位,不能转换!"));
    return 0;
  }
  const auto dir = periodDirOf(dataDir(), tableCode, period);
  if (!dir) return 0;
  return kind == StoreKind::Base ? makeSDC(*dir, dataDir(), parent) : makeMDC(*dir, dataDir(), parent);
}

}  // namespace

int fillSDC(const std::string& tableCode, int period) { return fillStore(StoreKind::Base, tableCode, period); }
int fillMDC(const std::string& tableCode, int period) { return fillStore(StoreKind::Comp, tableCode, period); }

}  // namespace zemb

namespace zemb {

namespace {

// Fills the fields of fresh's new record from the same-named fields of from
// (fields from `first` on); fields without a twin stay as they are.
bool fillByName(Data4* fresh, Data4* from, int first = 1) {
  // d4fieldNumber gives no positive number for an absent name; sdcToBaseRun turns errFieldName
  // off, so such fields are skipped quietly and keep their blank or copied value.
  for (int j = first; j <= d4numFields(fresh); ++j) {
    Field4* to = d4fieldJ(fresh, j);
    const int k = d4fieldNumber(from, nameOf(to).c_str());
    if (k > 0 && to->assignField(*d4fieldJ(from, k)) < 0) return false;
  }
  return true;
}

}  // namespace

int sdcToBaseRun(const std::string& tableCode, int period, int rowsPerUnit, bool withItems) {
  const auto dir = periodDirOf(dataDir(), tableCode, period);
  // No period directory or a non-positive block size returns -1 before any file is opened.
  if (!dir || rowsPerUnit < 1) return -1;
  const std::string storePath = os::resolveCase(*dir + "SDC.DBF");
  const std::string storeItemPath = os::resolveCase(*dir + "SDC1.DBF");
  const std::string regPath = makeYearPath(fileNameTable[fnSlist]);
  const std::string listPath = os::resolveCase(*dir + "SSELE.DBF");
  const std::string dataPath = os::resolveCase(*dir + "SDATA.DBF");
  const std::string itemPath = os::resolveCase(*dir + "SDATA1.DBF");
  // Items move only when asked and when both item files exist.
  const bool items = withItems && os::fileExists(itemPath) && os::fileExists(storeItemPath);

  Code4 settings;
  settings.autoOpen = 0;
  settings.safety = 0;
  settings.errFieldName = 0;
  Data4* store = openOrNone(settings, storePath);
  if (!store) return -1;
  // An empty store moves nothing: 0, with every other file untouched.
  if (d4recCount(store) == 0) return 0;
  Data4* reg = openOrNone(settings, regPath);
  Data4* list = openOrNone(settings, listPath);
  Data4* data = openOrNone(settings, dataPath);
  Data4* itemData = items ? openOrNone(settings, itemPath) : nullptr;
  Data4* storeItems = items ? openOrNone(settings, storeItemPath) : nullptr;
  if (!reg || !list || !data || (items && (!itemData || !storeItems))) return -1;
  // Every file that gets rewritten is checked before staging, including the store, which is
  // emptied.
  std::vector<std::string> targets = {regPath, listPath, dataPath, storePath};
  if (items) targets.push_back(itemPath), targets.push_back(storeItemPath);
  for (const std::string& p : targets)
    if (!StagedFiles::writable(p)) {
      ui::errorBeep();
      showInfo(QStringLiteral("文件%1不能写入!").arg(text::pathText(p)));
      return -1;
    }
  const int storeCode = d4fieldNumber(store, "SA01");
  const int storeLn = d4fieldNumber(store, "LN");
  // The store's code and LN fields are found by name; a store lacking either returns -1.
  if (storeCode < 1 || storeLn < 1) return -1;

  // The store's units: block by block of rowsPerUnit records; each unit's
  // rows by LN (record numbers), its first record for the register fields.
  struct StoreUnit {
    long first = 0;
    std::map<long, long> rows;  // LN -> store record
  };
  std::map<std::string, StoreUnit> units;
  std::vector<std::string> order;
  long k = 0;
  std::string current;
  // k counts every record, deleted ones too. With rowsPerUnit 3 and codes A,A,A,B,B,B, records at
  // k=0 and k=3 open units A and B, and each unit maps its LN values to record numbers. A block
  // whose first record has an empty code is skipped whole.
  for (int rc = d4top(store); rc == 0; rc = d4skip(store, 1), ++k) {
    if (k % rowsPerUnit == 0) {
      current = text::trim(d4fieldJ(store, storeCode)->str());
      // order keeps each unit's first appearance. A code that opens a later block too keeps its
      // place, merges its rows and takes that later block's first record.
      if (!current.empty() && !units.count(current)) order.push_back(current);
      if (!current.empty()) units[current].first = d4recNo(store);
    }
    if (current.empty()) continue;
    const long ln = d4fieldJ(store, storeLn)->getLong();
    units[current].rows[ln] = d4recNo(store);
  }
  if (order.empty()) return 0;
  std::map<std::string, long> storeItemRec;
  // Field 2 of the item store is the unit code, after PARENT. Only the first record of each code
  // is remembered.
  if (storeItems)
    for (int rc = d4top(storeItems); rc == 0; rc = d4skip(storeItems, 1)) {
      const std::string code = text::trim(d4fieldJ(storeItems, 2)->str());
      if (!storeItemRec.count(code)) storeItemRec[code] = d4recNo(storeItems);
    }

  Code4 writeSettings;
  writeSettings.autoOpen = 0;
  writeSettings.safety = 0;
  StagedFiles staged(writeSettings);
  bool ok = true;
  // fresh is always staged with the old file's own field list, so both record buffers have the
  // same width and the raw copy lines up.
  auto copyAs = [&](Data4* old, Data4* fresh) {
    return d4appendStart(fresh, 0) >= 0 &&
           (std::memcpy(d4record(fresh), d4record(static_cast<const Data4*>(old)), static_cast<std::size_t>(d4recWidth(fresh))), true);
  };

  // The register: known units get their blank attributes filled; new units
  // are appended with the short name as the full name.
  if (Data4* fresh = staged.stage(regPath, Field4info(*reg))) {
    std::map<std::string, bool> known;
    for (int rc = d4top(reg); ok && rc == 0; rc = d4skip(reg, 1)) {
      const std::string code = text::trim(d4fieldJ(reg, 1)->str());
      known[code] = true;
      ok = copyAs(reg, fresh);
      if (ok && units.count(code)) {
        d4go(store, units[code].first);
        // Fields 1 to 3 (code and both names) of a known unit are never overwritten.
        for (int j = 4; ok && j <= d4numFields(fresh); ++j) {
          Field4* to = d4fieldJ(fresh, j);
          const int from = d4fieldNumber(store, nameOf(to).c_str());
          if (from > 0 && valueIsBlank(to->str())) ok = to->assignField(*d4fieldJ(store, from)) >= 0;
        }
      }
      ok = ok && d4append(fresh) >= 0;
    }
    for (const std::string& code : order) {
      if (!ok || known.count(code)) continue;
      d4go(store, units[code].first);
      // A new unit is filled by name, then field 3 takes the store's SA02, so its short name also
      // serves as the full name.
      ok = d4appendStart(fresh, 0) >= 0 && d4blank(fresh) >= 0 && fillByName(fresh, store) &&
           d4fieldJ(fresh, 3)->assignField(*d4field(store, "SA02")) >= 0 && d4append(fresh) >= 0;
    }
  } else {
    ok = false;
  }

  // The unit list: every store unit listed with STAT "2".
  if (Data4* fresh = ok ? staged.stage(listPath, Field4info(*list)) : nullptr) {
    std::map<std::string, bool> listed;
    for (int rc = d4top(list); ok && rc == 0; rc = d4skip(list, 1)) {
      const std::string code = text::trim(d4fieldJ(list, 1)->str());
      listed[code] = true;
      ok = copyAs(list, fresh);
      // A listed unit that is in the store gets STAT "2"; every other unit keeps its STAT.
      if (ok && units.count(code)) d4field(fresh, "STAT")->assign("2");
      ok = ok && d4append(fresh) >= 0;
    }
    for (const std::string& code : order) {
      if (!ok || listed.count(code)) continue;
      d4go(store, units[code].first);
      ok = d4appendStart(fresh, 0) >= 0 && d4blank(fresh) >= 0 && fillByName(fresh, store) &&
           d4field(fresh, "STAT")->assign("2") >= 0 && d4append(fresh) >= 0;
    }
  } else {
    ok = false;
  }

  // The base rows: a unit's rows replaced by its store rows of the same LN;
  // a unit without rows gets all of them.
  if (Data4* fresh = ok ? staged.stage(dataPath, Field4info(*data)) : nullptr) {
    std::map<std::string, bool> present;
    for (int rc = d4top(data); ok && rc == 0; rc = d4skip(data, 1)) {
      const std::string code = text::trim(d4fieldJ(data, 1)->str());
      const long ln = d4fieldJ(data, 2)->getLong();
      present[code] = true;
      const auto unit = units.find(code);
      // Only live rows whose LN the store holds are replaced; every other row is copied as it is.
      // If unit A has LN 1, 2, 3 and the store has LN 1, 2, 4, then rows 1 and 2 are replaced, 3
      // stays, and 4 is not added, because A already has rows.
      const bool replaced = unit != units.end() && unit->second.rows.count(ln) && !d4deleted(data);
      if (replaced) {
        d4go(store, unit->second.rows[ln]);
        ok = d4appendStart(fresh, 0) >= 0 && d4blank(fresh) >= 0 && fillByName(fresh, store);
      } else {
        ok = copyAs(data, fresh);
      }
      ok = ok && d4append(fresh) >= 0;
    }
    for (const std::string& code : order) {
      if (!ok || present.count(code)) continue;
      // The map is ordered by LN, so a new unit's rows are appended in LN order.
      for (const auto& [ln, rec] : units[code].rows) {
        d4go(store, rec);
        ok = ok && d4appendStart(fresh, 0) >= 0 && d4blank(fresh) >= 0 && fillByName(fresh, store) &&
             d4append(fresh) >= 0;
      }
    }
  } else {
    ok = false;
  }

  // The items: blank and filled from the unit's item record in the store.
  if (items) {
    if (Data4* fresh = ok ? staged.stage(itemPath, Field4info(*itemData)) : nullptr) {
      std::map<std::string, bool> present;
      // The new item record gets the code in field 1, then fields from 2 on by name from the
      // unit's store item record. Without one, only the code is set.
      auto fillItems = [&](const std::string& code) {
        if (d4appendStart(fresh, 0) < 0 || d4blank(fresh) < 0) return false;
        d4fieldJ(fresh, 1)->assign(code);
        const auto it = storeItemRec.find(code);
        if (it == storeItemRec.end()) return true;
        d4go(storeItems, it->second);
        return fillByName(fresh, storeItems, 2);
      };
      for (int rc = d4top(itemData); ok && rc == 0; rc = d4skip(itemData, 1)) {
        const std::string code = text::trim(d4fieldJ(itemData, 1)->str());
        // Only the first item record of a store unit is replaced; any later records with the same
        // code are copied unchanged.
        const bool replace = units.count(code) && !present.count(code) && !d4deleted(itemData);
        present[code] = true;
        ok = (replace ? fillItems(code) : copyAs(itemData, fresh)) && d4append(fresh) >= 0;
      }
      for (const std::string& code : order)
        if (ok && !present.count(code)) ok = fillItems(code) && d4append(fresh) >= 0;
    } else {
      ok = false;
    }
    // The store's item file is staged empty in its own layout, just like the store below.
    ok = ok && staged.stage(storeItemPath, Field4info(*storeItems)) != nullptr;
  }
  ok = ok && staged.stage(storePath, Field4info(*store)) != nullptr;  // emptied

  code4close(&settings);
  if (!ok || !staged.commit()) {
    staged.discard();
    ui::errorBeep();
    showInfo(QStringLiteral("直报数据不能转入基层填报库,原有数据未改变!"));
    return -1;
  }
  // The count of distinct unit codes found in the store.
  return static_cast<int>(order.size());
}

void sdcToBase(diskTab& def) {
  if (askConfirm(QStringLiteral("本功能是把基层直报数据转成基层填报数据"), QStringLiteral("继续"),
                 QStringLiteral("终止")) != 1)
    return;
  // The table row must be read before baseKind tells whether the table has base data ('1' or '2').
  def.readTableRow();
  if (def.baseKind != '1' && def.baseKind != '2') {
    ui::errorBeep();
    showInfo(QStringLiteral("此表无基层表!"));
    return;
  }
  const TableShape shape = tableShapeOf(def);
  // The table's shape is taken before def releases what it holds; everything after this works from
  // the shape alone.
  def.releaseAll();
  // The period is chosen for the first character of the table code; 0, whether from a cancel or an
  // empty code, ends the launch.
  const int period = shape.code.empty() ? 0 : choosePeriod(shape.code[0]);
  if (period == 0) return;
  const auto dir = periodDirOf(dataDir(), shape.code, period);
  if (!dir) return;
  // The refusals name the missing store first, then a missing unit list, base data file or
  // unit-list file, before any file is opened.
  if (!os::fileExists(*dir + "SDC.DBF")) {
    ui::errorBeep();
    showInfo(QStringLiteral("基层直报库不存在,不能转到基层填报库中!"));
    return;
  }
  if (!os::fileExists(makeYearPath(fileNameTable[fnSlist])) || !os::fileExists(*dir + "SDATA.DBF") ||
      !os::fileExists(*dir + "SSELE.DBF")) {
    ui::errorBeep();
    showInfo(QStringLiteral("基层填报库不存在!"));
    return;
  }
  // The shape supplies the block size per unit and whether item files take part.
  sdcToBaseRun(shape.code, period, shape.baseRowsPerUnit(), shape.hasItems());
}

}  // namespace zemb
