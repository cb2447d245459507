/*
 * Computes the answer to a transcription-table request from the demo installation's period files.
 * getGuoluDataAnswer reads one table row for every unit and lays it out either by units, over
 * pages of a fixed size, or by period, one page per unit. answerWith writes the pages to
 * VMSELE.DBF and their lines to VTTAL.DBF in a temporary folder and returns both files' bytes.
 * readUnits and readRow read the installation files, and valuesOf puts a unit's values into the
 * order of the table's columns, filling 0 for any missing one.
 */
#include "support/demo/guolu_data_builder.h"

#include "data/dialogs/period_choice.h"
#include "data/system/quiet_open.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "support/installation.h"
#include "support/mw_records.h"
#include "tables/definition/disk_tab.h"
#include "tables/period_files/period_file_sets.h"

#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace testsupport {

namespace {

using Text = std::string;
// Code of the pseudo-unit that holds the base totals in comprehensive unit lists.
constexpr const char* kBaseTotalUnit = "999999998";

struct Unit {
  Text code;
  Text name;
};

// Settings for this file's reads and writes: no error on failed opens and safety off so creates
// can replace files; code4close runs on destruction.
struct Settings {
  Code4 code4;
  Settings() {
    code4.errOpen = 0;
    code4.autoOpen = 0;
    code4.safety = 0;
  }
  ~Settings() { code4close(&code4); }
};

// Field 1 is the unit code, field 2 the name when the list has one.
std::vector<Unit> readUnits(Code4& settings, const std::string& path) {
  std::vector<Unit> out;
  Data4* d = openQuietly(settings, path);
  if (!d) return out;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1))
    out.push_back({text::trim(d4fieldJ(d, 1)->str()), d4numFields(d) >= 2 ? text::trim(d4fieldJ(d, 2)->str()) : Text()});
  d4close(d);
  return out;
}

// One table row (LN = row) of every unit of a data file: unit -> the
// values of the columns by field name.
using RowValues = std::map<Text, std::map<Text, double>>;

// Collects the records of the chosen row, matching every field from 3 on by its trimmed name, so
// columns are found by code rather than position.
RowValues readRow(Code4& settings, const std::string& path, int row) {
  RowValues out;
  Data4* d = openQuietly(settings, path);
  if (!d) return out;
  Field4* ln = d4field(d, "LN");
  std::map<Text, int> seen;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
    const Text unit = text::trim(d4fieldJ(d, 1)->str());
    // LN picks the row when the file has it; otherwise a unit's n-th record in file order counts
    // as row n.
    const int at = ln ? static_cast<int>(ln->getLong()) : ++seen[unit];
    if (at != row) continue;
    auto& values = out[unit];
    for (int j = 3; j <= d4numFields(d); ++j) {
      Field4* f = d4fieldJ(d, j);
      values[text::trim(f->name())] = f->getDouble();
    }
  }
  d4close(d);
  return out;
}

QByteArray refuse(const char* utf8) { return "OK " + mwRecords({"0", text::gbLiteral(utf8)}) + "\r\n"; }

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A row of the transcription: its label, the unit it belongs to, its values.
struct Line {
  Text label;
  Text unit;
  std::vector<double> values;
  // False marks padding lines that fill a page's last rows; they get no LN and no values.
  bool data = true;
};

// A page of VMSELE.DBF and its lines in VTTAL.DBF.
struct Page {
  Text key;
  Text title;
  std::vector<Line> lines;
};

