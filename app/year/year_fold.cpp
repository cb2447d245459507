/*
 * Folds a table's chosen periods into its yearly files (period 0) for one of three sources: base
 * unit data, comprehensive unit data, or comprehensive totals. Cells are summed by unit, LN and
 * column over the periods. Kind "1" columns are then divided to give a mean, and kind "2" columns
 * keep their latest value. Numeric items are summed, and text items keep the first non-blank text.
 * Everything is held in a Run as scaled integers. Only after every period has been read are the
 * result, item and (for unit sources) list files staged and committed together, so any failure
 * leaves the old yearly files as they were and is reported once through fail.
 */
#include "app/year/year_fold.h"

#include "app/totals/decimal_sums.h"
#include "app/year/zero_cells.h"
#include "app/totals/total_files.h"
#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/system_info.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/definition/disk_tab.h"
#include "tables/period_files/period_layouts.h"
#include "tables/period_files/period_paths.h"
#include "tables/period_files/staged_files.h"
#include "platform/text/path_text.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace zemb {

// Each entry lists a caption, the data and item files, the key field, the first value column and
// the totals mode, followed by the list and register names. The totals entry is keyed by LN alone
// and has no list.
const std::array<YearSource, 3>& yearSources() {
  static const std::array<YearSource, 3> sources = {{
      {"基层数据", "SDATA.DBF", "SDATA1.DBF", "SA01", 3, false, "SSELE.DBF", "SLIST.DBF"},
      {"综合数据", "MDATA.DBF", "MDATA1.DBF", "MA01", 3, false, "MSELE.DBF", "MLIST.DBF"},
      {"综合汇总数据", "TOTAL.DBF", "TOTAL1.DBF", "LN", 2, true, nullptr, nullptr},
  }};
  return sources;
}

namespace {

// The types 'N' and 'F' are the numeric field types.
bool numeric(char type) { return type == 'N' || type == 'F'; }

// These are the field's bytes, taken straight from the record buffer and not trimmed, so the
// length is always the field's width.
std::string_view raw(const Data4* data, const Field4* f) {
  return {d4record(data) + f->offset(), static_cast<std::size_t>(f->len())};
}

// Where a target field's value lies in a source record: found by name, and
// only for a numeric source field (a text that is not a number reads 0).
struct SourceSlot {
  // An offset of -1 means the target has no numeric source field, and the value reads as 0.
  int offset = -1;
  FieldScale scale;  // the field read at the result column's decimals
};

// The field of that name, or none (asked without the engine's complaint).
Field4* fieldNamed(Data4* data, const std::string& name) {
  for (int k = 1; k <= d4numFields(data); ++k)
    if (text::trim(d4fieldJ(data, k)->name()) == name) return d4fieldJ(data, k);
  return nullptr;
}

// The search starts at first, so key and LN fields are never taken as values. A matching name on a
// non-numeric field gives the empty slot and ends the search.
SourceSlot slotOf(Data4* source, int first, const std::string& name, int scale) {
  for (int k = first; k <= d4numFields(source); ++k) {
    Field4* f = d4fieldJ(source, k);
    if (text::trim(f->name()) != name) continue;
    if (!numeric(f->type())) return {};
    return {f->offset(), FieldScale(f->len(), f->decimals(), scale)};
  }
  return {};
}

// The value is read with 0 decimals. A result above 100000 or below 0 becomes -1, which the LN
// test then drops: "  12" gives 12, and "-3" gives -1.
long readLong(std::string_view text) {
  const __int128 v = scaledValue(text, 0);
  return v > 100000 || v < 0 ? -1 : static_cast<long>(v);
}

}  // namespace

// The folded values of one run, held in memory until the files are written.
struct makeTotalNianBao::Run {
  // The kind comes from the definition: '1' is a mean, '2' is the latest value, and any other kind
  // is a plain sum.
  struct Column {
    std::string name;
    int width = 0;
    int dec = 0;
    char kind = 0;
    int lastSlot = -1;  // index among the kind "2" columns
  };
  std::vector<Column> columns;
  int lastColumns = 0;
  int rowsPerKey = 0;
  bool totals = false;

