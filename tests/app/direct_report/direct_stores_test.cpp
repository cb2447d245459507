// The direct-report stores filled from the unit data: one copy per parent,
// other parents untouched, restructuring when the register changed, the
// base totals in the comprehensive store only when asked, and the
// direct-report aggregation over the stores of two parents.
#include "platform/os/file_commit.h"
#include "../totals/totals_fixture.h"

#include "app/direct_report/direct_stores.h"
#include "app/totals/direct_total.h"

namespace {

using namespace totalstest;
using testsupport::SeamEvent;
using zemb::TotalOutcome;
using zemb::UnitKind;

const std::string own = "110000000";  // the installation's unit code
const std::string other = "220000000";

void enterBase(Totals& t) {
  t.choose(UnitKind::Base);
  t.enter("SDATA.DBF", U1, {{"1", "2", "3"}, {"3", "4", "7"}, {"5", "6", "11"}});
  t.enter("SDATA.DBF", U2, {{"10", "20", "30"}, {"30", "40", "70"}, {"50", "60", "110"}});
  t.set("SDATA1.DBF", U1, "RS", "1.5");
  t.set("SDATA1.DBF", U2, "RS", "2.25");
}

std::string dir(const Totals& t) { return t.inst.periodDir(T, P); }

// Field names of a file, in order.
std::vector<std::string> fieldNames(const std::string& path) {
  Code4 s;
  Data4* d = d4open(s, path.c_str());
  std::vector<std::string> out;
  for (int j = 1; d && j <= d4numFields(d); ++j) out.push_back(text::trim(d4fieldJ(d, j)->name()));
  d4close(d);
  return out;
}

TEST(DirectStores, FillingReplacesOnlyTheParentsOwnRows) {
  Totals t;
  enterBase(t);
  ASSERT_EQ(zemb::makeSDC(dir(t), t.inst.yearDir, other), 1);
  ASSERT_EQ(zemb::makeSDC(dir(t), t.inst.yearDir, own), 1);
  ASSERT_EQ(zemb::makeSDC(dir(t), t.inst.yearDir, own), 1);
  const std::string sdc = t.file("SDC.DBF");
  EXPECT_EQ(fieldNames(sdc), (std::vector<std::string>{"PARENT", "SA01", "SA02", "H", "Q", "LN", "A1", "A2", "A3"}));
  const Rows all = rows(sdc);
  ASSERT_EQ(all.size(), 12u);
  EXPECT_EQ(all[0], (std::vector<std::string>{other, U1, gb("一厂"), "1300000", "110100", "1", "1.00", "2.00", "3.00"}));
  EXPECT_EQ(all[6][0], own);
  EXPECT_EQ(rows(t.file("SDC1.DBF")).size(), 4u);
  EXPECT_EQ(rows(t.file("SDC1.DBF"))[2], (std::vector<std::string>{own, U1, "1.50", ""}));
  EXPECT_EQ(t.seam.count(SeamEvent::Question), 0);
}

TEST(DirectStores, ANewRegisterFieldRestructuresTheStoreKeepingTheValues) {
  Totals t;
  enterBase(t);
  ASSERT_EQ(zemb::makeSDC(dir(t), t.inst.yearDir, other), 1);
  // The register gains a field (a new classification variable).
  const std::string slist = makeYearPath("SLIST.DBF");
  testsupport::writeDbf(slist,
                        {{"SA01", 'C', 9}, {"SA02", 'C', 30}, {"SA03", 'C', 60}, {"H", 'C', 7}, {"Q", 'C', 6}, {"Z", 'C', 2}},
                        Rows{{U1, gb("一厂"), gb("第一工厂"), "1300000", "110100", "Z1"},
                             {U2, gb("二厂"), gb("第二工厂"), "1302000", "110200", "Z2"}});
  ASSERT_EQ(zemb::makeSDC(dir(t), t.inst.yearDir, own), 1);
  EXPECT_EQ(fieldNames(t.file("SDC.DBF")),
            (std::vector<std::string>{"PARENT", "SA01", "SA02", "H", "Q", "Z", "LN", "A1", "A2", "A3"}));
  const Rows all = rows(t.file("SDC.DBF"));
  ASSERT_EQ(all.size(), 12u);
  EXPECT_EQ(all[0], (std::vector<std::string>{other, U1, gb("一厂"), "1300000", "110100", "", "1", "1.00", "2.00", "3.00"}));
  EXPECT_EQ(all[6], (std::vector<std::string>{own, U1, gb("一厂"), "1300000", "110100", "Z1", "1", "1.00", "2.00", "3.00"}));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(os::FileCommit::stagedNameFor(t.file("SDC.DBF")))));
}