// VMSELE gets one record per page (key, title) and VTTAL one per line, keyed by its page; each
// column becomes a numeric field named by its code, at least 10 wide with at most 6 decimals.
QByteArray answerWith(const std::vector<repColumn>& columns, const std::vector<Page>& pages) {
  QTemporaryDir dir;
  Settings s;
  Field4info pageFields;
  pageFields.add("MA01", 'C', 9);
  pageFields.add("MA02", 'C', 40);
  Field4info rowFields;
  rowFields.add("MA01", 'C', 9);
  rowFields.add("MA02", 'C', 40);
  rowFields.add("LN", 'N', 6);
  rowFields.add("UNIT", 'C', 9);
  for (const repColumn& c : columns)
    rowFields.add(c.colCode.c_str(), 'N', std::max<int>(c.colWidth, 10), std::min<int>(c.colDec, 6));
  const std::string vmselePath = dir.path().toStdString() + "/VMSELE.DBF";
  const std::string vttalPath = dir.path().toStdString() + "/VTTAL.DBF";
  Data4* sele = d4create(s.code4, vmselePath.c_str(), pageFields);
  Data4* rows = d4create(s.code4, vttalPath.c_str(), rowFields);
  if (!sele || !rows) return refuse("替身服务器无法写出过录表!");
  for (const Page& p : pages) {
    d4appendStart(sele, 0);
    d4blank(sele);
    d4fieldJ(sele, 1)->assign(p.key);
    d4fieldJ(sele, 2)->assign(p.title);
    d4append(sele);
    // LN restarts at 1 on each page and counts only data lines.
    long ln = 0;
    for (const Line& l : p.lines) {
      d4appendStart(rows, 0);
      d4blank(rows);
      d4fieldJ(rows, 1)->assign(p.key);
      d4fieldJ(rows, 2)->assign(l.label);
      // Padding rows keep LN blank (it reads 0): they carry no data.
      if (l.data) d4fieldJ(rows, 3)->assignDouble(static_cast<double>(++ln));
      d4fieldJ(rows, 4)->assign(l.unit);
      if (l.data)
        for (std::size_t i = 0; i < l.values.size(); ++i) d4fieldJ(rows, static_cast<int>(i) + 5)->assignDouble(l.values[i]);
      d4append(rows);
    }
  }
  d4close(sele);
  d4close(rows);
  // Both files are closed first; the buffer holds status "1", then VTTAL's bytes and then
  // VMSELE's.
  exchange::TMWBuffer b;
  b.SetDataBufferSize(256);
  b.SetAutoExpand(256);
  b.Rewrite();
  b.WriteFields(true, std::vector<exchange::MWValue>{exchange::MWValue(std::string("1"))});
  b.AppendBinaryField(exchange::mwBlob, fileBytes(vttalPath));
  b.AppendBinaryField(exchange::mwBlob, fileBytes(vmselePath));
  return "OK " + QByteArray::fromStdString(std::string(b.Payload())) + "\r\n";
}

// A null map, as for a unit without a record in that period, gives 0 for every column.
std::vector<double> valuesOf(const std::vector<repColumn>& columns, const std::map<Text, double>* values) {
  std::vector<double> out;
  for (const repColumn& c : columns) {
    double v = 0;
    if (values) {
      const auto it = values->find(c.colCode);
      if (it != values->end()) v = it->second;
    }
    out.push_back(v);
  }
  return out;
}

int toInt(const std::string& s) { return std::atoi(text::trim(s).c_str()); }

}  // namespace

