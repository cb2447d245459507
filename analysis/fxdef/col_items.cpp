/*
 * Serves the item editor and the batch definition. It opens or creates COL.DBF and converts
 * between stored codes and what the forms show: QI period characters, TIMES powers of ten, H/L
 * cell references and STARTNO. It also lists a year's source tables from the box's TABLIST.DBF and
 * reads their definitions through diskTab, with analysis mode held off by PlainTableMode.
 */
#include "analysis/fxdef/col_items.h"

#include "analysis/environment/remote_env.h"
#include "analysis/fxdef/fx_registry.h"
#include "data/system/process_values.h"
#include "data/system/quiet_open.h"
#include "platform/dbf/dbf.h"
#include "platform/os/name_checks.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"

#include <cmath>
#include <cstdio>

namespace quelvora {

Data4* openColFile(Code4& settings, const std::string& tableDir) {
  const FIELD4INFO fields[] = {
      {"NAME", 'C', 40, 0},     {"YEAR", 'C', 4, 0},       {"TABNO", 'C', 6, 0},    {"TABNAME", 'C', 40, 0},
      {"QI", 'C', 1, 0},        {"CELL", 'C', 10, 0},      {"TMODE", 'C', 1, 0},    {"OTHER", 'N', 3, 0},
      {"COMPUTE", 'C', 127, 0}, {"GETORCPU", 'C', 1, 0},   {"ENABLE", 'C', 1, 0},   {"DSOUCRE", 'C', 1, 0},
      {"UNITKEY", 'C', 1, 0},   {"UNITSINFO", 'C', 30, 0}, {"MAX_ROW", 'N', 3, 0},  {"MAX_COL", 'N', 3, 0},
      {"STARTNO", 'N', 3, 0},   {"LEN", 'N', 2, 0},        {"DEC", 'N', 2, 0},      {"UNIT", 'C', 8, 0},
      {"C_UNIT", 'C', 8, 0},    {"TIMES", 'N', 15, 0},     {nullptr, 0, 0, 0}};
  // GETORCPU is the key field that openOrCreateTable looks for, so an existing file without it is
  // refused with null.
  return openOrCreateTable(settings, tableDir + kColName, fields, "GETORCPU");
}

QStringList periodList(std::string_view tableCode) {
  if (tableCode.empty()) return {};
  // Only the first letter counts. An "A" code gives two entries, "B" three, "C" five and "D"
  // thirteen.
  switch (tableCode[0]) {
    case 'A':
      return {QStringLiteral("全年 总计"), QStringLiteral("全年总计")};
    case 'B':
      return {QStringLiteral("全年总计"), QStringLiteral("上半年"), QStringLiteral("下半年")};
    case 'C':
      return {QStringLiteral("全年总计"), QStringLiteral("一季度"), QStringLiteral("二季度"), QStringLiteral("三季度"),
              QStringLiteral("四季度")};
    case 'D':
      return {QStringLiteral("全年总计"), QStringLiteral("一月"), QStringLiteral("二月"),   QStringLiteral("三月"),
              QStringLiteral("四月"),     QStringLiteral("五月"), QStringLiteral("六月"),   QStringLiteral("七月"),
              QStringLiteral("八月"),     QStringLiteral("九月"), QStringLiteral("十月"),   QStringLiteral("十一月"),
              QStringLiteral("十二月")};
    default:
      return {};
  }
}

std::string periodText(int index) {
  if (index < 0) return " ";
  // One character per index: 3 gives "3", 10 gives "A" and 12 gives "C". periodIndex reads back 0
  // to 12.
  if (index < 10) return std::string(1, static_cast<char>('0' + index));
  return std::string(1, static_cast<char>('A' + index - 10));
}

int periodIndex(std::string_view qi) {
  const std::string t = text::trim(qi);
  if (t.size() != 1) return -1;
  if (t[0] >= '0' && t[0] <= '9') return t[0] - '0';
  if (t[0] >= 'A' && t[0] <= 'C') return t[0] - 'A' + 10;
  return -1;
}

const QStringList& scaleNames() {
  static const QStringList names = {QStringLiteral("无"),   QStringLiteral("十"),   QStringLiteral("百"),
                                    QStringLiteral("千"),   QStringLiteral("万"),   QStringLiteral("十万"),
                                    QStringLiteral("百万"), QStringLiteral("千万"), QStringLiteral("亿")};
  return names;
}

double scaleTimes(int index) { return std::pow(10.0, index < 0 ? 0 : index); }

int scaleIndexOf(double times) {
  char digits[40];
  // TIMES is printed without decimals, and its digit count minus one is the index. 10000 has 5
  // digits and gives index 4, while 500 gives 2. Values below 1 count as 1 and give index 0, and
  // ten or more digits are capped at 8.
  std::snprintf(digits, sizeof digits, "%.0f", times < 1 ? 1 : times);
  const int index = static_cast<int>(std::string(digits).size()) - 1;
  return index > 8 ? 8 : index;
}

std::string defaultItemName(const std::string& rowName, const std::string& colName) {
  return text::trim(stripBlank(text::trim(rowName)) + "*" + colName);
}

std::string cellRef(int row, int col) { return "H" + std::to_string(row) + "L" + std::to_string(col); }

void splitCellRef(std::string_view cell, int& row, int& col) {
  row = col = 0;
  const std::string t = text::trim(cell);
  const std::size_t l = t.find('L');
  // Each number must be 1 to 5 digits, which keeps both results well within stoi's range.
  auto digits = [](std::string_view s) { return !s.empty() && s.size() < 6 && isDigitString(s) > 0; };
  // The text needs at least four characters, such as "H1L1". Otherwise, for example "H12" with no
  // L, both results stay 0.
  if (t.size() < 4 || t[0] != 'H' || l == std::string::npos) return;
  const std::string r = t.substr(1, l - 1), c = t.substr(l + 1);
  if (!digits(r) || !digits(c)) return;
  row = std::stoi(r);
  col = std::stoi(c);
}

int startNoFor(char dataSource, char itemSource, long ivarCount) {
  // Computed items start at 0. Supplementary items start at 3 for the direct sources 3 and 4, else
  // at 2. Cells start at 3, at 5 for source 4, or at 5 plus the variable count for source 3, so 12
  // variables give 17.
  if (itemSource == '1') return 0;
  const bool direct = dataSource == '3' || dataSource == '4';
  if (itemSource == '2') return direct ? 3 : 2;
  if (dataSource == '3') return 5 + static_cast<int>(ivarCount < 0 ? 0 : ivarCount);
  return direct ? 5 : 3;
}

long yearIvarCount(const std::string& boxPath, const std::string& year) {
  // The year is checked before it becomes part of a path; a bad year and a missing file both give
  // -1.
  if (!os::isYear(year)) return -1;
  const auto path = os::findExisting(boxPath + year + "/IVAR.DBF");
  if (!path) return -1;
  Code4 settings;
  return recordCountOf(settings, *path);
}

bool itemsComplete(Data4* col) {
  if (!col || d4recCount(col) == 0) return false;
  for (int rc = d4top(col); rc == 0; rc = d4skip(col, 1))
    if (text::trim(d4field(col, "YEAR")->str()).empty()) return false;
  return true;
}

std::string SourceTable::entry() const {
  char counts[32];
  std::snprintf(counts, sizeof counts, "-[%3dx%3d]-", rows, cols);
  return text::padRight(code, 6) + counts + name;
}

namespace {

// The source tables' own definition files are read with the analysis mode off.
struct PlainTableMode {
  // AnalysisMode is saved and cleared here; the destructor puts it back on every exit from the
  // scope, a throw included.
  PlainTableMode() : saved(AnalysisMode) { AnalysisMode = 0; }
  ~PlainTableMode() { AnalysisMode = saved; }
  int saved;
};

std::string raw(Data4* d, const char* name) {
  Field4* f = d4field(d, name);
  return f ? f->str() : std::string();
}

}  // namespace

bool listSourceTables(const std::string& boxPath, const std::string& year, char dataSource,
                      std::vector<SourceTable>& out) {
  out.clear();
  if (!os::isYear(year)) return false;
  const auto path = os::findExisting(boxPath + year + "/TABLIST.DBF");
  if (!path) return false;
  Code4 settings;
  Data4* list = openQuietly(settings, *path);
  if (!list) return false;
  PlainTableMode plain;
  diskTab def(list);
  def.setPath(boxPath + year + "/");
  for (int rc = d4top(list); rc == 0; rc = d4skip(list, 1)) {
    SourceTable t;
    t.code = text::trimRight(raw(list, "TA01"));
    // Records are skipped in three cases: a TA01 that is not a table code, a base-kind '0' table
    // for a base source, and a definition with no rows or no columns.
    if (!os::isTableCode(t.code)) continue;
    t.name = text::padRight(text::cut(raw(list, "TA02"), 40), 40);
    const std::string base = raw(list, "TA03");
    t.baseKind = base.empty() ? ' ' : base[0];
    if (isBaseSource(dataSource) && t.baseKind == '0') continue;
    def.setTableRow(t.code, t.name, t.baseKind, ' ', ' ', ' ');
    t.rows = def.rowCount;
    t.cols = def.colCount;
    if (t.rows <= 0 || t.cols <= 0) continue;
    // For a base source, a base-kind '1' table counts as a single row.
    if (isBaseSource(dataSource) && t.baseKind == '1') t.rows = 1;
    out.push_back(t);
  }
  code4close(&settings);
  return true;
}

SourceDefinition readSourceDefinition(const std::string& boxPath, const std::string& year,
                                      const SourceTable& table) {
  SourceDefinition d;
  // An invalid year or code returns an empty definition before either one is used in a path.
  if (!os::isYear(year) || !os::isTableCode(table.code)) return d;
  PlainTableMode plain;
  diskTab def(nullptr);
  def.setPath(boxPath + year + "/");
  def.code = table.code;
  def.useEp = 0;
  // Each part is filled only when its own read succeeds, so one failed part stays empty while the
  // others may still be filled.
  if (def.readColumns()) d.columns = def.repColumns;
  if (def.readRows())
    for (const repRow& r : def.repRows) d.rowNames.push_back(r.rowText);
  if (def.readTextItems()) d.items = def.repItems;
  return d;
}

}  // namespace quelvora
