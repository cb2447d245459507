#include "exchange/receive/unpack_direct.h"

#include "data/grid/cb_grid.h"
#include "data/system/messages.h"
#include "data/system/quiet_open.h"
#include "data/system/system_info.h"
#include "exchange/package/package_kinds.h"
#include "exchange/package/package_reader.h"
#include "exchange/package/work_file.h"
#include "exchange/receive/unit_code_rule.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/period_files/period_layouts.h"
#include "tables/period_files/staged_files.h"
#include "platform/text/path_text.h"

#include <QApplication>
#include <QLineEdit>

#include <map>
#include <optional>
#include <set>

namespace receive {

namespace {

struct DirectNames {
  package::Kind kind;
  const char* refusal;
  const char* store;
  const char* twin;
  const char* reg;
  const char* data;
  const char* items;
  const char* fullName;
};

const DirectNames baseNames{package::Kind::baseDirect, "不是直报数据包,不能接收数据!", "SDC.DBF", "SDC1.DBF",
                            "SLIST.DBF", "SDATA.DBF", "SDATA1.DBF", "SA03"};
const DirectNames compNames{package::Kind::compDirect, "不是综合直报数据包,不能接收数据!", "MDC.DBF", "MDC1.DBF",
                            "MLIST.DBF", "MDATA.DBF", "MDATA1.DBF", "MA03"};

// PARENT, the code of the unit that reported a store row.
constexpr int kParentWidth = static_cast<int>(unitCodeWidth);

const DirectNames& namesOf(bool comprehensive) { return comprehensive ? compNames : baseNames; }

void beepAndShow(const QString& text) {
  ui::errorBeep();
  showInfo(text);
}

bool sameName(const std::string& a, const char* b) { return normalFieldName(a) == normalFieldName(b); }

// The field lists of a period's missing store and (when the item file has
// more than one field) its twin; false when a source cannot be opened.
bool storeLayout(const DirectNames& n, const std::string& periodDir, const std::string& yearDir, Field4info& store,
                 std::optional<Field4info>& twin) {
  Code4 s;
  s.autoOpen = 0;
  Data4* reg = openQuietly(s, os::resolveCase(yearDir + n.reg));
  Data4* data = openQuietly(s, os::resolveCase(periodDir + n.data));
  const bool ok = reg && data;
  if (ok) {
    store.add("PARENT", 'C', kParentWidth, 0);
    for (int j = 1; j <= d4numFields(reg); ++j)
      if (!sameName(d4fieldJ(reg, j)->name(), n.fullName)) store.add(*d4fieldJ(reg, j));
    for (int j = 2; j <= d4numFields(data); ++j) store.add(*d4fieldJ(data, j));
  }
  d4close(reg);
  d4close(data);
  if (!ok) return false;
  twin.reset();
  if (Data4* items = openQuietly(s, os::resolveCase(periodDir + n.items))) {
    if (d4numFields(items) > 1) {
      twin.emplace();
      twin->add("PARENT", 'C', kParentWidth, 0);
      for (int j = 1; j <= d4numFields(items); ++j) twin->add(*d4fieldJ(items, j));
    }
    d4close(items);
  }
  return true;
}


// One receive: the new content of every target store, staged beside it,
// and why the receive stopped (empty while it goes on).
struct Merger {
  const DirectNames& names;
  std::string installDir;
  std::string unitCode;
  Code4 settings;
  StagedFiles staged{settings};
  std::map<std::string, Data4*> stores;  // target path -> its new content
  QString why;

  Merger(const DirectNames& n, std::string install, std::string code)
      : names(n), installDir(std::move(install)), unitCode(std::move(code)) {
    settings.autoOpen = 0;
    settings.safety = 0;
    settings.errOpen = 0;
    settings.errOff = 1;
  }

  // Stages an empty new store at path.
  Data4* stageEmpty(const std::string& path, const Field4info& fields) {
    Data4* d = staged.stage(path, fields);
    if (d) stores[path] = d;
    return d;
  }

