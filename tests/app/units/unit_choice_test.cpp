// The base and comprehensive unit choices as sequences of steps over a fixture
// installation, with the lists, the data files and the flags checked after
// each step.
#include "units_fixture.h"

#include "support/rep_writer.h"

namespace {

using namespace unitstest;
using testsupport::SeamEvent;

// D10101: two rows per base unit, one item; period 5.
constexpr int P = 5;

TEST(BaseChoice, ChoosingTransferringAndDeletingKeepEveryUnitsRows) {
  Units u;
  zemb::UnitChoice c(zemb::UnitKind::Base, P);
  ASSERT_EQ(c.prepare(u.table("D10101")), 1);
  const std::string ssele = u.file("D10101", P, "SSELE.DBF");
  const std::string sdata = u.file("D10101", P, "SDATA.DBF");
  const std::string sdata1 = u.file("D10101", P, "SDATA1.DBF");
  auto check = [&] {
    expectRowsOfList(ssele, sdata, 2, true);
    expectRowsOfList(ssele, sdata1, 1, false);
  };

  // Nothing marked: the current register unit.
  setFlags("D10101", P, "0111111");
  d4go(c.registerFile, 2);
  EXPECT_EQ(c.transferMarked(), 1);
  EXPECT_EQ(rows(ssele), (std::vector<std::vector<std::string>>{{"110000002", gb("二厂"), "0"}}));
  check();
  EXPECT_EQ(flags("D10101", P), "0100000");  // flags 5 to 9 cleared

  // Marked units; the marks stay on the register.
  setFlags("D10101", P, "0111111");
  for (long rec : {1L, 2L, 3L}) d4go(c.registerFile, rec), d4delete(c.registerFile);
  d4go(c.registerFile, 1);
  EXPECT_EQ(c.transferMarked(), 2);
  EXPECT_EQ(codes(ssele), (std::vector<std::string>{"110000002", "110000001", "110000003"}));
  check();
  d4go(c.registerFile, 3);
  EXPECT_TRUE(d4deleted(c.registerFile));

  // Everything is listed already: nothing changes and no flag is reset.
  setFlags("D10101", P, "1111111");
  EXPECT_EQ(c.transferAll(), 0);
  EXPECT_EQ(c.transferMarked(), 0);
  EXPECT_EQ(flags("D10101", P), "1111111");
  check();

  // A unit with data asks first; no keeps it.
  d4seek(c.listFile, "110000001");
  d4field(c.listFile, "STAT")->assign("2");
  u.seam.answers = {false};
  EXPECT_EQ(c.deleteUnit(), 0);
  EXPECT_EQ(u.seam.count(SeamEvent::Question), 1);
  EXPECT_TRUE(u.seam.lastText().contains(QStringLiteral("110000001 一厂")));
  EXPECT_EQ(codes(ssele).size(), 3u);

  // With marks, the marked units go, whatever is current; a blank STAT
  // asks nothing.
  d4seek(c.listFile, "110000003");
  d4field(c.listFile, "STAT")->assign(" ");
  d4delete(c.listFile);
  d4seek(c.listFile, "110000001");
  const int questions = u.seam.count(SeamEvent::Question);
  EXPECT_EQ(c.deleteUnit(), 1);
  EXPECT_EQ(u.seam.count(SeamEvent::Question), questions);
  EXPECT_EQ(codes(ssele), (std::vector<std::string>{"110000002", "110000001"}));
  check();
  EXPECT_EQ(flags("D10101", P), "1100000");

  // The close: the chosen flag is set.
  c.checkIntegrity(true);
  EXPECT_EQ(getTabStat("D10101", P, statBaseChosen), 1);
  check();

  // Deleting all empties the list and the data files; the flag is cleared.
  EXPECT_EQ(c.deleteAllUnits(), 1);
  EXPECT_TRUE(rows(ssele).empty());
  EXPECT_TRUE(rows(sdata).empty());
  EXPECT_TRUE(rows(sdata1).empty());
  EXPECT_EQ(flags("D10101", P), "0100000");
}

TEST(BaseChoice, ARowCountChangeNeverLetsOneUnitTouchAnothersRows) {
  Units u;
  {
    zemb::UnitChoice c(zemb::UnitKind::Base, P);
    ASSERT_EQ(c.prepare(u.table("D10101")), 1);
    EXPECT_EQ(c.transferAll(), 3);
    c.checkIntegrity(false);
  }
  // Values in every row.
  const std::string sdata = u.file("D10101", P, "SDATA.DBF");
  {
    Code4 s;
    Data4* d = d4open(s, sdata.c_str());
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1))
      d4fieldJ(d, 3)->assign(text::trim(d4fieldJ(d, 1)->str()).substr(8) + text::trim(d4fieldJ(d, 2)->str()));
    d4close(d);
  }
  // The definition gains a row; the fields stay, so SDATA is kept.
  testsupport::InstallationSpec changed = Units::basePlan();
  changed.tables[0].rep.rows.push_back({gb("其他"), "", 0, 0, 'A', 0});
  ASSERT_TRUE(testsupport::writeRepFile(u.inst.tableDir("D10101") + "D10101.rep", changed.tables[0].rep));

  zemb::UnitChoice c(zemb::UnitKind::Base, P);
  ASSERT_EQ(c.prepare(u.table("D10101")), 1);
  EXPECT_EQ(c.rowsPerUnit(), 3);
  // Deleting the first unit removes its two rows only.
  d4seek(c.listFile, "110000001");
  EXPECT_EQ(c.deleteUnit(), 1);
  EXPECT_EQ(rows(sdata).size(), 4u);
  EXPECT_EQ(rows(sdata)[0][2], "21.00");
  // The integrity test gives each unit its third row and keeps the values.
  c.checkIntegrity(false);
  expectRowsOfList(u.file("D10101", P, "SSELE.DBF"), sdata, 3, true);
  const auto r = rows(sdata);
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ((std::vector<std::string>{r[0][2], r[1][2], r[2][2], r[3][2], r[4][2], r[5][2]}),
            (std::vector<std::string>{"21.00", "22.00", "", "31.00", "32.00", ""}));
}

