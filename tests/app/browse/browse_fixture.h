#pragma once
// The aggregation tests' installation with an own level: the installation
// is at level B, and column A3, definition row 2 and the item BZ1 are defined
// at level B, so the upward report leaves them out. The upward-report form
// (._ep) and its layout (._AB) hold what goes up: columns A1 and A2, rows 1
// and 3, the item RS. The own-level item comes first in the definition, so
// that matching items by position would give the wrong ones. Helpers drive
// the modal windows and read files as python3-dbf reads them.
#include "../totals/totals_fixture.h"

#include "data/grid/cb_grid.h"
#include "data/grid/inplace_edit.h"
#include "support/dbf_peer_read.h"
#include "support/grid_typing.h"
#include "support/modal.h"
#include "support/tables/layout_builders.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

namespace browsetest {

using namespace totalstest;

inline testsupport::InstallationSpec levelSpec(const std::vector<std::string>& upChecks = {}) {
  testsupport::InstallationSpec s = totalsSpec();
  for (auto& t : s.tables) {
    t.rep.columns[2].level = 'B';
    t.rep.rows[1].level = 'B';
    if (t.rep.items.size() == 2) {
      t.rep.items[1].level = 'B';
      std::swap(t.rep.items[0], t.rep.items[1]);  // BZ1 (level B), RS
    }
    testsupport::RepDefinition ep = t.rep;
    ep.columns.pop_back();
    ep.rows.erase(ep.rows.begin() + 1);
    ep.items.clear();
    for (const auto& i : t.rep.items)
      if (i.level != 'B') ep.items.push_back(i);
    ep.calcFormulas.clear();
    ep.checkFormulas = upChecks;
    t.ep = ep;
  }
  return s;
}

// The layouts: the table's (.TAB, three columns and rows) and the upward
// report's (._AB, two of each, one item box for RS).
inline void writeLayouts(const Totals& t, const std::string& code = T) {
  ASSERT_TRUE(totalstest::writeStandardLayout(t.inst, code));
  testsupport::StandardLayoutSpec plan;
  plan.captions = {"指标1", "指标2"};
  plan.rowNames = {"合计", "其他"};
  testsupport::LayoutSketch up = testsupport::standardLayout(plan);
  others item;
  item.code = "RS";
  item.width = 10;
  item.nameX = 56;
  item.nameY = 400;
  item.unitX = 300;
  up.items.push_back(item);
  ASSERT_TRUE(testsupport::writeLayoutFile(t.inst.tableDir(code) + code + "._AB", up));
}

using testsupport::whenModal;

using testsupport::PeerTable;
using testsupport::peerRead;

// Base data entered, computed and checked for both base units, the base
// aggregation made and the comprehensive unit chosen (nothing entered).
inline void baseTotalsMade(Totals& t) {
  t.choose(zemb::UnitKind::Base);
  t.enter("SDATA.DBF", U1, {{"1", "2"}, {"3", "4"}, {"5", "6"}});
  t.enter("SDATA.DBF", U2, {{"10", "20"}, {"30", "40"}, {"50", "60"}});
  t.set("SDATA1.DBF", U1, "RS", "1.5");
  t.set("SDATA1.DBF", U2, "RS", "2.25");
  t.compute("SDATA1.DBF", "SDATA.DBF", "SSELE.DBF", "SA01", 3);
  t.set("SSELE.DBF", U1, "STAT", "2");
  t.set("SSELE.DBF", U2, "STAT", "2");
  setTabStat(T, P, statBaseChecked, 1);
  ASSERT_EQ(zemb::baseTotal(t.baseJob()), zemb::TotalOutcome::Written);
  t.choose(zemb::UnitKind::Comp);
}

// Types the text into the grid's cell at (row from 0, column from 1); the
// editor that took it stays open on the cell (null when none did).
inline TInplaceEdit* typeInto(TCBGrid* grid, INPUTKnl& knl, int row, int column, const QString& value) {
  for (int i = 0; i < 8 && knl.row > row; ++i) QTest::keyClick(grid, Qt::Key_Up);
  for (int i = 0; i < 8 && knl.row < row; ++i) QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(knl.row, row);
  if (knl.row != row) return nullptr;
  grid->SetCurCol(column);
  QApplication::processEvents();
  return testsupport::typeIntoCurrentCell(grid, value);
}

// The same, then leaves the cell downwards.
inline void typeAt(TCBGrid* grid, INPUTKnl& knl, int row, int column, const QString& value) {
  TInplaceEdit* ed = typeInto(grid, knl, row, column, value);
  ASSERT_NE(ed, nullptr);
  QTest::keyClick(ed, Qt::Key_Down);
}

// The period directory "00" of the yearly report, holding copies of the
// fixture period's comprehensive files.
inline void yearFromPeriod(Totals& t) {
  namespace fs = std::filesystem;
  const std::string year = t.inst.periodDir(T, 0);
  fs::create_directories(year);
  for (const char* name : {"MSELE.DBF", "MDATA.DBF", "MDATA1.DBF", "TOTAL.DBF", "TOTAL1.DBF"})
    fs::copy_file(t.file(name), year + name, fs::copy_options::overwrite_existing);
}

}  // namespace browsetest
