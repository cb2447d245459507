/*
 * Builds an installation on disk from an InstallationSpec: a BIN directory with SYSINI, REG and
 * YEAR tables, a year directory holding the table list, table status, the two unit registers, the
 * variables and their codes, the captions and the between formulas, and one directory per table
 * with period subdirectories and its .rep files. makeDbf writes every table, and buildInstallation
 * chains each result into one flag, so a failed table makes the whole build report false.
 * sampleInstallation supplies a plan with two tables whose texts are stored as GB2312.
 */
#include "support/installation.h"

#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"

#include <QString>
#include <cstdio>
#include <filesystem>

namespace testsupport {
namespace {

// One column of a table to create: its name, dBase type letter, length and decimals.
struct Field {
  std::string name;
  char type;
  int len;
  int dec;
};
using Row = std::vector<std::string>;

// Creates the table, then appends one record per row, putting row cells into fields in order:
// cells past the field count are ignored, and fields past the row stay blank. Once a step fails,
// the && skips later assignments and appends.
bool makeDbf(const std::string& path, const std::vector<Field>& fields, const std::vector<Row>& rows) {
  Code4 settings;
  settings.autoOpen = 0;
  settings.safety = 0;
  settings.errOpen = 0;
  settings.errOff = 1;
  Field4info info;
  for (const auto& f : fields) info.add(f.name.c_str(), f.type, f.len, f.dec);
  Data4* data = d4create(settings, path.c_str(), info);
  if (!data || settings.errorCode < 0) return false;
  bool ok = true;
  for (const auto& row : rows) {
    d4appendStart(data, 0);
    d4blank(data);
    for (std::size_t j = 0; j < row.size() && j < fields.size(); ++j)
      ok = ok && d4fieldJ(data, static_cast<int>(j + 1))->assign(row[j]) >= 0;
    ok = ok && d4append(data) >= 0;
  }
  // d4close is evaluated before ok, so the table is closed even after an earlier failure.
  ok = d4close(data) >= 0 && ok;
  return ok;
}

// Turns a UTF-8 literal into the GB2312 bytes the tables hold.
std::string gb(const char* utf8) { return *text::encode(QString::fromUtf8(utf8)); }

// Pads to at least two digits: 3 gives "03", 12 gives "12", and 123 stays "123".
std::string twoDigits(int n) {
  const std::string digits = std::to_string(n);
  return digits.size() < 2 ? "0" + digits : digits;
}

// Register columns are prefix01 (code, 9), prefix02 (short name, 30) and prefix03 (full name, 60),
// then one column per variable, named by its letter and as wide as its code. With "SA" and H(7),
// Q(6) this gives SA01, SA02, SA03, H, Q.
std::vector<Field> registerFields(const char* prefix, const InstallationSpec& plan) {
  std::vector<Field> f = {{std::string(prefix) + "01", 'C', 9, 0},
                          {std::string(prefix) + "02", 'C', 30, 0},
                          {std::string(prefix) + "03", 'C', 60, 0}};
  for (const auto& v : plan.ivars) f.push_back({std::string(1, v.letter), 'C', v.codeLength, 0});
  return f;
}

// A unit's variable codes follow its three names in the same order as plan.ivars, so they line up
// with registerFields' columns.
std::vector<Row> registerRows(const std::vector<UnitSpec>& units) {
  std::vector<Row> rows;
  for (const auto& u : units) {
    Row r = {u.code, u.shortName, u.fullName};
    r.insert(r.end(), u.varCodes.begin(), u.varCodes.end());
    rows.push_back(r);
  }
  return rows;
}

}  // namespace

// The period count comes from the table code's first letter: B gives 2, C gives 4, D gives 12, and
// any other letter or an empty code gives 1. For example, "D10101" gives 12.
int periodCount(const std::string& code) {
  switch (code.empty() ? 'A' : code[0]) {
    case 'B': return 2;
    case 'C': return 4;
    case 'D': return 12;
    default: return 1;
  }
}

// For example, period 3 of "D10101" is tableDir("D10101") + "03/".
std::string Installation::periodDir(const std::string& code, int period) const {
  return tableDir(code) + twoDigits(period) + "/";
}

bool buildInstallation(const std::string& root, const InstallationSpec& plan, Installation* out) {
  namespace fs = std::filesystem;
  Installation inst;
  inst.root = root;
  inst.yearDir = root + "/" + plan.year + "/";
  std::error_code ec;
  fs::create_directories(root + "/BIN", ec);
  fs::create_directories(inst.yearDir + "TEMP", ec);
  // A directory error ends the build before any table is written, and out is left untouched.
  if (ec) return false;

  bool ok = true;
  if (plan.withSysini)
    ok = ok && makeDbf(root + "/BIN/SYSINI.DBF", {{"SYSNO", 'C', 10, 0}, {"YEAR", 'C', 4, 0}},
                       {{"1", plan.year}});
  if (plan.withReg) {
    // In the order a package carries the fields: field 4 (the area code) is
    // carried but never shown, address and postcode are fields 5 and 6.
    Row reg = {plan.unitCode, plan.unitName, std::string(1, plan.level)};
    reg.insert(reg.end(), plan.unitDetails.begin(), plan.unitDetails.end());
    ok = ok && makeDbf(root + "/BIN/REG.DBF",
                       {{"UNITCODE", 'C', 9, 0}, {"UNITNAME", 'C', 40, 0}, {"LEVEL", 'C', 1, 0},
                        {"AREACODE", 'C', 6, 0}, {"ADDRESS", 'C', 40, 0}, {"POSTCODE", 'C', 6, 0},
                        {"PHONE", 'C', 20, 0}, {"FAX", 'C', 20, 0}, {"CONTACT", 'C', 10, 0}},
                       {reg});
  }
  // The plan's year is always the first record of YEAR.DBF, followed by otherYears in order.
  std::vector<Row> years = {{plan.year}};
  for (const auto& y : plan.otherYears) years.push_back({y});
  ok = ok && makeDbf(root + "/BIN/YEAR.DBF", {{"YEAR", 'C', 4, 0}}, years);

  const std::string& y = inst.yearDir;
  std::vector<Row> tablist, tabstat;
  for (const auto& t : plan.tables) {
    tablist.push_back({t.code, t.name, std::string(1, t.baseKind), std::string(1, t.dataKind),
                       std::string(1, t.kind5), std::string(1, t.level)});
    // Each table gets one status record per period, numbered from "01", with all seven flags "0".
    // A quarterly table gets four.
    for (int p = 1; p <= periodCount(t.code); ++p)
      tabstat.push_back({t.code, twoDigits(p), "0", "0", "0", "0", "0", "0", "0"});
  }
  ok = ok && makeDbf(y + "TABLIST.DBF",
                     {{"TA01", 'C', 6, 0}, {"TA02", 'C', 40, 0}, {"TA03", 'C', 1, 0},
                      {"TA04", 'C', 1, 0}, {"TA05", 'C', 1, 0}, {"TA06", 'C', 1, 0}},
                     tablist);
  ok = ok && makeDbf(y + "TABSTAT.DBF",
                     {{"TA01", 'C', 6, 0}, {"PERIOD", 'C', 2, 0}, {"S3", 'C', 1, 0}, {"S4", 'C', 1, 0},
                      {"S5", 'C', 1, 0}, {"S6", 'C', 1, 0}, {"S7", 'C', 1, 0}, {"S8", 'C', 1, 0},
                      {"S9", 'C', 1, 0}},
                     tabstat);
  ok = ok && makeDbf(y + "SLIST.DBF", registerFields("SA", plan), registerRows(plan.baseUnits));
  ok = ok && makeDbf(y + "MLIST.DBF", registerFields("MA", plan), registerRows(plan.compUnits));

  std::vector<Row> ivar, icode;
  for (const auto& v : plan.ivars) {
    ivar.push_back({std::string(1, v.letter), v.name, std::to_string(v.codeLength), v.segments});
    icode.push_back({std::string(1, v.letter), std::string(v.codeLength, '0'), v.name});
  }
  ok = ok && makeDbf(y + "IVAR.DBF",
                     {{"IA01", 'C', 1, 0}, {"IA02", 'C', 30, 0}, {"IA03", 'C', 1, 0}, {"IA04", 'C', 3, 0}},
                     ivar);
  ok = ok && makeDbf(y + "ICODE.DBF", {{"IB01", 'C', 1, 0}, {"IB02", 'C', 9, 0}, {"IB03", 'C', 40, 0}},
                     icode);
  std::vector<Row> control;
  for (const auto& [db, caption] : plan.captions) control.push_back({db, caption});
  ok = ok && makeDbf(y + "CONTROL.DBF", {{"DATABASE", 'C', 12, 0}, {"Explain", 'C', 40, 0}}, control);
  std::vector<Row> between;
  for (const auto& f : plan.betweenFormulas) between.push_back({f});
  ok = ok && makeDbf(y + "BETWEEN.DBF", {{"FORMULA", 'C', 254, 0}}, between);

  for (const auto& t : plan.tables) {
    fs::create_directories(inst.tableDir(t.code), ec);
    // Periods run from 0 through the count, so a monthly table gets directories 00 to 12, thirteen
    // in all.
    for (int p = 0; p <= periodCount(t.code); ++p) fs::create_directories(inst.periodDir(t.code, p), ec);
    if (ec) return false;
    // The .rep file is always written. The ._ep file is written only when the spec carries one.
    ok = ok && writeRepFile(inst.tableDir(t.code) + t.code + ".rep", t.rep);
    if (t.ep) ok = ok && writeRepFile(inst.tableDir(t.code) + t.code + "._ep", *t.ep);
  }
  // out is filled once every directory exists, even when a table write failed and false is
  // returned.
  if (out) *out = inst;
  return ok;
}

// The monthly table D10101 (12 periods) carries an ._ep copy of its definition. The quarterly
// C20101 (4 periods) has none, and its definition has its items removed.
InstallationSpec sampleInstallation() {
  InstallationSpec s;
  s.unitName = gb("示范统计局");
  s.ivars = {{'H', gb("行业"), 7, "223"}, {'Q', gb("地区"), 6, "24"}};
  s.baseUnits = {{"110000001", gb("一厂"), gb("第一工厂"), {"1300000", "110100"}},
                 {"110000002", gb("二厂"), gb("第二工厂"), {"1302000", "110200"}}};
  s.compUnits = {{"110100000", gb("东区"), gb("东区统计站"), {"1300000", "110100"}}};
  s.captions = {{"SLIST.DBF", gb("单位代码")}, {"SLIST.DBF", gb("单位简称")}, {"SLIST.DBF", gb("单位全称")}};
  s.betweenFormulas = {"'D10101'->L1>=0"};

  RepDefinition rep;
  for (int c = 1; c <= 3; ++c) {
    RepColumnDef col;
    col.code = "A" + std::to_string(c);
    col.name = gb("指标") + std::to_string(c);
    col.unit = gb("千元");
    col.showUnit = gb("千元");
    rep.columns.push_back(col);
  }
  rep.rows = {{gb("合计"), "", 0, 0, 'A', 0}, {gb("工业"), "H(13)", 0, 0, 'A', 0}};
  rep.headText = gb("工业生产情况");
  rep.calcFormulas = {"H1=H2"};
  rep.checkFormulas = {"L3>=0"};
  RepItemDef item;
  item.caption = gb("填表人");
  item.field = "BZ1";
  rep.items = {item};
  TableSpec monthly{"D10101", gb("工业生产月报"), '2', '1', '1', 'A', rep, rep};
  RepDefinition quarterRep = rep;
  quarterRep.items.clear();
  TableSpec quarterly{"C20101", gb("财务季报"), '1', '2', '2', 'B', quarterRep, std::nullopt};
  s.tables = {monthly, quarterly};
  return s;
}

}  // namespace testsupport
