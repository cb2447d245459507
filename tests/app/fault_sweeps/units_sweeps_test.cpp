// Failures and crashes at every file operation of the unit choice: the
// period files prepared (created, and re-created when the definition
// changed) when the choice opens, every unit of the register added with its
// blank rows and the later status flags cleared, one unit deleted with its
// rows, every unit deleted.
#include "installation_sweep.h"

#include "platform/dbf/byte_order.h"
#include "support/fault_runs.h"
#include "tables/period_files/interrupted_writes.h"
#include "tables/period_files/period_layouts.h"

#include <filesystem>

namespace {

using namespace totalstest;
using testsupport::expectWhole;
using zemb::UnitKind;

// The unit data file as an older definition left it: without the last
// column, one unit's rows carrying values that the re-creation keeps.
void olderDataFile(Totals& t, UnitKind kind) {
  const bool base = kind == UnitKind::Base;
  const TableShape shape = tableShapeOf(t.table(T));
  t.def->releaseAll();
  PeriodFields fields = unitDataFields(base ? "SA01" : "MA01", shape);
  fields.pop_back();
  std::filesystem::create_directories(t.inst.periodDir(T, P));
  Code4 s;
  s.safety = 0;
  Data4* data = d4create(s, t.file(base ? "SDATA.DBF" : "MDATA.DBF").c_str(), toField4info(fields));
  ASSERT_TRUE(data);
  for (int ln = 1; ln <= 3; ++ln) {
    d4appendStart(data, 0);
    d4blank(data);
    d4fieldJ(data, 1)->assign(base ? U1 : C1);
    d4fieldJ(data, 2)->assign(std::to_string(ln));
    d4fieldJ(data, 3)->assign(std::to_string(10 * ln));
    d4append(data);
  }
  d4close(data);
}

// One kind's sweeps (each kind is a test of its own so that the two run
// side by side: together they are among the longest tests).
void sweepUnitChoice(UnitKind kind) {
  const bool base = kind == UnitKind::Base;
  Totals t;
  // The comprehensive choice of a table whose base units were chosen.
  if (!base) t.choose(UnitKind::Base);
  olderDataFile(t, kind);
  testsupport::FaultRun run = sweep(t, base ? "base unit choice: files" : "comp. unit choice: files",
                                    [&] { return zemb::UnitChoice(kind, P).prepare(t.table(T)) == 1; });
  expectWhole(testsupport::runFaultSweeps(run));

  // Every unit added, over the period files as the opening left them.
  zemb::UnitChoice c(kind, P);
  ASSERT_EQ(c.prepare(t.table(T)), 1);
  run.name = base ? "base unit choice: add all" : "comp. unit choice: add all";
  run.operation = [&] {
    d4reload(c.listFile);  // the sweep has put the files back under it
    const bool ok = c.transferAll() > 0;
    // What the open list shows is the file as it is, after a failure too.
    // (read past the file seam, which counts only the operation's own).
    const std::string list = testsupport::imageOf(t.inst.periodDir(T, P))[base ? "SSELE.DBF" : "MSELE.DBF"];
    EXPECT_EQ(list.size() > 8 ? dbf::getLe32(reinterpret_cast<const unsigned char*>(list.data()) + 4) : 0u,
              static_cast<std::uint32_t>(d4recCount(c.listFile)));
    return ok;
  };
  expectWhole(testsupport::runFaultSweeps(run));

  // The first unit deleted with its rows, then every unit.
  run.name = base ? "base unit choice: delete one" : "comp. unit choice: delete one";
  run.operation = [&] {
    d4reload(c.listFile);
    return c.deleteUnit() == 1;
  };
  expectWhole(testsupport::runFaultSweeps(run));
  run.name = base ? "base unit choice: delete all" : "comp. unit choice: delete all";
  run.operation = [&] {
    d4reload(c.listFile);
    return c.deleteAllUnits() == 1;
  };
  expectWhole(testsupport::runFaultSweeps(run));
}

TEST(FaultSweeps, BaseUnitChoice) { sweepUnitChoice(UnitKind::Base); }
TEST(FaultSweeps, CompUnitChoice) { sweepUnitChoice(UnitKind::Comp); }

// Removes the unit's records from a file of the period.
void removeUnit(Totals& t, const char* name, const std::string& unit) {
  Code4 s;
  Data4* data = d4open(s, t.file(name).c_str());
  ASSERT_TRUE(data);
  for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1))
    if (text::trim(d4fieldJ(data, 1)->str()) == unit) d4delete(data);
  d4pack(data);
  d4close(data);
}

// The integrity check over a list whose data files lost a unit's rows (and,
// for the comprehensive list, the pseudo-unit's list record): the rows
// rewritten, the list and the flags, all together.
TEST(FaultSweeps, UnitListIntegrity) {
  for (UnitKind kind : {UnitKind::Base, UnitKind::Comp}) {
    const bool base = kind == UnitKind::Base;
    Totals t;
    t.choose(UnitKind::Base);
    if (!base) {
      t.choose(UnitKind::Comp);
      removeUnit(t, "MSELE.DBF", zemb::baseTotalUnit);
    }
    removeUnit(t, base ? "SDATA.DBF" : "MDATA.DBF", base ? U2 : C1);
    zemb::UnitChoice c(kind, P);
    ASSERT_EQ(c.prepare(t.table(T)), 1);
    expectWhole(testsupport::runFaultSweeps(
        sweep(t, base ? "base unit list integrity" : "comp. unit list integrity", [&] {
          d4reload(c.listFile);
          // (it says nothing when all is well; its meter is no message)
          const int told = t.seam.count(testsupport::SeamEvent::Information);
          c.checkIntegrity(false);
          return t.seam.count(testsupport::SeamEvent::Information) == told;
        })));
    EXPECT_EQ(rowsOf(t.file(base ? "SDATA.DBF" : "MDATA.DBF"), base ? U2 : C1).size(), 3u);
  }
}

// The units of one table's list given to another table of the same
// frequency and period: its list, its rows and its flags together.
TEST(FaultSweeps, UnitsCopiedToAnotherTable) {
  Totals t;
  t.choose(UnitKind::Base);
  {
    zemb::UnitChoice other(UnitKind::Base, P);
    ASSERT_EQ(other.prepare(t.table("C10202")), 1);
  }
  zemb::UnitChoice c(UnitKind::Base, P);
  ASSERT_EQ(c.prepare(t.table(T)), 1);
  expectWhole(testsupport::runFaultSweeps(
      sweep(t, "units copied to another table", [&] { return c.copyToSamePeriodTables(t.tableList) == 1; })));
  EXPECT_EQ(rows(t.file("SSELE.DBF", "C10202")).size(), 2u);
}

}  // namespace
