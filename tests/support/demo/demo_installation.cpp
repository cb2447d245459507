/*
 * Builds the demo installation's specification and writes it to disk through the table engine.
 * demoInstallationSpec assembles both table definitions from the column, row and item helpers and
 * derives each upward-report form with upwardForm. writeDemoInstallation hands the spec to
 * buildInstallation, then adds codes to ICODE.DBF, writes the .TAB and ._AB layouts, and last runs
 * chooseUnits for period 1 of each table, which sets the TABSTAT flag through setFlag. Layouts and
 * unit choices open files in the year directory, so they come after the installation exists. Each
 * step folds its success into one flag, and steps chained with && are skipped once it is false.
 */
#include "support/demo/demo_installation.h"

#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "support/tables/layout_builders.h"
#include "tables/definition/disk_tab.h"
#include "tables/period_files/period_file_sets.h"
#include "tables/period_files/unit_rows.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <filesystem>

namespace testsupport {
namespace {

// A numeric column as the demo spells it out, with name and unit still as source literals;
// column() converts them with gb().
struct Column {
  const char* code;
  const char* name;
  const char* unit;
  std::uint8_t width, dec;
  char level;
};

// Every demo column is numeric ('N'), and its shown unit and shown decimals copy the stored ones,
// so the display matches the definition.
RepColumnDef column(const Column& c) {
  RepColumnDef col;
  col.code = c.code;
  col.name = gb(c.name);
  col.type = 'N';
  col.width = c.width;
  col.dec = c.dec;
  col.unit = gb(c.unit);
  col.showUnit = gb(c.unit);
  col.showDec = c.dec;
  col.level = c.level;
  return col;
}

// A row with its caption and classification condition; an empty condition, as on the total rows,
// is stored as it is, and the level defaults to 'A'.
RepRowDef row(const char* text, const char* condition, char level = 'A') {
  RepRowDef r;
  r.text = gb(text);
  r.condition = condition;
  r.level = level;
  return r;
}

// A supplementary item: always character type at level 'A', with caption and unit converted by
// gb() and the field name kept as given.
RepItemDef item(const char* caption, const char* field, std::uint8_t width, const char* unit = "") {
  RepItemDef i;
  i.caption = gb(caption);
  i.field = field;
  i.type = 'C';
  i.width = width;
  i.unit = gb(unit);
  i.level = 'A';
  return i;
}

// The upward-report form: what the levels above this one defined.
RepDefinition upwardForm(const RepDefinition& rep, char ownLevel) {
  // Starts from a full copy so heads, notes and rows carry over; only columns, items and formulas
  // are filtered below.
  RepDefinition ep = rep;
  ep.columns.clear();
  for (const auto& c : rep.columns)
    if (c.level != ownLevel) ep.columns.push_back(c);
  ep.items.clear();
  for (const auto& i : rep.items)
    if (i.level != ownLevel) ep.items.push_back(i);
  // Formulas over a column that stays here are no formulas of the upward
  // report.
  auto usesOwnColumn = [&](const std::string& formula) {
    // References use a column's 1-based position in the full definition, so for the base table
    // with ownLevel 'B' only column 4 stays here and its reference is L4.
    for (std::size_t c = 0; c < rep.columns.size(); ++c) {
      if (rep.columns[c].level != ownLevel) continue;
      const std::string ref = "L" + std::to_string(c + 1);
      for (std::size_t at = formula.find(ref); at != std::string::npos; at = formula.find(ref, at + 1)) {
        const std::size_t end = at + ref.size();
        // A match counts only when no digit follows, so L1 is not found inside L10 or L12; of the
        // base checks "L1>=L2", "L3>=0" and "L4<=100" only the last is dropped.
        if (end == formula.size() || !std::isdigit(static_cast<unsigned char>(formula[end]))) return true;
      }
    }
    return false;
  };
  // Calculation and check formulas are filtered by the same test; the base table's H1=H2+H3 names
  // rows only and survives.
  for (auto* list : {&ep.calcFormulas, &ep.checkFormulas})
    list->erase(std::remove_if(list->begin(), list->end(), usesOwnColumn), list->end());
  return ep;
}

// Adds codes to the code list ICODE.DBF: classification letter, code, name.
bool addCodes(const std::string& path, const std::vector<std::array<const char*, 3>>& codes) {
  // The settings report failures as return codes instead of stopping, so every step below checks
  // its own result.
  Code4 settings;
  settings.autoOpen = 0;
  settings.errOpen = 0;
  settings.errOff = 1;
  Data4* data = d4open(settings, path.c_str());
  // The open counts as failed when it returns null or leaves a negative error code in the
  // settings.
  if (!data || settings.errorCode < 0) return false;
  bool ok = true;
  for (const auto& [letter, code, name] : codes) {
    d4appendStart(data, 0);
    d4blank(data);
    // Fields are taken by position: 1 the classification letter, 2 the code, 3 the name, the only
    // one converted to GB2312; once ok is false the && chain makes no further assignments or
    // appends.
    ok = ok && d4fieldJ(data, 1)->assign(letter) >= 0 && d4fieldJ(data, 2)->assign(code) >= 0 &&
         d4fieldJ(data, 3)->assign(gb(name)) >= 0 && d4append(data) >= 0;
  }
  // The close runs even after a failure, and its result is folded in without hiding an earlier
  // one.
  ok = d4close(data) >= 0 && ok;
  return ok;
}

// Sets a status flag (3 to 9) of a table's period in TABSTAT.DBF.
bool setFlag(const std::string& yearDir, const std::string& code, int period, int column) {
  Code4 settings;
  settings.errOpen = 0;
  settings.errOff = 1;
  Data4* data = d4open(settings, (yearDir + "TABSTAT.DBF").c_str());
  if (!data) return false;
  bool done = false;
  // Field 1 holds the table code and field 2 the period; the loop stops at the first matching row,
  // and column picks which flag field gets "1".
  for (int rc = d4top(data); rc == 0 && !done; rc = d4skip(data, 1))
    if (text::trim(d4fieldJ(data, 1)->str()) == code && d4fieldJ(data, 2)->getLong() == period)
      done = d4fieldJ(data, column)->assign("1") >= 0;
  // False when no row matched, even if the close succeeded.
  return d4close(data) >= 0 && done;
}

// Chooses units for a table's period as the unit choices do: the period
// files made from the definition, the units listed with status "0" and
// their blank rows, the chosen flag set. Base units when base is true,
// else comprehensive units (with the base-total pseudo-unit when the table
// has a base part).
bool chooseUnits(const Installation& inst, const InstallationSpec& plan, const TableSpec& table, int period,
                 bool base, const std::vector<UnitSpec>& units) {
  // A definition pointed at the year directory and given the table's list row is enough to derive
  // the shape, which decides row counts and whether item files exist.
  diskTab def(nullptr);
  def.setPath(inst.yearDir);
  def.setTableRow(table.code, table.name, table.baseKind, table.dataKind, table.kind5, table.level);
  const TableShape shape = tableShapeOf(def);
  const std::optional<PeriodPaths> paths = periodPathsOf(inst.yearDir, table.code, period);
  if (!paths) return false;
  Code4 settings;
  settings.errOpen = 0;
  settings.errOff = 1;
  // The period's files must be made from the definition before units can be listed in them; any
  // result other than Ready stops here.
  const FileResult made = base ? prepareBaseFiles(settings, *paths, shape, {})
                               : prepareCompFiles(settings, *paths, shape, plan.level, {});
  if (made != FileResult::Ready) return false;

  struct Chosen {
    std::string code, name;
  };
  std::vector<Chosen> chosen;
  for (const UnitSpec& u : units) chosen.push_back({u.code, u.shortName});
  // Comprehensive choices of a table with a base part get one more pseudo-unit, code 999999998,
  // for the base totals, listed after the real units.
  if (!base && shape.hasBasePart()) chosen.push_back({"999999998", gb("基层汇总数据")});

  Data4* list = d4open(settings, (base ? paths->ssele : paths->msele).c_str());
  Data4* data = d4open(settings, (base ? paths->sdata : paths->mdata).c_str());
  // The supplementary-item file is opened only when the shape has items; otherwise items stays
  // null and is not required.
  Data4* items = shape.hasItems() ? d4open(settings, (base ? paths->sdata1 : paths->mdata1).c_str()) : nullptr;
  bool ok = list && data && (items || !shape.hasItems());
  // Each unit gets as many blank data rows as one unit has in this part, but a single row in the
  // items file.
  const int n = base ? shape.baseRowsPerUnit() : shape.compRowsPerUnit();
  for (const Chosen& c : chosen) {
    if (!ok) break;
    d4appendStart(list, 0);
    d4blank(list);
    d4fieldJ(list, 1)->assign(c.code);
    d4fieldJ(list, 2)->assign(c.name);
    // Only comprehensive lists have HZ set to "1"; every chosen unit gets STAT "0".
    if (!base) d4field(list, "HZ")->assign("1");
    d4field(list, "STAT")->assign("0");
    ok = d4append(list) >= 0 && appendUnitRows(data, c.code, n, true) &&
         (!items || appendUnitRows(items, c.code, 1, false));
  }
  // All three files are closed before the flag is set, each close folded into ok.
  ok = d4close(items) >= 0 && ok;
  ok = d4close(data) >= 0 && ok;
  ok = d4close(list) >= 0 && ok;
  // Flag column 3 marks base units chosen and column 4 comprehensive units.
  return ok && setFlag(inst.yearDir, table.code, period, base ? 3 : 4);
}

}  // namespace

// The installation's own unit is at level 'B', the level upwardForm strips from both tables below.
InstallationSpec demoInstallationSpec() {
  InstallationSpec s;
  s.year = "2002";
  s.unitCode = "110000000";
  s.unitName = gb("示范市统计局");
  s.level = 'B';
  s.unitDetails = {"110000", gb("示范市人民路1号"), "100001", "010-66001234", "010-66001235", gb("王明")};
  // Two classification variables, H and Q; each unit's classification codes follow in the same
  // order, H first and Q second.
  s.ivars = {{'H', gb("行业"), 4, "22"}, {'Q', gb("地区"), 6, "24"}};
  s.baseUnits = {
      {"110100001", gb("第一食品厂"), gb("示范市第一食品厂"), {"1310", "110100"}},
      {"110100002", gb("饮料厂"), gb("示范市饮料厂"), {"1320", "110100"}},
      {"110200001", gb("化工一厂"), gb("示范市第一化工厂"), {"2610", "110200"}},
      {"110200002", gb("化肥厂"), gb("示范市化肥厂"), {"2620", "110200"}},
  };
  // Comprehensive units carry industry code 0000 and their district as region code.
  s.compUnits = {
      {"110100000", gb("东城区"), gb("东城区统计所"), {"0000", "110100"}},
      {"110200000", gb("西城区"), gb("西城区统计所"), {"0000", "110200"}},
  };
  s.captions = {
      {"TABLIST.DBF", gb("表号")},     {"TABLIST.DBF", gb("表名")},
      {"TABLIST.DBF", gb("基层表")},   {"TABLIST.DBF", gb("数据类型")},
      {"TABLIST.DBF", gb("是否上报")}, {"TABLIST.DBF", gb("定义级别")},
      {"SLIST.DBF", gb("单位代码")},   {"SLIST.DBF", gb("单位简称")},
      {"SLIST.DBF", gb("单位全称")},   {"SLIST.DBF", gb("行业")},
      {"SLIST.DBF", gb("地区")},       {"MLIST.DBF", gb("单位代码")},
      {"MLIST.DBF", gb("单位简称")},   {"MLIST.DBF", gb("单位全称")},
      {"MLIST.DBF", gb("行业")},       {"MLIST.DBF", gb("地区")},
  };
  // One between-table formula ties a cell of A20101 to a cell of C10101.
  s.betweenFormulas = {"'A20101'->H1L2>='C10101'->H1L3"};

  // The quarterly base table: each base unit reports one row; the
  // comprehensive rows gather the units by industry.
  RepDefinition base;
  for (const Column& c : {Column{"A1", "工业总产值", "千元", 14, 2, 'A'},
                          Column{"A2", "其中:新产品", "千元", 14, 2, 'A'},
                          Column{"A3", "从业人员", "人", 10, 0, 'A'},
                          Column{"A4", "产品销售率", "%", 8, 2, 'B'}})
    base.columns.push_back(column(c));
  // The total row has no condition; the other two select units through conditions on the H
  // classification.
  base.rows = {row("合计", ""), row("食品制造业", "H(13)"), row("化学工业", "H(26)")};
  base.headText = gb("工业企业生产情况");
  base.upNote = gb("表号:C10101");
  base.downNote = gb("单位负责人:          填表人:");
  // Row 1 is computed as the sum of rows 2 and 3.
  base.calcFormulas = {"H1=H2+H3"};
  base.checkFormulas = {"L1>=L2", "L3>=0", "L4<=100"};
  base.items = {item("填表人", "BZ1", 10), item("联系电话", "BZ2", 15)};

  // The annual comprehensive table.
  RepDefinition comp;
  for (const Column& c : {Column{"A1", "单位数", "个", 8, 0, 'A'},
                          Column{"A2", "从业人员", "人", 10, 0, 'A'},
                          Column{"A3", "营业收入", "千元", 14, 2, 'A'}})
    comp.columns.push_back(column(c));
  comp.rows = {row("合计", ""), row("国有企业", ""), row("集体企业", ""), row("其他企业", "")};
  comp.headText = gb("统计单位基本情况");
  comp.upNote = gb("表号:A20101");
  comp.calcFormulas = {"H1=H2+H3+H4"};
  comp.checkFormulas = {"H1==H2+H3+H4", "L1>=0"};
  comp.items = {item("单位负责人", "BZ1", 10), item("报出日期", "BZ2", 10)};

  // C10101 has base kind '1' and A20101 '0'; chooseUnits and the transcription answer read this to
  // decide whether a table has base units.
  s.tables = {
      {"C10101", gb("工业企业生产情况季报"), '1', '1', '1', 'A', base, upwardForm(base, s.level)},
      {"A20101", gb("统计单位基本情况年报"), '0', '2', '1', 'A', comp, upwardForm(comp, s.level)},
  };
  return s;
}

// Drive folders are named DRIVEA and DRIVEB directly under root.
std::string demoDriveFolder(const std::string& root, char letter) {
  return root + "/DRIVE" + std::string(1, letter);
}

bool writeDemoInstallation(const std::string& root) {
  const InstallationSpec plan = demoInstallationSpec();
  Installation inst;
  if (!buildInstallation(root, plan, &inst)) return false;
  std::error_code ec;
  // Both drive folders are made after the installation exists; an error reported through ec fails
  // the whole write.
  for (char letter : {'A', 'B'}) std::filesystem::create_directories(demoDriveFolder(root, letter), ec);
  if (ec) return false;
  bool ok = addCodes(inst.yearDir + "ICODE.DBF", {{"H", "1300", "食品制造业"},
                                                  {"H", "1310", "食品加工"},
                                                  {"H", "1320", "饮料制造"},
                                                  {"H", "2600", "化学工业"},
                                                  {"H", "2610", "基础化学原料"},
                                                  {"H", "2620", "化学肥料"},
                                                  {"Q", "110000", "示范市"},
                                                  {"Q", "110100", "东城区"},
                                                  {"Q", "110200", "西城区"}});
  for (const auto& t : plan.tables) {
    const std::string dir = inst.tableDir(t.code);
    // The .TAB layout comes from the full definition and ._AB from the upward form, when the table
    // has one.
    ok = ok && writeLayoutFile(dir + t.code + ".TAB", standardLayout(t.rep));
    if (t.ep) ok = ok && writeLayoutFile(dir + t.code + "._AB", standardLayout(*t.ep));
  }
  // Units chosen for the first period of each table: the base units of
  // C10101 and the comprehensive units of both tables.
  for (const auto& t : plan.tables) {
    // Only tables with a base part get base units; every table gets the comprehensive units, all
    // for period 1.
    if (t.baseKind != '0') ok = ok && chooseUnits(inst, plan, t, 1, true, plan.baseUnits);
    ok = ok && chooseUnits(inst, plan, t, 1, false, plan.compUnits);
  }
  return ok;
}

}  // namespace testsupport
