/*
 * Year opens that installation positioned on its first listed table with the definition row read,
 * so def describes T before any other call. data() writes a period's unit file straight to disk,
 * bypassing the input windows, and fold() then runs the year fold of one entry of yearSources()
 * over the chosen periods. The free helpers build the field lists and rows those calls take, and
 * read whole files for byte-for-byte comparisons.
 */
#pragma once
// A quarterly table with two base units and one comprehensive unit, the
// installation around it, and the unit data of its periods written directly.
#include "data/kernel/input_knl.h"
// (the kernel headers first: they must precede Qt's keyword macros)
#include "app/browse/comp_input.h"
#include "app/browse/view_windows.h"
#include "app/input/input_window.h"
#include "app/year/year_fold.h"
#include "app/year/year_report_form.h"
#include "data/grid/cb_grid.h"
#include "data/system/file_names.h"
#include "data/system/process_values.h"
#include "data/system/system_info.h"
#include "platform/dbf/dbf.h"
#include "platform/os/settings.h"
#include "platform/text/gb2312.h"
#include "support/dbf_peer_read.h"
#include "support/dbf_tables.h"
#include "support/demo/demo_installation.h"
#include "support/installation.h"
#include "support/open_installation.h"
#include "support/modal.h"
#include "support/pointer.h"
#include "support/scoped_env.h"
#include "support/scripted_seam.h"
#include "tables/definition/disk_tab.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace yeartest {

using testsupport::DbfField;
using Rows = std::vector<std::vector<std::string>>;

// Dereferences the result of text::encode directly, so callers pass only text it can encode into
// the DBF files' bytes.
inline std::string gb(const char* utf8) { return *text::encode(QString::fromUtf8(utf8)); }

constexpr const char* T = "C30101";
constexpr const char* U1 = "000000001";
constexpr const char* U2 = "000000002";
constexpr const char* C1 = "110100000";
constexpr const char* Pseudo = "999999998";

// A quarterly table with two rows: A1 of kind "2" (last period), A2 of kind
// "1" (mean), A3 of kind "0" (sum); the numeric item RS and the text item BZ.
inline testsupport::InstallationSpec yearSpec() {
  testsupport::InstallationSpec s = testsupport::sampleInstallation();
  s.baseUnits = {{U1, gb("一厂"), gb("第一工厂"), {"1300000", "110100"}},
                 {U2, gb("二厂"), gb("第二工厂"), {"1302000", "110200"}}};
  s.compUnits = {{C1, gb("东区"), gb("东区统计站"), {"1300000", "110100"}}};
  testsupport::RepDefinition rep;
  const char kinds[] = {'2', '1', '0'};
  for (int c = 1; c <= 3; ++c) {
    testsupport::RepColumnDef col;
    col.code = "A" + std::to_string(c);
    col.name = gb("指标") + std::to_string(c);
    col.yearKind = kinds[c - 1];
    rep.columns.push_back(col);
  }
  rep.rows = {{gb("合计"), "", 0, 0, 'A', 0}, {gb("工业"), "", 0, 0, 'A', 0}};
  testsupport::RepItemDef number;
  number.caption = gb("职工人数");
  number.field = "RS";
  number.type = 'N';
  number.width = 10;
  number.dec = 2;
  testsupport::RepItemDef note;
  note.caption = gb("填表人");
  note.field = "BZ";
  rep.items = {number, note};
  s.tables = {{T, gb("年报测试季报"), '2', '1', '1', 'A', rep, rep}};
  s.betweenFormulas.clear();
  return s;
}

const std::vector<DbfField> columnFields = {{"A1", 'N', 12, 2}, {"A2", 'N', 12, 2}, {"A3", 'N', 12, 2}};

// A null key gives the totals layout: withKey(nullptr, columnFields) yields LN, A1, A2, A3, while
// withKey("SA01", columnFields) puts a 9-character SA01 before LN.
inline std::vector<DbfField> withKey(const char* key, std::vector<DbfField> tail) {
  std::vector<DbfField> f;
  if (key) f.push_back({key, 'C', 9, 0});
  f.push_back({"LN", 'N', 3, 0});
  f.insert(f.end(), tail.begin(), tail.end());
  return f;
}

struct Year : testsupport::OpenInstallation {
  // d4top must come before readTableRow so the row read is that of the first table in the list.
  Year() : OpenInstallation(yearSpec(), true) {
    d4top(tableList);
    def->readTableRow();
  }

  std::string file(int period, const char* name) const { return inst.periodDir(T, period) + name; }

  // Unit data of one period: per unit, per row, (A1, A2, A3).
  void data(int period, const char* name, const char* key, const std::map<std::string, Rows>& units) {
    Rows records;
    for (const auto& [code, rows] : units)
      for (std::size_t r = 0; r < rows.size(); ++r) {
        std::vector<std::string> rec;
        if (key) rec.push_back(code);
        rec.push_back(std::to_string(r + 1));
        rec.insert(rec.end(), rows[r].begin(), rows[r].end());
        records.push_back(rec);
      }
    testsupport::writeDbf(file(period, name), withKey(key, columnFields), records);
  }

  // source indexes yearSources() (0 base, 1 comprehensive, 2 totals); the result of run.fold is
  // returned as is, which the tests compare with 1 on success and 0 on failure.
  int fold(int source, std::vector<int> periods) {
    zemb::makeTotalNianBao run(*def, std::move(periods));
    return run.fold(zemb::yearSources()[static_cast<std::size_t>(source)]);
  }
};

// The default of 2 rows matches the two definition rows of yearSpec().
inline Rows same(const std::string& v, int rows = 2) { return Rows(static_cast<std::size_t>(rows), {v, v, v}); }

// A file that cannot be opened reads as an empty string.
inline std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace yeartest
