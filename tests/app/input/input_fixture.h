#pragma once
// The data-entry fixture: the aggregation fixture's installation with a
// check formula on its tables, the base units listed for the period, and a
// layout file for C10201 (three indicator columns, the rows 合计, 工业, 其他).
#include "../totals/totals_fixture.h"

#include "support/tables/layout_builders.h"

#include <QStringList>

namespace totalstest {

// The fixture's table with a check formula and a layout file.
inline testsupport::InstallationSpec inputSpec(std::vector<std::string> checks = {"L3==L1+L2"}) {
  testsupport::InstallationSpec s = totalsSpec();
  for (auto& t : s.tables) t.rep.checkFormulas = checks;
  return s;
}

inline void writeLayout(const Totals& t, const std::string& code = T) {
  ASSERT_TRUE(totalstest::writeStandardLayout(t.inst, code));
}

struct Input : Totals {
  Input(std::vector<std::string> checks = {"L3==L1+L2"}) : Totals(inputSpec(checks)) {
    writeLayout(*this);
    choose(zemb::UnitKind::Base);
    BaseTableMode = 1;
  }
  ~Input() { BaseTableMode = 0; }
  std::vector<std::string> stats() {
    std::vector<std::string> out;
    for (const auto& r : rows(file("SSELE.DBF"))) out.push_back(r.size() > 2 ? r[2] : "");
    return out;
  }
  QStringList texts() const {
    QStringList out;
    for (const auto& e : seam.events)
      if (e.kind == testsupport::SeamEvent::Information || e.kind == testsupport::SeamEvent::Question) out << e.text;
    return out;
  }
};

}  // namespace totalstest