  // Stages the target's new content: the existing rows of other units.
  Data4* stageExisting(const std::string& path) {
    Data4* old = openQuietly(settings, path);
    if (!old) return nullptr;
    Data4* fresh = staged.stage(path, Field4info(*old));
    bool ok = fresh != nullptr;
    for (int rc = d4top(old); ok && rc == 0; rc = d4skip(old, 1)) {
      if (d4deleted(old) || text::trim(d4fieldJ(old, 1)->str()) == unitCode) continue;
      ok = d4appendStart(fresh, 0) == 0 && d4blank(fresh) == 0;
      for (int j = 1; ok && j <= d4numFields(old); ++j) ok = d4fieldJ(fresh, j)->assignField(*d4fieldJ(old, j)) >= 0;
      ok = ok && d4append(fresh) == 0;
    }
    d4close(old);
    if (!ok) return nullptr;
    stores[path] = fresh;
    return fresh;
  }

  // The new content of a target, staged on first use; null with why set
  // when it cannot be, or (why empty) when the entry is skipped.
  Data4* target(const packEntry& e) {
    const std::string periodDir =
        os::resolveCase(os::joinPath(installDir, e.year + "/" + e.tableCode + "/" + e.period)) + "/";
    const std::string path = os::resolveCase(periodDir + e.memberName);
    if (auto it = stores.find(path); it != stores.end()) return it->second;
    if (os::fileExists(path)) {
      Data4* d = stageExisting(path);
      if (!d) why = QStringLiteral("不能打开%1,").arg(text::pathText(path));
      return d;
    }
    if (!sameName(e.memberName, names.store)) return nullptr;  // a missing twin: skipped
    Field4info store;
    std::optional<Field4info> twin;
    const std::string yearDir = os::resolveCase(os::joinPath(installDir, e.year)) + "/";
    if (!storeLayout(names, periodDir, yearDir, store, twin) || !stageEmpty(path, store)) {
      why = QStringLiteral("不能建立%1,").arg(text::pathText(path));
      return nullptr;
    }
    const std::string twinPath = os::resolveCase(periodDir + names.twin);
    if (twin && !os::fileExists(twinPath) && !stageEmpty(twinPath, *twin)) {
      why = QStringLiteral("不能建立%1,").arg(text::pathText(twinPath));
      return nullptr;
    }
    return stores[path];
  }