QByteArray getGuoluDataAnswer(const std::string& yearDir, exchange::TMWBuffer& request) {
  bool byPeriod = false;
  Text code;
  int rowsPerPage = 1, row = 1, source = 1, sortMode = 3, totals = 0, period = 1;
  try {
    request.First();
    // A first field "QI" asks for the by-period layout with code, row and totals; otherwise fields
    // 1 to 7 give code, rows per page, row, source, sort mode, totals and period.
    byPeriod = request.GetFields(1) == "QI";
    if (byPeriod) {
      code = text::trim(request.GetFields(2));
      row = toInt(request.GetFields(3));
      totals = toInt(request.GetFields(4));
    } else {
      code = text::trim(request.GetFields(1));
      rowsPerPage = toInt(request.GetFields(2));
      row = toInt(request.GetFields(3));
      source = toInt(request.GetFields(4));
      sortMode = toInt(request.GetFields(5));
      totals = toInt(request.GetFields(6));
      period = toInt(request.GetFields(7));
    }
  } catch (const std::exception&) {
    return refuse("请求无法识别!");
  }
  diskTab def(nullptr);
  def.root = yearDir;
  def.code = code;
  // Only the columns are read from the definition; a table without columns is refused.
  if (!def.readColumns() || def.repColumns.empty()) return refuse("替身服务器没有这张表的定义!");
  // The table-list row: whether the table has a base part.
  char baseKind = '0';
  {
    Settings s;
    if (Data4* list = openQuietly(s.code4, yearDir + "TABLIST.DBF")) {
      for (int rc = d4top(list); rc == 0; rc = d4skip(list, 1))
        if (text::trim(d4fieldJ(list, 1)->str()) == code) baseKind = text::trim(d4fieldJ(list, 3)->str()).c_str()[0];
      d4close(list);
    }
  }
  const int periods = periodCount(code);
  Settings s;

  if (!byPeriod) {
    // Rows per page must be from 1 to 40.
    if (rowsPerPage < 1 || rowsPerPage > 40) return refuse("每页行数不对!");
    // Source 0 asks for the base units, any other value for the comprehensive ones.
    const bool base = source == 0;
    if (base && baseKind == '0') return refuse("此表无基层表!");
    // Period 0 means every period, and the unit list is then taken from period 1.
    const auto listed = periodPathsOf(yearDir, code, period > 0 ? period : 1);
    if (!listed) return refuse("期别不对!");
    std::vector<Unit> units = readUnits(s.code4, base ? listed->ssele : listed->msele);
    // The base-total pseudo-unit stays only when totals are requested.
    std::erase_if(units, [&](const Unit& u) { return u.code == kBaseTotalUnit && !totals; });
    // Sort mode 1 orders by code and 2 by name, stably, so equal keys keep list order; any other
    // mode keeps the list order.
    if (sortMode == 1) std::stable_sort(units.begin(), units.end(), [](auto& a, auto& b) { return a.code < b.code; });
    if (sortMode == 2) std::stable_sort(units.begin(), units.end(), [](auto& a, auto& b) { return a.name < b.name; });
    // The base table of one row per unit has its single row only.
    const int dataRow = base && baseKind == '1' ? 1 : row;
    std::vector<RowValues> data;
    // One RowValues per period read, only the given period or 1 to periods when it is 0; each
    // unit's line adds them up.
    for (int p = period > 0 ? period : 1; p <= (period > 0 ? period : periods); ++p) {
      const auto paths = periodPathsOf(yearDir, code, p);
      data.push_back(paths ? readRow(s.code4, base ? paths->sdata : paths->mdata, dataRow) : RowValues{});
    }
    std::vector<Page> pages;
    for (std::size_t i = 0; i < units.size(); ++i) {
      // A page starts every rowsPerPage units, with keys counting from 100000001 and numbered
      // titles; for example 5 units at 2 per page make three pages holding 2, 2 and 1 units.
      if (i % static_cast<std::size_t>(rowsPerPage) == 0) {
        const std::size_t n = pages.size() + 1;
        pages.push_back({std::to_string(100000000 + n), text::gbLiteral("第") + std::to_string(n) + text::gbLiteral("页"), {}});
      }
      std::vector<double> sum(def.repColumns.size(), 0.0);
      for (const RowValues& d : data) {
        const auto it = d.find(units[i].code);
        const auto v = valuesOf(def.repColumns, it == d.end() ? nullptr : &it->second);
        for (std::size_t k = 0; k < sum.size(); ++k) sum[k] += v[k];
      }
      pages.back().lines.push_back({units[i].name, units[i].code, sum, true});
    }
    // The last page is filled with padding lines to a full page; in the example the third page
    // gets one.
    if (!pages.empty())
      while (pages.back().lines.size() < static_cast<std::size_t>(rowsPerPage)) pages.back().lines.push_back({"", "", {}, false});
    return answerWith(def.repColumns, pages);
  }

  // By period: the base units when the table has a base part, otherwise the
  // comprehensive units (without the base totals).
  const auto first = periodPathsOf(yearDir, code, 1);
  // The by-period layout takes its unit list from period 1's files.
  if (!first) return refuse("表号不对!");
  const bool base = baseKind != '0';
  std::vector<Unit> units = readUnits(s.code4, base ? first->ssele : first->msele);
  // The pseudo-unit is dropped here whatever totals says.
  std::erase_if(units, [](const Unit& u) { return u.code == kBaseTotalUnit; });
  const int dataRow = base && baseKind == '1' ? 1 : row;
  std::vector<RowValues> data;
  for (int p = 1; p <= periods; ++p) {
    const auto paths = periodPathsOf(yearDir, code, p);
    data.push_back(paths ? readRow(s.code4, base ? paths->sdata : paths->mdata, dataRow) : RowValues{});
  }
  // Period names depend on the table code's first letter, 'A' for an empty code; periods beyond
  // the names get an empty label.
  const auto& names = periodNamesFor(code.empty() ? 'A' : code[0]);
  std::vector<Page> pages;
  for (const Unit& u : units) {
    Page page{u.code, u.name, {}};
    std::vector<double> total(def.repColumns.size(), 0.0);
    // One line per period in order, each with its own values, while total adds them up.
    for (int p = 0; p < periods; ++p) {
      const auto it = data[static_cast<std::size_t>(p)].find(u.code);
      const auto v = valuesOf(def.repColumns, it == data[static_cast<std::size_t>(p)].end() ? nullptr : &it->second);
      for (std::size_t k = 0; k < total.size(); ++k) total[k] += v[k];
      const char* name = static_cast<std::size_t>(p) < names.size() ? names[static_cast<std::size_t>(p)] : "";
      page.lines.push_back({text::gbLiteral(name), u.code, v, true});
    }
    // With totals, the year-total line goes first, before the period lines.
    if (totals) page.lines.insert(page.lines.begin(), Line{text::gbLiteral("全年总计"), u.code, total, true});
    pages.push_back(std::move(page));
  }
  return answerWith(def.repColumns, pages);
}

}  // namespace testsupport