  // Units in order of their first appearance.
  std::vector<std::string> units;
  std::unordered_map<std::string, int> unitIndex;
  // The index is (unit*rowsPerKey + LN-1)*columns + column. For example, with 10 rows and 4
  // columns, unit 2, LN 3, column 1 gives (20+2)*4+1 = 89.
  ZeroCells sums;   // unit, row, column
  ZeroCells lasts;  // unit, row, kind "2" column
  // periodsWithRows counts, for each unit, the periods in which it had at least one row;
  // lastPeriodSeen stops a period from being counted twice.
  std::vector<int> periodsWithRows;
  std::vector<int> lastPeriodSeen;  // index into the chosen periods, -1 none

  // A new code takes the next index, and both blocks grow by one unit; a code seen before returns
  // its old index.
  int unitOf(const std::string& code) {
    auto [it, added] = unitIndex.try_emplace(code, static_cast<int>(units.size()));
    if (added) {
      units.push_back(code);
      sums.grow(static_cast<std::size_t>(rowsPerKey) * columns.size());
      lasts.grow(static_cast<std::size_t>(rowsPerKey) * static_cast<std::size_t>(lastColumns));
      periodsWithRows.push_back(0);
      lastPeriodSeen.push_back(-1);
    }
    return it->second;
  }

  // Room for n units in all, taken at once: growing the sums unit by unit
  // would copy and clear them again and again.
  void reserveUnits(std::size_t n) {
    if (n <= units.size()) return;
    units.reserve(n);
    sums.reserve(n * static_cast<std::size_t>(rowsPerKey) * columns.size());
    lasts.reserve(n * static_cast<std::size_t>(rowsPerKey) * static_cast<std::size_t>(lastColumns));
    periodsWithRows.reserve(n);
    lastPeriodSeen.reserve(n);
  }

  // Items: per key (one key in totals mode), in order of appearance.
  struct Item {
    std::string name;
    char type = 'C';
    int width = 0;
    int dec = 0;
  };
  std::vector<Item> items;
  std::vector<std::string> itemKeys;
  std::unordered_map<std::string, int> itemIndex;
  std::vector<__int128> itemSums;
  std::vector<std::string> itemTexts;

  // A new key adds one zero sum and one empty text per item.
  int itemKeyOf(const std::string& code) {
    auto [it, added] = itemIndex.try_emplace(code, static_cast<int>(itemKeys.size()));
    if (added) {
      itemKeys.push_back(code);
      itemSums.resize(itemSums.size() + items.size(), 0);
      itemTexts.resize(itemTexts.size() + items.size());
    }
    return it->second;
  }
};

makeTotalNianBao::makeTotalNianBao(diskTab& def, std::vector<int> periods)
    : def_(def), periods_(std::move(periods)), periodCount_(static_cast<int>(periods_.size())) {
  settings_.autoOpen = 0;
  settings_.safety = 0;
  settings_.errOpen = 0;
  // Every failure is told once, by the fold itself, with what it leaves.
  settings_.errOff = 1;
}

makeTotalNianBao::~makeTotalNianBao() { code4close(&settings_); }

// why ends in a comma and is followed by "old yearly data unchanged"; fold returns the false as 0.
bool makeTotalNianBao::fail(const QString& why) {
  ui::errorBeep();
  showInfo(QStringLiteral("%1原有年报数据未改变!").arg(why));
  return false;
}

// Only five members are passed on; the list and register names in the entry are not used here.
int makeTotalNianBao::fold(const YearSource& s) {
  return fold(s.sourceName, s.itemName, s.keyField, s.firstColumn, s.totals);
}

