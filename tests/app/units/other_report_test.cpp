// Units taken from another year's table list, without the dialog.
#include "units_fixture.h"

#include "app/units/other_report.h"

#include <filesystem>

namespace {

using namespace unitstest;

TEST(OtherReport, UnitsComeFromAnotherYearsListAndOnlyCheckedYearsAreRead) {
  testsupport::InstallationSpec plan = Units::basePlan();
  plan.otherYears = {"2001", "../."};
  Units u(plan);
  // The year 2001: its own table list and a unit list for D10101 period 5.
  const std::string y2001 = u.inst.root + "/2001/";
  std::filesystem::create_directories(y2001 + "D10101/05");
  std::filesystem::copy_file(u.inst.yearDir + "TABLIST.DBF", y2001 + "TABLIST.DBF");
  testsupport::writeDbf(y2001 + "D10101/05/SSELE.DBF", {{"SA01", 'C', 9}, {"SA02", 'C', 30}, {"STAT", 'C', 1}},
                        {{"110000009", gb("九厂"), "2"}, {"110000001", gb("一厂"), "2"}});

  zemb::UnitChoice c(zemb::UnitKind::Base, 6);
  ASSERT_EQ(c.prepare(u.table("D10101")), 1);
  d4go(c.registerFile, 1);
  c.transferMarked();  // 110000001 is listed already

  zemb::OtherReportCopy copy(zemb::UnitKind::Base, c.listFile, u.tableList);
  ASSERT_EQ(copy.prepare(), 1);
  EXPECT_EQ(copy.years, (std::vector<std::string>{"2002", "2001", "../."}));
  EXPECT_EQ(d4recCount(copy.tables), 4);
  EXPECT_EQ(copy.frequency(), 'D');

  EXPECT_FALSE(copy.loadYear("../."));
  EXPECT_EQ(d4recCount(copy.tables), 0);
  EXPECT_FALSE(copy.loadYear("1999"));
  ASSERT_TRUE(copy.loadYear("2001"));
  EXPECT_EQ(d4recCount(copy.tables), 4);
  EXPECT_EQ(copy.showUnits(4), 1);
  EXPECT_EQ(d4recCount(copy.units), 2);

  // "部分单位" with nothing marked copies nothing; all copies the one missing.
  EXPECT_EQ(copy.copyUnits(false), 0);
  EXPECT_EQ(copy.copyUnits(true), 1);
  d4flush(c.listFile);
  EXPECT_EQ(rows(u.file("D10101", 6, "SSELE.DBF")),
            (std::vector<std::vector<std::string>>{{"110000001", gb("一厂"), "0"}, {"110000009", gb("九厂"), "0"}}));
  c.afterOtherTable();
  expectRowsOfList(u.file("D10101", 6, "SSELE.DBF"), u.file("D10101", 6, "SDATA.DBF"), 2, true);
  EXPECT_EQ(flags("D10101", 6), "1000000");
}

}  // namespace