TEST(DirectStores, TheComprehensiveStoreTakesTheBaseTotalsOnlyWhenAsked) {
  for (bool answer : {false, true}) {
    Totals t;
    t.choose(UnitKind::Comp);
    t.enter("MDATA.DBF", zemb::baseTotalUnit, {{"1"}, {"2"}, {"3"}});
    t.seam.answers = {answer};
    ASSERT_EQ(zemb::makeMDC(dir(t), t.inst.yearDir, own), 1);
    ASSERT_EQ(t.seam.count(SeamEvent::Question), 1);
    for (const auto& e : t.seam.events)
      if (e.kind == SeamEvent::Question) {
        EXPECT_EQ(e.text, QStringLiteral("转入基层汇总数据到综合直报库吗?"));
      }
    EXPECT_EQ(t.seam.beeps, 0);
    const Rows mdc = rows(t.file("MDC.DBF"));
    EXPECT_EQ(mdc.size(), answer ? 6u : 3u);
    if (answer) {
      EXPECT_EQ(mdc[0][2], gb("基层汇总数据"));
    }
    EXPECT_EQ(rows(t.file("MDC1.DBF")).size(), 2u);  // the pseudo-unit's item record whatever the answer
  }
}

TEST(DirectStores, RefusalsWriteNothing) {
  Totals t;
  {
    zemb::UnitChoice c(UnitKind::Base, P);  // files prepared, no unit chosen
    ASSERT_EQ(c.prepare(t.table("C10202")), 1);
  }
  const std::string pdir = t.inst.periodDir("C10202", P);
  // No unit chosen: SDATA has no record.
  EXPECT_EQ(zemb::makeSDC(pdir, t.inst.yearDir, own), 0);
  EXPECT_EQ(t.seam.lastText(), QStringLiteral("基层填报单位库未选!"));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(pdir + "SDC.DBF")));
  // Base data not complete: the hub launcher refuses.
  EXPECT_EQ(zemb::fillSDC(T, P), 0);
  EXPECT_EQ(t.seam.lastText(), QStringLiteral("有数据没有填好的单位或校核不平的单位,不能转换!"));
  // An item file of the code alone gives no item store.
  enterBase(t);
  const std::string items = bytesOf(t.file("SDATA1.DBF"));
  testsupport::writeDbf(t.file("SDATA1.DBF"), {{"SA01", 'C', 9}}, Rows{{U1}, {U2}});
  ASSERT_EQ(zemb::makeSDC(dir(t), t.inst.yearDir, own), 1);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(t.file("SDC1.DBF"))));
  // A refresh renews the item store only where one exists: with items now,
  // still none; the first filling of a new store makes it.
  QFile f(QString::fromStdString(t.file("SDATA1.DBF")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(items.data(), static_cast<qint64>(items.size()));
  f.close();
  ASSERT_EQ(zemb::makeSDC(dir(t), t.inst.yearDir, own), 1);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(t.file("SDC1.DBF"))));
  EXPECT_EQ(rows(t.file("SDC.DBF")).size(), 6u);
  ASSERT_TRUE(QFile::remove(QString::fromStdString(t.file("SDC.DBF"))));
  ASSERT_EQ(zemb::makeSDC(dir(t), t.inst.yearDir, own), 1);
  EXPECT_EQ(rows(t.file("SDC1.DBF")).size(), 2u);
}

