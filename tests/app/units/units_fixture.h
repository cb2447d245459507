#pragma once
// An installation opened as the working year for the unit-choice tests: the
// sample tables plus a second monthly table (one row per base unit, no
// items) and an annual table without a base part; the table list open with
// a definition over it; a scripted message seam.
#include "app/units/unit_choice.h"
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
#include "tables/definition/disk_tab.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace unitstest {

inline std::string gb(const char* utf8) { return *text::encode(QString::fromUtf8(utf8)); }

struct Units : testsupport::OpenInstallation {
  explicit Units(const testsupport::InstallationSpec& plan = Units::basePlan()) : OpenInstallation(plan, false) {}

  static testsupport::InstallationSpec basePlan() {
    testsupport::InstallationSpec s = testsupport::sampleInstallation();
    s.baseUnits.push_back({"110000003", gb("三厂"), gb("第三工厂"), {"1302000", "110200"}});
    s.compUnits.push_back({"110200000", gb("西区"), gb("西区统计站"), {"1302000", "110200"}});
    testsupport::TableSpec second = s.tables[1];  // C20101: one row, no items
    second.code = "D10102";
    second.name = gb("能源月报");
    testsupport::TableSpec annual = s.tables[0];
    annual.code = "A30101";
    annual.baseKind = '0';
    s.tables.push_back(second);
    s.tables.push_back(annual);
    return s;
  }

  // Makes the table the table list's current record and reads its row.
  diskTab& table(const std::string& code) {
    for (int rc = d4top(tableList); rc == 0; rc = d4skip(tableList, 1))
      if (text::trim(d4fieldJ(tableList, 1)->str()) == code) break;
    def->readTableRow();
    EXPECT_EQ(def->code, code);
    return *def;
  }

  std::string file(const std::string& code, int period, const char* name) const {
    return inst.periodDir(code, period) + name;
  }
};

// Field values of a file's records, trimmed, record order.
inline std::vector<std::vector<std::string>> rows(const std::string& path) {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : testsupport::readDbf(path)) {
    std::vector<std::string> v;
    for (const auto& x : r.values) v.push_back(text::trim(x));
    out.push_back(v);
  }
  return out;
}

// The codes of a list, record order.
inline std::vector<std::string> codes(const std::string& path) {
  std::vector<std::string> out;
  for (const auto& r : rows(path)) out.push_back(r[0]);
  return out;
}

// Checks that every listed unit has exactly its rows in the data file: LN
// 1..n in record order (one record without LN in an item file) and that no
// other row is there.
inline void expectRowsOfList(const std::string& list, const std::string& data, int n, bool withLn) {
  std::map<std::string, std::vector<std::string>> seen;
  for (const auto& r : rows(data)) seen[r[0]].push_back(withLn ? r[1] : "1");
  std::map<std::string, std::vector<std::string>> wanted;
  for (const auto& c : codes(list))
    for (int ln = 1; ln <= (withLn ? n : 1); ++ln) wanted[c].push_back(std::to_string(ln));
  EXPECT_EQ(seen, wanted) << data;
}

inline std::string flags(const std::string& code, int period) {
  std::string s;
  for (int column = statBaseChosen; column <= statReportChecked; ++column)
    s += std::to_string(getTabStat(code, period, column));
  return s;
}

inline void setFlags(const std::string& code, int period, const std::string& values) {
  for (int column = statBaseChosen; column <= statReportChecked; ++column)
    setTabStat(code, period, column, values[column - statBaseChosen] - '0');
}

}  // namespace unitstest
