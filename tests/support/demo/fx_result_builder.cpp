/*
 * Computes the answer to an analysis-table data request from the demo installation's period files.
 * remoteGetFxDataAnswer unpacks the request's registry, column and optional row tables into a
 * temporary folder, reads the column items, and asks a Source for each item's value per unit.
 * Source reads each data file it needs once and caches its records by unit. Units come from the
 * unit list of the first item's table and period, and rows are either one per unit or one per row
 * condition with optional detail rows. The result goes to Total.dbf, whose bytes travel back in
 * the answer, while every failure returns a status-0 answer with a reason.
 */
#include "support/demo/fx_result_builder.h"

#include "data/formula/expr4.h"
#include "data/system/quiet_open.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "support/mw_records.h"
#include "tables/period_files/period_file_sets.h"

#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace testsupport {

namespace {

using Text = std::string;

// One column item as COL.DBF gives it.
struct Item {
  Text table;
  int period = 0;  // 0: every period of the year added up
  int row = 1, col = 1;
  // Field number where column 1 sits in a data record; a cell's field is startNo + col - 1, so the
  // default 3 puts column 1 at field 3.
  int startNo = 3;
  char source = '0';  // '0' cell, '2' supplementary item, '1' computed (left 0 here)
  // For supplementary items, other is the item's position, added to startNo as col is for cells.
  int other = 0;
  // Capped at 6 when it sizes the result field.
  int dec = 0;
};

// The values of the units of one file: unit code -> its records' fields.
using UnitRecords = std::map<Text, std::vector<std::vector<double>>>;

// Holds one settings object for the opens below and calls code4close on it when destroyed, on
// every return path.
struct Files {
  Code4 settings;
  Files() { settings.errOpen = 0; }
  ~Files() { code4close(&settings); }
};

// Field 1 is the unit code and fields 2 onward are read as numbers; each vector is indexed by
// field number, so slots 0 and 1 stay 0, and a unit's records keep file order. A missing file
// gives an empty map, and every value read from it is 0.
UnitRecords readUnitRecords(Code4& settings, const std::string& path) {
  UnitRecords out;
  Data4* d = openQuietly(settings, path);
  if (!d) return out;
  const int fields = d4numFields(d);
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
    std::vector<double> values(static_cast<std::size_t>(fields) + 1, 0.0);
    for (int j = 2; j <= fields; ++j) values[static_cast<std::size_t>(j)] = d4fieldJ(d, j)->getDouble();
    out[text::trim(d4fieldJ(d, 1)->str())].push_back(std::move(values));
  }
  d4close(d);
  return out;
}

class Source {
 public:
  Source(const std::string& yearDir, bool base) : yearDir_(yearDir), base_(base) {}

  // The item's value for one unit.
  double value(const Item& item, const Text& unit) {
    // Computed items are not evaluated here and give 0.
    if (item.source == '1') return 0;
    // Period 0 adds periods 1 to 12; a period without paths or data contributes 0.
    if (item.period > 0) return valueIn(item, item.period, unit);
    double sum = 0;
    for (int p = 1; p <= 12; ++p) sum += valueIn(item, p, unit);
    return sum;
  }
  std::optional<PeriodPaths> paths(const Text& table, int period) const {
    return periodPathsOf(yearDir_, table, period);
  }
  std::string unitList(const PeriodPaths& p) const { return base_ ? p.ssele : p.msele; }

 private:
  double valueIn(const Item& item, int period, const Text& unit) {
    const auto p = paths(item.table, period);
    if (!p) return 0;
    const bool supplementary = item.source == '2';
    // Supplementary items come from the item file, cells from the data file, each in the base or
    // comprehensive set fixed at construction.
    const std::string path = supplementary ? (base_ ? p->sdata1 : p->mdata1) : (base_ ? p->sdata : p->mdata);
    auto cached = files_.find(path);
    // Each file is read once per Source; the cache key is the full path, so different periods are
    // cached apart.
    if (cached == files_.end()) cached = files_.emplace(path, readUnitRecords(files.settings, path)).first;
    const auto rows = cached->second.find(unit);
    if (rows == cached->second.end()) return 0;
    // A cell HnLm uses the unit's record n-1, a supplementary item always its first record; for
    // example H2L3 with startNo 3 reads record 1, field 5.
    const int recordIndex = supplementary ? 0 : item.row - 1;
    const int field = supplementary ? item.startNo + item.other - 1 : item.startNo + item.col - 1;
    if (recordIndex < 0 || recordIndex >= static_cast<int>(rows->second.size())) return 0;
    const auto& values = rows->second[static_cast<std::size_t>(recordIndex)];
    // Fields below 2 and fields past the record give 0.
    return field >= 2 && field < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(field)] : 0;
  }

  std::string yearDir_;
  bool base_;
  Files files;
  // Cache of read files by path, apart from files, whose settings the reads open with.
  std::map<std::string, UnitRecords> files_;
};

