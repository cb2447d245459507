#pragma once
// An installation for the aggregation tests: the table C10201 (quarterly,
// three rows per base unit, columns A1, A2 and A3 = A1 + A2, one numeric and
// one text item), the base units 000000001 and 000000002, the comprehensive
// unit 110100000; the table list open with a definition over it and a
// scripted message seam. Helpers enter a unit's rows, compute them with the
// formula engine and read the results back.
#include "data/kernel/input_knl.h"
// (the kernel headers first: they must precede Qt's keyword macros)
#include "app/totals/base_total.h"
#include "app/totals/comp_total.h"
#include "app/units/unit_choice.h"
#include "data/formula/cell_refs.h"
#include "data/formula/expr4.h"
#include "data/kernel/cur_knl.h"
#include "data/system/file_names.h"
#include "data/system/process_values.h"
#include "data/system/system_info.h"
#include "data/system/tab_stat.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "support/dbf_tables.h"
#include "support/installation.h"
#include "support/open_installation.h"
#include "support/scripted_seam.h"
#include "support/tables/layout_builders.h"
#include "tables/definition/disk_tab.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace totalstest {

inline std::string gb(const char* utf8) { return *text::encode(QString::fromUtf8(utf8)); }

constexpr const char* T = "C10201";
constexpr int P = 2;
constexpr const char* U1 = "000000001";
constexpr const char* U2 = "000000002";
constexpr const char* C1 = "110100000";

using Rows = std::vector<std::vector<std::string>>;

inline testsupport::InstallationSpec totalsSpec() {
  testsupport::InstallationSpec s = testsupport::sampleInstallation();
  s.baseUnits = {{U1, gb("一厂"), gb("第一工厂"), {"1300000", "110100"}},
                 {U2, gb("二厂"), gb("第二工厂"), {"1302000", "110200"}}};
  s.compUnits = {{C1, gb("东区"), gb("东区统计站"), {"1300000", "110100"}}};
  testsupport::RepDefinition rep;
  for (int c = 1; c <= 3; ++c) {
    testsupport::RepColumnDef col;
    col.code = "A" + std::to_string(c);
    col.name = gb("指标") + std::to_string(c);
    rep.columns.push_back(col);
  }
  rep.rows = {{gb("合计"), "", 0, 0, 'A', 0}, {gb("工业"), "H(13)", 0, 0, 'A', 0}, {gb("其他"), "Q(1102)", 0, 0, 'A', 0}};
  rep.calcFormulas = {"L3=L1+L2"};
  testsupport::RepItemDef number;
  number.caption = gb("职工人数");
  number.field = "RS";
  number.type = 'N';
  number.width = 10;
  number.dec = 2;
  testsupport::RepItemDef name;
  name.caption = gb("填表人");
  name.field = "BZ1";
  rep.items = {number, name};
  testsupport::TableSpec table{T, gb("汇总测试季报"), '2', '1', '1', 'A', rep, rep};
  testsupport::TableSpec oneRow = table;  // one row per base unit, no items
  oneRow.code = "C10202";
  oneRow.baseKind = '1';
  oneRow.rep.items.clear();
  oneRow.ep = oneRow.rep;
  s.tables = {table, oneRow};
  s.betweenFormulas.clear();
  return s;
}

struct Totals : testsupport::OpenInstallation {
  explicit Totals(const testsupport::InstallationSpec& plan = totalsSpec()) : OpenInstallation(plan, true) {}

  diskTab& table(const std::string& code) {
    for (int rc = d4top(tableList); rc == 0; rc = d4skip(tableList, 1))
      if (text::trim(d4fieldJ(tableList, 1)->str()) == code) break;
    def->readTableRow();
    return *def;
  }

  std::string file(const char* name, const std::string& code = T, int period = P) const {
    return inst.periodDir(code, period) + name;
  }

  // Lists every unit of the register (base or comprehensive) for the table.
  void choose(zemb::UnitKind kind, const std::string& code = T) {
    zemb::UnitChoice c(kind, P);
    ASSERT_EQ(c.prepare(table(code)), 1);
    c.transferAll();
  }