TEST(DirectStores, TheBaseStoreMovesIntoTheBaseData) {
  Totals t;
  enterBase(t);
  ASSERT_EQ(zemb::makeSDC(dir(t), t.inst.yearDir, own), 1);
  // Afterwards: the first unit's data changed, its region code blank in the
  // register; the second unit gone from register, list and data.
  t.enter("SDATA.DBF", U1, {{"7"}});
  testsupport::writeDbf(makeYearPath("SLIST.DBF"),
                        {{"SA01", 'C', 9}, {"SA02", 'C', 30}, {"SA03", 'C', 60}, {"H", 'C', 7}, {"Q", 'C', 6}},
                        Rows{{U1, gb("一厂"), gb("第一工厂"), "1399999", ""}});
  auto dropU2 = [&](const char* name) {
    Code4 s;
    Data4* d = d4open(s, t.file(name).c_str());
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1))
      if (text::trim(d4fieldJ(d, 1)->str()) == U2) d4delete(d);
    d4pack(d);
    d4close(d);
  };
  for (const char* name : {"SSELE.DBF", "SDATA.DBF", "SDATA1.DBF"}) dropU2(name);

  EXPECT_EQ(zemb::sdcToBaseRun(T, P, 3, true), 2);
  EXPECT_EQ(rows(makeYearPath("SLIST.DBF")),
            (Rows{{U1, gb("一厂"), gb("第一工厂"), "1399999", "110100"}, {U2, gb("二厂"), gb("二厂"), "1302000", "110200"}}));
  EXPECT_EQ(rows(t.file("SSELE.DBF")), (Rows{{U1, gb("一厂"), "2"}, {U2, gb("二厂"), "2"}}));
  EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U1),
            (Rows{{"1", "1.00", "2.00", "3.00"}, {"2", "3.00", "4.00", "7.00"}, {"3", "5.00", "6.00", "11.00"}}));
  EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U2).size(), 3u);
  EXPECT_EQ(rowsOf(t.file("SDATA1.DBF"), U2), (Rows{{"2.25", ""}}));
  EXPECT_TRUE(rows(t.file("SDC.DBF")).empty());
  EXPECT_TRUE(rows(t.file("SDC1.DBF")).empty());
}

TEST(DirectTotal, SumsEveryParentsUnitsMatchingItemsByUnit) {
  Totals t;
  enterBase(t);
  ASSERT_EQ(zemb::makeSDC(dir(t), t.inst.yearDir, other), 1);
  ASSERT_EQ(zemb::makeSDC(dir(t), t.inst.yearDir, own), 1);
  // The other parent's item records in the opposite order, and one unit more
  // in the items than in the rows.
  testsupport::writeDbf(t.file("SDC1.DBF"), {{"PARENT", 'C', 9}, {"SA01", 'C', 9}, {"RS", 'N', 10, 2}, {"BZ1", 'C', 10}},
                        Rows{{other, U2, "100", ""}, {other, "000000009", "5000", ""}, {other, U1, "10", ""},
                             {own, U1, "1.5", ""}, {own, U2, "2.25", ""}});
  zemb::DirectTotalJob job;
  job.shape = tableShapeOf(t.table(T));
  t.def->releaseAll();
  job.paths = *periodPathsOf(dataDir(), T, P);
  const zemb::DirectTotalResult r = zemb::directTotalRun(job);
  EXPECT_EQ(r.outcome, TotalOutcome::Written);
  EXPECT_EQ(r.units, 4);
  EXPECT_EQ(rows(t.file("TOTAL.DBF")), (Rows{{"1", "22.00", "44.00", "66.00"},
                                              {"2", "66.00", "88.00", "154.00"},
                                              {"3", "110.00", "132.00", "242.00"}}));
  EXPECT_EQ(rows(t.file("TOTAL1.DBF")), (Rows{{"113.75", ""}}));
  EXPECT_EQ(getTabStat(T, P, statCompTotalled), 1);
  EXPECT_EQ(getTabStat(T, P, statBaseTotalIn), 1);

  // A filter on the parent's units only.
  job.filters.unitCode = "PARENT=='" + own + "'";
  EXPECT_EQ(zemb::directTotalRun(job).units, 2);
  EXPECT_EQ(rows(t.file("TOTAL.DBF")).at(0).at(1), "11.00");

  // Without TOTAL.DBF nothing is written and flag 8 stays clear.
  setTabStat(T, P, statCompTotalled, 0);
  QFile::remove(QString::fromStdString(t.file("TOTAL.DBF")));
  EXPECT_EQ(zemb::directTotalRun(job).outcome, TotalOutcome::Written);
  EXPECT_EQ(getTabStat(T, P, statCompTotalled), 0);
}

TEST(DirectTotal, NoOwnDataAndNoStoreDoesNothing) {
  Totals t;
  t.seam.answers = {false};
  zemb::TotalFilters filters{"a", "b", "c", "d"};
  zemb::directTotal(t.table(T), P, filters);
  ASSERT_EQ(t.seam.events.size(), 1u);
  EXPECT_EQ(t.seam.events[0].text, QStringLiteral("转入本单位的基层数据参加汇总吗?"));
  EXPECT_EQ(t.seam.beeps, 0);
  EXPECT_EQ(filters.cell, "");
}

}  // namespace