// Writes a blob from the request into the temporary folder so the engine can open it as a table.
std::string writeBytes(const QTemporaryDir& dir, const char* name, const std::string& bytes) {
  const std::string path = dir.path().toStdString() + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

Text fieldText(Data4* d, const char* name) {
  Field4* f = d4field(d, name);
  return f ? text::trim(f->str()) : Text();
}

int fieldInt(Data4* d, const char* name) {
  Field4* f = d4field(d, name);
  return f ? static_cast<int>(f->getLong()) : 0;
}

// A status-0 answer line carrying the reason converted to GB2312.
QByteArray refuse(const char* utf8) { return "OK " + mwRecords({"0", text::gbLiteral(utf8)}) + "\r\n"; }

struct ResultRow {
  Text name;
  bool detail = false;
  std::vector<double> values;
};

}  // namespace

QByteArray remoteGetFxDataAnswer(const std::string& yearDir, exchange::TMWBuffer& request) {
  std::string tabNo, registryBytes, colBytes, rowBytes;
  bool withRows = false;
  try {
    // Field 1 is the analysis table number, 3 the registry table, 4 the column items and 5, when
    // present, the row conditions; any exception from the buffer becomes a refusal.
    request.First();
    tabNo = text::trim(request.GetFields(1));
    registryBytes = request.GetFieldBytes(3);
    colBytes = request.GetFieldBytes(4);
    withRows = request.IsValidFields(5);
    if (withRows) rowBytes = request.GetFieldBytes(5);
  } catch (const std::exception&) {
    return refuse("请求无法识别!");
  }
  QTemporaryDir dir;
  Files files;
  Data4* reg = openQuietly(files.settings, writeBytes(dir, "FXREG.DBF", registryBytes));
  Data4* col = openQuietly(files.settings, writeBytes(dir, "COL.DBF", colBytes));
  if (!reg || !col) return refuse("分析表定义文件无法读取!");
  // Without a matching registry row the source is '2' and there is no total row; with several
  // matches the last one wins.
  char dataSource = '2';
  bool haveTotal = false;
  for (int rc = d4top(reg); rc == 0; rc = d4skip(reg, 1))
    if (fieldText(reg, "TABNO") == tabNo) {
      const Text ds = fieldText(reg, "DSOURCE");
      dataSource = ds.empty() ? '2' : ds[0];
      haveTotal = fieldText(reg, "HAVETOTAL") == "1";
    }
  std::vector<Item> items;
  for (int rc = d4top(col); rc == 0; rc = d4skip(col, 1)) {
    Item it;
    it.table = fieldText(col, "TABNO");
    // An empty QI means period 0, every period added up.
    it.period = fieldText(col, "QI").empty() ? 0 : std::atoi(fieldText(col, "QI").c_str());
    const Text cell = fieldText(col, "CELL");
    // CELL is read as H<row>L<col>; a part that cannot be read keeps its default of 1.
    std::sscanf(cell.c_str(), "H%dL%d", &it.row, &it.col);
    it.startNo = fieldInt(col, "STARTNO");
    const Text src = fieldText(col, "GETORCPU");
    it.source = src.empty() ? '0' : src[0];
    it.other = fieldInt(col, "OTHER");
    it.dec = fieldInt(col, "DEC");
    items.push_back(it);
  }
  if (items.empty()) return refuse("分析表没有宾栏项目!");

  // The units: those of the first item's table and period.
  const bool base = dataSource == '1' || dataSource == '3';
  Source source(yearDir, base);
  // An all-year first item looks for its units in period 1.
  const auto first = source.paths(items[0].table, items[0].period > 0 ? items[0].period : 1);
  Data4* units = first ? openQuietly(files.settings, source.unitList(*first)) : nullptr;
  if (!units) return refuse("替身服务器找不到数据源的单位列表!");
  auto unitValues = [&](const Text& code) {
    std::vector<double> v;
    for (const Item& it : items) v.push_back(source.value(it, code));
    return v;
  };
  auto add = [](std::vector<double>& to, const std::vector<double>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) to[i] += v[i];
  };

  std::vector<ResultRow> rows;
  std::vector<double> all(items.size(), 0.0);
  // The grand total adds every listed unit before any row selection; it becomes a row only with
  // HAVETOTAL.
  for (int rc = d4top(units); rc == 0; rc = d4skip(units, 1)) add(all, unitValues(text::trim(d4fieldJ(units, 1)->str())));
  if (haveTotal) rows.push_back({text::gbLiteral("总计"), false, all});
  // Without a row table each unit becomes a detail row named by field 2 of the unit list.
  if (!withRows) {
    for (int rc = d4top(units); rc == 0; rc = d4skip(units, 1))
      rows.push_back({text::trim(d4fieldJ(units, 2)->str()), true, unitValues(text::trim(d4fieldJ(units, 1)->str()))});
  } else {
    // The unit-code condition selects the units of a row; the stand-in does
    // not evaluate conditions on classification codes.
    Data4* conditions = openQuietly(files.settings, writeBytes(dir, "ROW.DBF", rowBytes));
    if (!conditions) return refuse("甲栏条件文件无法读取!");
    for (int rc = d4top(conditions); rc == 0; rc = d4skip(conditions, 1)) {
      const Text condition = text::trim(d4fieldJ(conditions, 3)->str());
      // The condition is parsed against the unit list; an empty condition selects every unit, one
      // that fails to parse selects none, and the error code is cleared so the failure does not
      // linger in the shared settings.
      Expr4Ptr expr(condition.empty() ? nullptr : expr4parseLow(units, condition));
      files.settings.errorCode = 0;
      ResultRow row{text::trim(d4fieldJ(conditions, 1)->str()), false, std::vector<double>(items.size(), 0.0)};
      std::vector<ResultRow> details;
      for (int u = d4top(units); u == 0; u = d4skip(units, 1)) {
        // The expression is evaluated on the unit list's current record, which this loop moves.
        if (!condition.empty() && (!expr || expr4true(expr.get()) != 1)) continue;
        const auto v = unitValues(text::trim(d4fieldJ(units, 1)->str()));
        add(row.values, v);
        details.push_back({text::trim(d4fieldJ(units, 2)->str()), true, v});
      }
      rows.push_back(row);
      // Field 4 equal to "1" adds the row's units as detail rows right after it; a row table with
      // fewer than four fields never does.
      if (d4numFields(conditions) >= 4 && text::trim(d4fieldJ(conditions, 4)->str()) == "1")
        rows.insert(rows.end(), details.begin(), details.end());
    }
  }

  // Total.dbf holds SA01 (left blank), the row name, a line number, the detail flag, then A1, A2
  // and so on, one per item, 18 wide with at most 6 decimals.
  Field4info fields;
  fields.add("SA01", 'C', 9);
  fields.add("HNAME", 'C', 60);
  fields.add("LN", 'N', 6);
  fields.add("ISDETAIL", 'C', 1);
  for (std::size_t i = 0; i < items.size(); ++i)
    fields.add(("A" + std::to_string(i + 1)).c_str(), 'N', 18, std::min(items[i].dec, 6));
  const std::string totalPath = dir.path().toStdString() + "/Total.dbf";
  Data4* total = d4create(files.settings, totalPath.c_str(), fields);
  if (!total) return refuse("替身服务器无法写出结果表!");
  long ln = 0;
  for (const ResultRow& r : rows) {
    d4appendStart(total, 0);
    d4blank(total);
    d4fieldJ(total, 2)->assign(r.name);
    // LN counts every written row from 1, the total row included.
    d4fieldJ(total, 3)->assignDouble(static_cast<double>(++ln));
    d4fieldJ(total, 4)->assign(r.detail ? "1" : "0");
    for (std::size_t i = 0; i < r.values.size(); ++i) d4fieldJ(total, static_cast<int>(i) + 5)->assignDouble(r.values[i]);
    d4append(total);
  }
  // The table is closed before its bytes are read back.
  d4close(total);
  std::ifstream in(totalPath, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Status "1" with the file's bytes as a blob field.
  return "OK " + mwRecords({"1"}, &bytes) + "\r\n";
}

}  // namespace testsupport