  // Appends the member's rows by field name under the unit code.
  bool append(Data4* to, Data4* member) {
    std::vector<int> from(static_cast<std::size_t>(d4numFields(to)) + 1, 0);
    for (int j = 2; j <= d4numFields(to); ++j)
      for (int k = 1; k <= d4numFields(member); ++k)
        if (normalFieldName(d4fieldJ(to, j)->name()) == normalFieldName(d4fieldJ(member, k)->name())) {
          from[static_cast<std::size_t>(j)] = k;
          break;
        }
    bool ok = true;
    for (int rc = d4top(member); ok && rc == 0; rc = d4skip(member, 1)) {
      if (d4deleted(member)) continue;
      ok = d4appendStart(to, 0) == 0 && d4blank(to) == 0 && d4fieldJ(to, 1)->assign(unitCode) >= 0;
      for (int j = 2; ok && j <= d4numFields(to); ++j)
        if (const int k = from[static_cast<std::size_t>(j)])
          ok = d4fieldJ(to, j)->assignField(*d4fieldJ(member, k)) >= 0;
      ok = ok && d4append(to) == 0;
    }
    return ok;
  }
};

}  // namespace

TUnpackBase::TUnpackBase(bool comprehensive, QWidget* owner)
    : TUnpackReportForm(owner), comprehensive_(comprehensive) {}

int TUnpackBase::ShowPackage() {
  auto fresh = expandPackage();
  if (!fresh) return 0;
  package::PackageReader reader;
  if (!reader.open(fresh->path())) return 0;
  const DirectNames& n = namesOf(comprehensive_);
  if (package::kindOfText(reader.trailer().kind) != n.kind) {
    beepAndShow(QString::fromUtf8(n.refusal));
    return 0;
  }
  if (!loadContents(reader)) {
    dropShown();
    return 0;
  }
  image_ = std::move(fresh);
  trailer = reader.trailer();
  ShowTrailer();
  unitCode->setEnabled(true);  // the name is not used here
  return 1;
}

void TUnpackBase::Unpack(const std::string& path) {
  unpackDone = 0;
  if (!content_ || d4recCount(content_) == 0) {
    beepAndShow(QStringLiteral("包中可能没内容,请先显示包内容!"));
    return;
  }
  // The rows are filed under the code in PARENT, nine bytes wide.
  const UnitCodeCheck typed = checkUnitCode(unitCode->text(), UnitCodeRule::directUnpack);
  if (!typed.accepted()) {
    beepAndShow(typed.refusal);
    return;
  }
  const std::string& code = typed.code;
  package::PackageReader reader;
  if (path.empty() || !os::fileExists(path) || !reader.open(path)) {
    Reset();
    return;
  }
  const DirectNames& n = namesOf(comprehensive_);
  if (package::kindOfText(reader.trailer().kind) != n.kind) {
    beepAndShow(QString::fromUtf8(n.refusal));
    return;
  }
  trailer = reader.trailer();
  trailer.unitCode = code;

  Merger merger(n, getSysPath(), code);
  const auto& entries = reader.entries();
  std::set<std::string> received;  // table, year, period and member of every entry taken
  for (std::size_t i = 1; i < entries.size() && merger.why.isEmpty(); ++i) {
    const packEntry& e = entries[i];
    if (!entryChosen(e)) continue;
    // Only the store and its twin are received: a package may not reach any
    // other file of a period through a member name.
    if (!sameName(e.memberName, n.store) && !sameName(e.memberName, n.twin)) {
      merger.why = QStringLiteral("数据包中的%1不是直报数据,").arg(QString::fromStdString(e.memberName));
      break;
    }
    // Each member replaces the unit's rows of its store: a store given twice
    // would add the unit's rows twice, so such a package is refused whole.
    const std::string key = normalFieldName(e.tableCode) + "/" + e.year + "/" + e.period + "/" +
                            normalFieldName(e.memberName);
    if (!received.insert(key).second) {
      merger.why = QStringLiteral("数据包中表%1第%2期的%3重复出现,")
                       .arg(QString::fromStdString(e.tableCode), QString::fromStdString(e.period),
                            QString::fromStdString(e.memberName));
      break;
    }
    auto member = package::WorkFile::create(makeYearPath("TEMP"), "FCOL", ".DBF");
    Code4 s;
    Data4* from = member && reader.extract(i, member->path()) ? openQuietly(s, member->path()) : nullptr;
    if (!from) {
      merger.why = QStringLiteral("数据包中的%1不能读出,").arg(QString::fromStdString(e.memberName));
      break;
    }
    Data4* to = merger.target(e);
    if (to && !merger.append(to, from)) merger.why = QStringLiteral("不能写入%1,").arg(QString::fromStdString(e.memberName));
    d4close(from);
  }
  if (merger.why.isEmpty() && !merger.staged.commit()) merger.why = QStringLiteral("直报数据不能写入,");
  if (!merger.why.isEmpty()) {
    merger.staged.discard();
    beepAndShow(merger.why + QStringLiteral("原有数据未改变!"));
    return;
  }
  unpackDone = 1;
  beepAndShow(QStringLiteral("解包成功!"));
  Reset();
}

int TUnpackBase::CreateDirectTable(const std::string& periodDir, const std::string& yearDir) {
  const DirectNames& n = namesOf(comprehensive_);
  Field4info store;
  std::optional<Field4info> twin;
  if (!storeLayout(n, periodDir, yearDir, store, twin)) return 0;
  Code4 s;
  s.safety = 0;
  s.autoOpen = 0;
  Data4* d = d4create(s, (periodDir + n.store).c_str(), store);
  if (!d) return 0;
  d4close(d);
  if (twin) {
    d = d4create(s, (periodDir + n.twin).c_str(), *twin);
    if (!d) return 0;
    d4close(d);
  }
  return 1;
}

namespace {
template <class Form>
void showUnpack(int kind) {
  Form form(QApplication::activeWindow());
  if (form.Init(kind) == 1) form.exec();
}
}  // namespace

void ShowUnpackBaseForm(TCBGrid*) { showUnpack<TUnpackBase>(1); }
void ShowUnpackCompForm(TCBGrid*) { showUnpack<TUnpackComp>(2); }

}  // namespace receive