TEST(BaseChoice, RefusesTablesWithoutColumnsOrRowsAndAnEmptyRegister) {
  Units u;
  testsupport::InstallationSpec changed = Units::basePlan();
  changed.tables[0].rep.rows.clear();
  ASSERT_TRUE(testsupport::writeRepFile(u.inst.tableDir("D10101") + "D10101.rep", changed.tables[0].rep));
  {
    zemb::UnitChoice c(zemb::UnitKind::Base, P);
    EXPECT_EQ(c.prepare(u.table("D10101")), 0);
    EXPECT_EQ(u.seam.lastText(), QStringLiteral("报表的甲栏没有定义!"));
  }
  testsupport::writeDbf(u.inst.yearDir + "SLIST.DBF", {{"SA01", 'C', 9}, {"SA02", 'C', 30}},
                        std::vector<std::vector<std::string>>{});
  zemb::UnitChoice c(zemb::UnitKind::Base, P);
  EXPECT_EQ(c.prepare(u.table("D10102")), 0);
  EXPECT_EQ(u.seam.lastText(), QStringLiteral("基层填报单位总库为空,不能继续操作!"));
  EXPECT_EQ(u.seam.beeps, 2);
}

TEST(CompChoice, ThePseudoUnitTheAggregationFlagAndTheBalancedFlag) {
  Units u;
  zemb::UnitChoice c(zemb::UnitKind::Comp, P);
  ASSERT_EQ(c.prepare(u.table("D10101")), 1);
  const std::string msele = u.file("D10101", P, "MSELE.DBF");
  const std::string mdata = u.file("D10101", P, "MDATA.DBF");
  const std::string mdata1 = u.file("D10101", P, "MDATA1.DBF");
  auto check = [&] {
    expectRowsOfList(msele, mdata, 2, true);
    expectRowsOfList(msele, mdata1, 1, false);
  };

  // The first unit brings the base-total pseudo-unit along.
  d4go(c.registerFile, 1);
  EXPECT_EQ(c.transferMarked(), 1);
  EXPECT_EQ(rows(msele), (std::vector<std::vector<std::string>>{{"110100000", gb("东区"), "1", "0"},
                                                                {"999999998", gb("基层汇总数据"), "1", "0"}}));
  check();

  // Deleting the pseudo-unit takes its rows; the close puts it back.
  d4seek(c.listFile, "999999998");
  u.seam.answers = {true};
  EXPECT_EQ(c.deleteUnit(), 1);
  EXPECT_EQ(codes(msele), (std::vector<std::string>{"110100000"}));
  check();
  c.checkIntegrity(true);
  EXPECT_EQ(codes(msele), (std::vector<std::string>{"110100000", "999999998"}));
  check();
  EXPECT_EQ(getTabStat("D10101", P, statBaseTotalIn), 1);

  // Flag 6: the unit taking part is unchecked.
  EXPECT_EQ(getTabStat("D10101", P, statCompChecked), 0);
  // Not taking part: the pseudo-unit alone passes while there are no base units...
  d4seek(c.listFile, "110100000");
  c.setAggregation(0);
  EXPECT_EQ(rows(msele)[0][2], "0");
  c.updateBalancedFlag();
  EXPECT_EQ(getTabStat("D10101", P, statCompChecked), 1);
  // ...and not once base units are chosen.
  testsupport::writeDbf(u.file("D10101", P, "SSELE.DBF"), {{"SA01", 'C', 9}, {"SA02", 'C', 30}, {"STAT", 'C', 1}},
                        {{"110000001", "x", "2"}});
  c.updateBalancedFlag();
  EXPECT_EQ(getTabStat("D10101", P, statCompChecked), 0);

  // A unit not taking part goes without a question.
  const int questions = u.seam.count(SeamEvent::Question);
  d4seek(c.listFile, "110100000");
  EXPECT_EQ(c.deleteUnit(), 1);
  EXPECT_EQ(u.seam.count(SeamEvent::Question), questions);
  check();

  // Deleting all clears flag 4.
  EXPECT_EQ(c.deleteAllUnits(), 1);
  EXPECT_TRUE(rows(mdata).empty());
  EXPECT_EQ(getTabStat("D10101", P, statBaseTotalIn), 0);
}