int makeTotalNianBao::fold(const std::string& sourceName, const std::string& itemName, const std::string& keyField,
                           int firstColumn, bool totalsMode) {
  // With no periods chosen, the fold returns 0 and reports nothing.
  if (periods_.empty()) return 0;
  const TableShape t = tableShapeOf(def_);
  const std::string root = dataDir();
  // Period 0 names the yearly directory.
  const auto yearFile = [&](const std::string& name) { return periodFileOf(root, t.code, 0, name); };
  const std::optional<std::string> resultPath = yearFile(sourceName);
  const std::optional<std::string> itemPath = yearFile(itemName);
  if (!resultPath || !itemPath) return 0;

  Run run;
  run.totals = totalsMode;
  // In totals mode there is one key with every definition row. Base data of a table whose base
  // kind is '1' has one row per unit; other sources have every row.
  run.rowsPerKey = totalsMode ? t.rowCount : (keyField == "SA01" && t.baseKind == '1' ? 1 : t.rowCount);
  const PeriodFields resultFields = totalsMode ? totalFields(t) : unitDataFields(keyField, t);
  for (const repColumn& c : t.columns) {
    Run::Column col{normalFieldName(c.colCode), c.colWidth, c.colDec, c.yearKind, -1};
    if (col.kind == '2') col.lastSlot = run.lastColumns++;
    run.columns.push_back(col);
  }
  const PeriodFields itemFields = totalsMode ? totalItemFields(t) : unitItemFields(keyField, t);
  // In unit mode, item field 0 is the key, so it is skipped.
  for (std::size_t k = totalsMode ? 0 : 1; k < itemFields.size(); ++k)
    run.items.push_back({itemFields[k].name, itemFields[k].type, itemFields[k].len, itemFields[k].dec});
  const bool withItems = t.hasItems();
  const std::string listName = !totalsMode ? (keyField == "SA01" ? "SSELE.DBF" : "MSELE.DBF") : std::string();
  const std::optional<std::string> listPath = totalsMode ? std::nullopt : yearFile(listName);
  if (!totalsMode && !listPath) return 0;
  // In totals mode there is one unit with an empty code at index 0; the reading loop starts with
  // unit 0.
  if (totalsMode) run.unitOf(std::string());

  // Every file to be replaced is checked for writing before anything is read.
  std::vector<std::string> targets = {*resultPath};
  if (withItems) targets.push_back(*itemPath);
  if (listPath) targets.push_back(*listPath);
  // A missing or read-only yearly directory or file: said in the yearly
  // report's own words, before anything is read.
  if (const auto yearDir = periodDirOf(root, t.code, 0); !yearDir || !os::dirExists(*yearDir))
    return fail(QStringLiteral("年报目录%1不存在,").arg(text::pathText(yearDir ? *yearDir : *resultPath)));
  for (const std::string& target : targets)
    if (!StagedFiles::writable(target)) return fail(QStringLiteral("文件%1不能写入,").arg(text::pathText(target)));

  // The periods, in order: their values summed, the latest value of each
  // kind "2" column kept.
  const int resultFirst = totalsMode ? 2 : 3;
  bool lastFileExists = false;
  for (int pi = 0; pi < periodCount_; ++pi) {
    const int period = periods_[static_cast<std::size_t>(pi)];
    const std::optional<std::string> path = periodFileOf(root, t.code, period, sourceName);
    const bool exists = path && os::fileExists(*path);
    // Only the last chosen period decides the latest values and the partial means.
    if (pi == periodCount_ - 1) lastFileExists = exists;
    if (!exists) continue;
    Data4* data = d4open(settings_, path->c_str());
    if (!data) {
      error4set(&settings_, 0);
      return fail(QStringLiteral("第%1期的数据文件%2不能读取,").arg(period).arg(text::pathText(*path)));
    }
    Field4* keyF = fieldNamed(data, keyField);
    Field4* lnF = fieldNamed(data, "LN");
    // Most periods hold the same units: a file's rows tell how many units
    // to make room for (more are still added one by one).
    if (!totalsMode && run.rowsPerKey > 0)
      run.reserveUnits(static_cast<std::size_t>(std::max<long>(0, d4recCount(data))) /
                       static_cast<std::size_t>(run.rowsPerKey));
    std::vector<SourceSlot> sourceSlots;
    // Slots are looked up for each period, because each period's file may have its own layout.
    for (const Run::Column& c : run.columns) sourceSlots.push_back(slotOf(data, firstColumn, c.name, c.dec));
    const std::size_t width = run.columns.size();
    std::string lastKey;
    int unit = totalsMode ? 0 : -1;
    for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1)) {
      // A file without LN, or without the key in unit mode, adds nothing.
      if (!lnF || (!totalsMode && !keyF)) break;
      if (d4deleted(data)) continue;
      const long ln = readLong(raw(data, lnF));
      // An LN outside 1..rowsPerKey is skipped, so it never indexes past the unit's block.
      if (ln < 1 || ln > run.rowsPerKey) continue;
      if (!totalsMode) {
        const std::string_view key = raw(data, keyF);
        // Each raw key is compared with the previous one, so the rows of one unit that follow each
        // other skip the trim and the lookup. Rows with a blank code are dropped.
        if (unit < 0 || key != lastKey) {
          const std::string code = text::trim(key);
          if (code.empty()) continue;
          lastKey = std::string(key);
          unit = run.unitOf(code);
        }
      }
      if (run.lastPeriodSeen[static_cast<std::size_t>(unit)] != pi) {
        run.lastPeriodSeen[static_cast<std::size_t>(unit)] = pi;
        ++run.periodsWithRows[static_cast<std::size_t>(unit)];
      }
      const std::size_t at = (static_cast<std::size_t>(unit) * run.rowsPerKey + (ln - 1));
      __int128* sums = &run.sums[at * width];
      __int128* lasts = run.lastColumns ? &run.lasts[at * run.lastColumns] : nullptr;
      const char* record = d4record(static_cast<const Data4*>(data));
      for (std::size_t c = 0; c < width; ++c) {
        const SourceSlot& s = sourceSlots[c];
        const __int128 v = s.offset < 0 ? 0 : s.scale.read(record + s.offset);
        sums[c] += v;
        // Later periods and later records overwrite the value, so the last one read wins.
        if (run.columns[c].lastSlot >= 0) lasts[run.columns[c].lastSlot] = v;
      }
    }
    d4close(data);
  }

  // The items of each period, summed on their own: a period whose data
  // file is missing still brings its item file.
  for (int pi = 0; withItems && pi < periodCount_; ++pi) {
    const int period = periods_[static_cast<std::size_t>(pi)];
    const std::optional<std::string> itemSource = periodFileOf(root, t.code, period, itemName);
    if (!itemSource || !os::fileExists(*itemSource)) continue;
    Data4* itemData = d4open(settings_, itemSource->c_str());
    if (!itemData) {
      error4set(&settings_, 0);
      return fail(
          QStringLiteral("第%1期的数据文件%2不能读取,").arg(period).arg(text::pathText(*itemSource)));
    }
    Field4* itemKey = totalsMode ? nullptr : fieldNamed(itemData, keyField);
    std::vector<Field4*> itemSlots;
    for (const Run::Item& it : run.items) itemSlots.push_back(fieldNamed(itemData, it.name));
    for (int rc = d4top(itemData); rc == 0; rc = d4skip(itemData, 1)) {
      if (d4deleted(itemData)) continue;
      std::string code;
      if (!totalsMode) {
        if (!itemKey) break;
        code = text::trim(raw(itemData, itemKey));
        if (code.empty()) continue;
      }
      const std::size_t at = static_cast<std::size_t>(run.itemKeyOf(code)) * run.items.size();
      for (std::size_t k = 0; k < run.items.size(); ++k) {
        Field4* f = itemSlots[k];
        if (!f) continue;
        if (numeric(run.items[k].type)) {
          // Numeric items are summed at the item's decimals, and only from numeric source fields.
          // A text slot that is still empty takes the next text, so the first non-blank one stays.
          if (numeric(f->type())) run.itemSums[at + k] += scaledValue(raw(itemData, f), run.items[k].dec);
        } else if (run.itemTexts[at + k].empty()) {
          run.itemTexts[at + k] = text::trimRight(raw(itemData, f));
        }
      }
      // In totals mode only the first record is read.
      if (totalsMode) break;  // the first item record holds the totals
    }
    d4close(itemData);
  }

  // The unit list's names come from the register; a unit it lacks (such as
  // a pseudo-unit) is folded but not listed.
  std::unordered_map<std::string, std::string> names;
  if (!totalsMode) {
    const std::string regPath = makeYearPath(keyField == "SA01" ? fileNameTable[fnSlist] : fileNameTable[fnMlist]);
    Data4* reg = os::fileExists(regPath) ? d4open(settings_, regPath.c_str()) : nullptr;
    // The register needs a code field and a name field; without them the whole fold fails.
    if (!reg || d4numFields(reg) < 2) {
      d4close(reg);
      error4set(&settings_, 0);
      return fail(QStringLiteral("单位总库%1不能读取,").arg(text::pathText(regPath)));
    }
    for (int rc = d4top(reg); rc == 0; rc = d4skip(reg, 1))
      if (!d4deleted(reg)) names.try_emplace(text::trim(d4fieldJ(reg, 1)->str()), d4fieldJ(reg, 2)->str());
    d4close(reg);
  }

  // Write the three files beside their places.
  StagedFiles staged(settings_);
  std::string problem;
  bool ok = false;
  if (Data4* fresh = staged.stage(*resultPath, toField4info(resultFields))) {
    ok = true;
    const std::size_t width = run.columns.size();
    std::vector<Field4*> fields;
    for (std::size_t c = 0; c < width; ++c) fields.push_back(d4fieldJ(fresh, resultFirst + static_cast<int>(c)));
    Field4* lnField = d4fieldJ(fresh, totalsMode ? 1 : 2);
    for (std::size_t u = 0; ok && u < run.units.size(); ++u) {
      // A unit missing from the last chosen period (whose file exists) gets
      // the mean and the latest value over the periods where it has rows.
      const bool inLast = !lastFileExists || run.lastPeriodSeen[u] == periodCount_ - 1;
      const long divisor = inLast ? periodCount_ : std::max(1, run.periodsWithRows[u]);
      for (int r = 0; ok && r < run.rowsPerKey; ++r) {
        ok = d4appendStart(fresh, 0) >= 0 && d4blank(fresh) >= 0 &&
             (totalsMode || d4fieldJ(fresh, 1)->assign(run.units[u]) >= 0) && lnField->assignLong(r + 1) >= 0;
        const std::size_t at = u * run.rowsPerKey + static_cast<std::size_t>(r);
        for (std::size_t c = 0; ok && c < width; ++c) {
          const Run::Column& col = run.columns[c];
          DecimalSum v = DecimalSum::ofScaled(run.sums[at * width + c], col.dec);
          if (col.kind == '1') v = v.dividedBy(divisor);
          if (col.kind == '2')
            v = DecimalSum::ofScaled(lastFileExists ? run.lasts[at * run.lastColumns + col.lastSlot] : 0, col.dec);
          // store fails when a value does not fit the field's width; problem then names the unit,
          // the LN and the column.
          if (!v.store(*fields[c])) {
            ok = false;
            problem = (totalsMode ? std::string() : run.units[u] + " ") + "LN " + std::to_string(r + 1) + " " +
                      col.name;
          }
        }
        ok = ok && d4append(fresh) >= 0;
      }
    }
  }
  if (ok && withItems) {
    Data4* fresh = staged.stage(*itemPath, toField4info(itemFields));
    ok = fresh != nullptr;
    // In unit mode, field 1 of an item record is the key.
    const int first = totalsMode ? 1 : 2;
    for (std::size_t u = 0; ok && u < run.itemKeys.size(); ++u) {
      ok = d4appendStart(fresh, 0) >= 0 && d4blank(fresh) >= 0 &&
           (totalsMode || d4fieldJ(fresh, 1)->assign(run.itemKeys[u]) >= 0);
      for (std::size_t k = 0; ok && k < run.items.size(); ++k) {
        const Run::Item& it = run.items[k];
        Field4* f = d4fieldJ(fresh, first + static_cast<int>(k));
        const std::size_t at = u * run.items.size() + k;
        if (!numeric(it.type)) {
          ok = f->assign(run.itemTexts[at]) >= 0;
        } else if (!DecimalSum::ofScaled(run.itemSums[at], it.dec).store(*f)) {
          ok = false;
          problem = (totalsMode ? std::string() : run.itemKeys[u] + " ") + it.name;
        }
      }
      ok = ok && d4append(fresh) >= 0;
    }
  }
  if (ok && listPath) {
    const bool comp = keyField != "SA01";
    Data4* fresh = staged.stage(*listPath, toField4info(comp ? compListFields() : baseListFields()));
    ok = fresh != nullptr;
    for (std::size_t u = 0; ok && u < run.units.size(); ++u) {
      const auto found = names.find(run.units[u]);
      // Units the register lacks are folded, but left out of the list.
      if (found == names.end()) continue;
      ok = startRecord(fresh, run.units[u]) && d4fieldJ(fresh, 2)->assign(found->second) >= 0 &&
           d4field(fresh, "STAT")->assign("2") >= 0 && (!comp || d4field(fresh, "HZ")->assign("1") >= 0) &&
           d4append(fresh) >= 0;
    }
  }
  // The commit replaces all the staged files together; on any failure they are thrown away.
  if (ok && staged.commit()) return 1;
  staged.discard();
  error4set(&settings_, 0);
  // A width overflow names the cell that did not fit; every other failure gets the general
  // message.
  if (!problem.empty())
    return fail(QStringLiteral("%1的年报数超出了字段宽度,").arg(text::decode(problem)));
  return fail(QStringLiteral("年报数据不能写入,"));
}

}  // namespace zemb