  // Writes the unit's rows: row r gets (A1, A2) = cells[r].
  void enter(const char* name, const std::string& unit, const Rows& cells, const std::string& code = T) {
    Code4 s;
    Data4* data = d4open(s, file(name, code).c_str());
    ASSERT_TRUE(data);
    for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1)) {
      if (text::trim(d4fieldJ(data, 1)->str()) != unit) continue;
      const long ln = d4fieldJ(data, 2)->getLong();
      if (ln < 1 || ln > static_cast<long>(cells.size())) continue;
      for (std::size_t c = 0; c < cells[ln - 1].size(); ++c)
        d4fieldJ(data, static_cast<int>(c) + 3)->assign(cells[ln - 1][c]);
    }
    d4close(data);
  }

  // Sets one field of the unit's record in a file with one record per unit.
  void set(const char* name, const std::string& unit, const char* field, const std::string& value,
           const std::string& code = T) {
    Code4 s;
    Data4* data = d4open(s, file(name, code).c_str());
    ASSERT_TRUE(data);
    for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1))
      if (text::trim(d4fieldJ(data, 1)->str()) == unit) d4field(data, field)->assign(value);
    d4close(data);
  }

  // The comprehensive units listed and entered: the base totals 999999998
  // with A1 = 1, 2, 3 in its rows and the item RS 1, the unit 110100000
  // (aggregation flag hz) with A1 = 100, 200, 300 and RS 10.
  void enterCompUnits(const std::string& hz) {
    choose(zemb::UnitKind::Comp);
    enter("MDATA.DBF", zemb::baseTotalUnit, {{"1"}, {"2"}, {"3"}});
    set("MDATA1.DBF", zemb::baseTotalUnit, "RS", "1");
    enter("MDATA.DBF", C1, {{"100"}, {"200"}, {"300"}});
    set("MDATA1.DBF", C1, "RS", "10");
    set("MSELE.DBF", C1, "HZ", hz);
  }

  // Runs "L3=L1+L2" over every unit of a data file, as the compute button does.
  void compute(const char* item, const char* data, const char* list, const char* key, int rows) {
    INPUTKnl k;
    ASSERT_EQ(k.open(file(item), file(data), file(list), key, rows), 1);
    curKnl = &k;
    for (int rc = k.top(); rc == 0; rc = k.skipUnit(1)) {
      Expr4Ptr e(expr4parseLow(k.dataFile, "L3=L1+L2"));
      ASSERT_TRUE(e);
      char* result = nullptr;
      EXPECT_GE(expr4evaluate(e.get(), &result), 0);
      freeCellRefs();
    }
    curKnl = nullptr;
  }

  zemb::BaseTotalJob baseJob(const std::string& code = T) {
    zemb::BaseTotalJob job;
    job.shape = tableShapeOf(table(code));
    for (const repRow& r : def->repRows) job.rowConditions.push_back(r.rowCondition);
    def->releaseAll();
    job.paths = *periodPathsOf(dataDir(), code, P);
    job.registerPath = makeYearPath(fileNameTable[fnSlist]);
    Code4 s;
    EXPECT_EQ(zemb::checkBaseTotalFiles(s, job.paths, job.shape), 1);
    return job;
  }
  zemb::CompTotalJob compJob(const std::string& code = T) {
    zemb::CompTotalJob job;
    job.shape = tableShapeOf(table(code));
    def->releaseAll();
    job.paths = *periodPathsOf(dataDir(), code, P);
    return job;
  }
};

// The records of a file, trimmed fields, record order.
inline Rows rows(const std::string& path) {
  Rows out;
  for (const auto& r : testsupport::readDbf(path)) {
    std::vector<std::string> v;
    for (const auto& x : r.values) v.push_back(text::trim(x));
    out.push_back(v);
  }
  return out;
}

// The records of one unit (field 1), without the code.
inline Rows rowsOf(const std::string& path, const std::string& unit) {
  Rows out;
  for (auto r : rows(path))
    if (r[0] == unit) out.push_back(std::vector<std::string>(r.begin() + 1, r.end()));
  return out;
}

// The raw bytes of a file, to show it unchanged.
inline std::string bytesOf(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll().toStdString();
}

// Writes the table's layout file: three indicator columns (指标1..3) over
// the rows 合计, 工业, 其他. False when it cannot be written.
inline bool writeStandardLayout(const testsupport::Installation& inst, const std::string& code = T) {
  testsupport::StandardLayoutSpec plan;
  plan.captions = {"指标1", "指标2", "指标3"};
  plan.rowNames = {"合计", "工业", "其他"};
  return testsupport::writeLayoutFile(inst.tableDir(code) + code + ".TAB", testsupport::standardLayout(plan));
}

}  // namespace totalstest