TEST(CompChoice, ATableWithoutABasePartGetsNoPseudoUnit) {
  Units u;
  zemb::UnitChoice c(zemb::UnitKind::Comp, 1);
  ASSERT_EQ(c.prepare(u.table("A30101")), 1);
  EXPECT_EQ(c.transferAll(), 2);
  c.checkIntegrity(false);
  EXPECT_EQ(codes(u.file("A30101", 1, "MSELE.DBF")), (std::vector<std::string>{"110100000", "110200000"}));
  expectRowsOfList(u.file("A30101", 1, "MSELE.DBF"), u.file("A30101", 1, "MDATA.DBF"), 2, true);
}

TEST(BaseChoice, TheListIsCopiedToTheOtherTablesOfThePeriodWithoutTheirStatus) {
  Units u;
  // D10102 (same frequency) has its files; C20101 (quarterly) has them too.
  for (const char* code : {"D10102", "C20101"}) {
    zemb::UnitChoice other(zemb::UnitKind::Base, code[0] == 'D' ? P : 2);
    ASSERT_EQ(other.prepare(u.table(code)), 1);
  }
  const std::string quarterly = u.file("C20101", 2, "SSELE.DBF");
  zemb::UnitChoice c(zemb::UnitKind::Base, P);
  ASSERT_EQ(c.prepare(u.table("D10101")), 1);
  EXPECT_EQ(c.transferAll(), 3);
  d4seek(c.listFile, "110000001");
  d4field(c.listFile, "STAT")->assign("2");
  d4flush(c.listFile);
  setFlags("D10102", P, "0011111");

  u.table("D10101");
  const long here = d4recNo(u.tableList);
  EXPECT_EQ(c.copyToSamePeriodTables(u.tableList), 1);
  EXPECT_EQ(d4recNo(u.tableList), here);
  const std::string ssele = u.file("D10102", P, "SSELE.DBF");
  for (const auto& r : rows(ssele)) EXPECT_EQ(r[2], "0") << r[0];
  EXPECT_EQ(codes(ssele).size(), 3u);
  expectRowsOfList(ssele, u.file("D10102", P, "SDATA.DBF"), 1, true);
  EXPECT_EQ(flags("D10102", P), "1000000");
  EXPECT_TRUE(rows(quarterly).empty());
  // Copying again adds nothing.
  EXPECT_EQ(c.copyToSamePeriodTables(u.tableList), 0);
}

TEST(BaseChoice, AChangedDefinitionAsksBeforeBaseDataAreLost) {
  Units u;
  {
    zemb::UnitChoice c(zemb::UnitKind::Base, P);
    ASSERT_EQ(c.prepare(u.table("D10101")), 1);
    c.transferAll();
  }
  const std::string sdata = u.file("D10101", P, "SDATA.DBF");
  {
    Code4 s;
    Data4* d = d4open(s, sdata.c_str());
    d4top(d);
    d4field(d, "A2")->assign("7");
    d4close(d);
  }
  testsupport::InstallationSpec changed = Units::basePlan();
  changed.tables[0].rep.columns[1].code = "B2";
  ASSERT_TRUE(testsupport::writeRepFile(u.inst.tableDir("D10101") + "D10101.rep", changed.tables[0].rep));
  u.seam.answers = {false};
  {
    zemb::UnitChoice c(zemb::UnitKind::Base, P);
    EXPECT_EQ(c.prepare(u.table("D10101")), 0);
  }
  EXPECT_TRUE(u.seam.lastText().contains(QStringLiteral("SDATA.DBF")));
  EXPECT_EQ(rows(sdata)[0][3], "7.00");
  zemb::UnitChoice c(zemb::UnitKind::Base, P);
  EXPECT_EQ(c.prepare(u.table("D10101")), 1);
  EXPECT_EQ(rows(sdata)[0][3], "");
  EXPECT_EQ(rows(sdata).size(), 6u);
}

}  // namespace
