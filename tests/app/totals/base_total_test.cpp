// Base and comprehensive aggregation over the fixture installation: the main
// road from entry to the totals, the filters, the rows of one-row tables,
// the HZ rules, incomplete units and a run that cannot write.
#include "app/totals/unit_sums.h"
#include "platform/os/file_commit.h"
#include "support/dbf_peer_read.h"
#include "totals_fixture.h"

#include <cstring>

#include <sys/stat.h>

#include <map>

namespace {

using namespace totalstest;
using testsupport::SeamEvent;
using zemb::TotalOutcome;
using zemb::UnitKind;

const Rows u1Cells = {{"1", "2"}, {"3", "4"}, {"5", "6"}};
const Rows u2Cells = {{"10", "20"}, {"30", "40"}, {"50", "60"}};

// Both base units chosen, entered, computed and checked.
void enterBaseData(Totals& t) {
  t.choose(UnitKind::Base);
  t.enter("SDATA.DBF", U1, u1Cells);
  t.enter("SDATA.DBF", U2, u2Cells);
  t.set("SDATA1.DBF", U1, "RS", "1.5");
  t.set("SDATA1.DBF", U2, "RS", "2.25");
  t.set("SDATA1.DBF", U1, "BZ1", "A");
  t.compute("SDATA1.DBF", "SDATA.DBF", "SSELE.DBF", "SA01", 3);
  t.set("SSELE.DBF", U1, "STAT", "2");
  t.set("SSELE.DBF", U2, "STAT", "2");
  setTabStat(T, P, statBaseChecked, 1);
}

TEST(Aggregation, MainRoadFromEntryToTheTotals) {
  Totals t;
  enterBaseData(t);
  EXPECT_EQ(zemb::baseTotal(t.baseJob()), TotalOutcome::Written);
  EXPECT_EQ(rowsOf(t.file("MDATA.DBF"), zemb::baseTotalUnit),
            (Rows{{"1", "11.00", "22.00", "33.00"}, {"2", "33.00", "44.00", "77.00"}, {"3", "55.00", "66.00", "121.00"}}));
  EXPECT_EQ(rowsOf(t.file("MSELE.DBF"), zemb::baseTotalUnit), (Rows{{gb("基层汇总数据"), "1", "2"}}));
  // The numeric item is summed; the text item is no sum.
  EXPECT_EQ(rowsOf(t.file("MDATA1.DBF"), zemb::baseTotalUnit), (Rows{{"3.75", ""}}));
  EXPECT_EQ(getTabStat(T, P, statBaseTotalled), 1);
  EXPECT_EQ(getTabStat(T, P, statBaseTotalIn), 1);
  EXPECT_EQ(t.seam.lastProgressCaption, QStringLiteral("正在进行基层汇总..."));
  EXPECT_EQ(t.seam.lastProgressMaximum, 4);  // two units, two passes
  EXPECT_EQ(t.seam.count(SeamEvent::Question), 0);

  // The comprehensive unit joins with its own data; the totals add both.
  t.choose(UnitKind::Comp);
  t.enter("MDATA.DBF", C1, {{"100", "200"}, {"300", "400"}, {"500", "600"}});
  t.set("MDATA1.DBF", C1, "RS", "10");
  t.compute("MDATA1.DBF", "MDATA.DBF", "MSELE.DBF", "MA01", 3);
  EXPECT_EQ(rowsOf(t.file("MSELE.DBF"), C1), (Rows{{gb("东区"), "1", "0"}}));
  EXPECT_EQ(zemb::compTotalRun(t.compJob()), TotalOutcome::Written);
  EXPECT_EQ(rows(t.file("TOTAL.DBF")), (Rows{{"1", "111.00", "222.00", "333.00"},
                                              {"2", "333.00", "444.00", "777.00"},
                                              {"3", "555.00", "666.00", "1221.00"}}));
  EXPECT_EQ(rows(t.file("TOTAL1.DBF")), (Rows{{"13.75", ""}}));
  EXPECT_EQ(getTabStat(T, P, statCompTotalled), 1);
  EXPECT_EQ(t.seam.lastProgressCaption, QStringLiteral("正在进行综合汇总..."));
}

// Result files are built with their records gathered in memory
// (d4bulkAppend): they are the same, byte for byte, as written record by
// record.
TEST(Aggregation, ResultsBuiltInBulkAreTheFilesWrittenRecordByRecord) {
  std::map<std::string, std::string> files[2];
  for (int bulk : {1, 0}) {
    d4allowBulkAppend(bulk != 0);
    Totals t;
    enterBaseData(t);
    EXPECT_EQ(zemb::baseTotal(t.baseJob()), TotalOutcome::Written);
    t.choose(UnitKind::Comp);
    t.enter("MDATA.DBF", C1, {{"100", "200"}, {"300", "400"}, {"500", "600"}});
    t.compute("MDATA1.DBF", "MDATA.DBF", "MSELE.DBF", "MA01", 3);
    EXPECT_EQ(zemb::baseTotal(t.baseJob()), TotalOutcome::Written);
    EXPECT_EQ(zemb::compTotalRun(t.compJob()), TotalOutcome::Written);
    for (const char* name : {"MDATA.DBF", "MSELE.DBF", "MDATA1.DBF", "TOTAL.DBF", "TOTAL1.DBF"})
      files[bulk][name] = bytesOf(t.file(name));
  }
  d4allowBulkAppend(true);
  for (const auto& [name, bytes] : files[0]) {
    EXPECT_FALSE(bytes.empty()) << name;
    EXPECT_TRUE(files[1][name] == bytes) << name;
  }
}

// Cells in other forms than the engine's own (typed by another program) are
// summed as the decimals they hold: a '+', more decimals (rounded half away
// from zero), no number at all, what follows the number ignored.
TEST(Aggregation, CellsOfAnyFormAreSummedAsTheirDecimals) {
  Totals t;
  enterBaseData(t);
  const char* odd[] = {"+1.5", "2.255", "abc"};  // U1's first column, rows 1 to 3
  {
    Code4 s;
    Data4* data = d4open(s, t.file("SDATA.DBF").c_str());
    ASSERT_TRUE(data);
    for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1)) {
      const long ln = d4fieldJ(data, 2)->getLong();
      if (text::trim(d4fieldJ(data, 1)->str()) != U1 || ln < 1 || ln > 3) continue;
      Field4* f = d4fieldJ(data, 3);
      const std::string text = odd[ln - 1];
      const std::string padded = std::string(static_cast<std::size_t>(f->len()) - text.size(), ' ') + text;
      std::memcpy(d4record(data) + f->offset(), padded.data(), padded.size());
      d4changed(data, 1);
    }
    ASSERT_EQ(d4close(data), 0);
  }
  EXPECT_EQ(zemb::baseTotal(t.baseJob()), TotalOutcome::Written);
  Rows firstColumn;
  for (const auto& r : testsupport::peerRecords(t.file("MDATA.DBF")))
    if (r[0] == zemb::baseTotalUnit) firstColumn.push_back({r[1], r[2]});
  EXPECT_EQ(firstColumn, (Rows{{"1", "11.5"}, {"2", "32.26"}, {"3", "50"}}));  // U2 holds 10, 30, 50
}

// A data file without the code and row number fields (damaged, or not a
// unit data file) yields no rows: every unit taking part is incomplete.
TEST(Aggregation, ADataFileWithoutCodeAndRowFieldsHasNoRows) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("SDATA.DBF").toStdString();
  testsupport::writeDbf(path, {{"SA01", 'C', 9, 0}}, Rows{{U1}});
  zemb::UnitSet units;
  units.takesPart[static_cast<std::size_t>(units.add(U1))] = 1;
  Code4 settings;
  Data4* data = d4open(settings, path.c_str());
  ASSERT_NE(data, nullptr);
  int visits = 0;
  EXPECT_EQ(zemb::scanUnitRows(data, units, 3, [&](int, int, const char*) { ++visits; }), std::vector<std::string>{U1});
  EXPECT_EQ(visits, 0);
  d4close(data);
}

TEST(Aggregation, AggregatingAgainOverwritesThePseudoUnitInPlace) {
  Totals t;
  enterBaseData(t);
  t.choose(UnitKind::Comp);  // the pseudo-unit's rows come first, blank
  ASSERT_EQ(rowsOf(t.file("MDATA.DBF"), zemb::baseTotalUnit).size(), 3u);
  auto job = t.baseJob();
  job.resultStatus = '1';
  EXPECT_EQ(zemb::baseTotal(job), TotalOutcome::Written);
  t.enter("SDATA.DBF", U2, {{"0.1", "0.2"}, {"0", "0"}, {"0", "0"}});
  EXPECT_EQ(zemb::baseTotal(job), TotalOutcome::Written);
  const Rows all = rows(t.file("MDATA.DBF"));
  ASSERT_EQ(all.size(), 6u);  // the comprehensive unit's and the pseudo-unit's rows, once each
  EXPECT_EQ(all[0], (std::vector<std::string>{zemb::baseTotalUnit, "1", "1.10", "2.20", "33.00"}));
  EXPECT_EQ(all[3][0], C1);
  EXPECT_EQ(rowsOf(t.file("MSELE.DBF"), zemb::baseTotalUnit), (Rows{{gb("基层汇总数据"), "1", "1"}}));
}

TEST(Aggregation, FiltersChooseTheUnits) {
  struct Case {
    const char* what;
    zemb::TotalFilters filters;
    std::vector<std::string> row1;
  } cases[] = {
      {"unit code", {"", "", "SA01>='000000002'", ""}, {"1", "10.00", "20.00", "30.00"}},
      {"classification", {"", "H(1302)", "", ""}, {"1", "10.00", "20.00", "30.00"}},
      {"cell", {"H1L1>5", "", "", ""}, {"1", "10.00", "20.00", "30.00"}},
      {"cell, other unit", {"H3L2==6", "", "", ""}, {"1", "1.00", "2.00", "3.00"}},
      {"all excluded", {"", "", "SA01=='999999999'", ""}, {"1", "0.00", "0.00", "0.00"}},
  };
  Totals t;
  enterBaseData(t);
  for (const Case& c : cases) {
    auto job = t.baseJob();
    job.filters = c.filters;
    EXPECT_EQ(zemb::baseTotal(job), TotalOutcome::Written) << c.what;
    EXPECT_EQ(rows(t.file("MDATA.DBF")).at(0), [&] {
      std::vector<std::string> v = {zemb::baseTotalUnit};
      v.insert(v.end(), c.row1.begin(), c.row1.end());
      return v;
    }()) << c.what;
  }
  EXPECT_EQ(curKnl, nullptr);
}

TEST(Aggregation, OneRowTablesFeedTheRowsWhoseConditionTheUnitMeets) {
  Totals t;
  const std::string code = "C10202";
  t.choose(UnitKind::Base, code);
  t.enter("SDATA.DBF", U1, {{"1", "2"}}, code);
  t.enter("SDATA.DBF", U2, {{"10", "20"}}, code);
  EXPECT_EQ(zemb::baseTotal(t.baseJob(code)), TotalOutcome::Written);
  // Row 1 has no condition; row 2 (H(13)) takes both units; row 3 (Q(1102)) only the second.
  EXPECT_EQ(rowsOf(t.file("MDATA.DBF", code), zemb::baseTotalUnit),
            (Rows{{"1", "0.00", "0.00", "0.00"}, {"2", "11.00", "22.00", "0.00"}, {"3", "10.00", "20.00", "0.00"}}));
}

TEST(Aggregation, TheAggregationFlagDecidesRowsAndItems) {
  struct Case {
    const char* hz;
    const char* row1A1;
    const char* items;
  } cases[] = {{"1", "101.00", "11.00"}, {"", "101.00", "1.00"}, {"0", "1.00", "1.00"}};
  for (const Case& c : cases) {
    Totals t;
    t.enterCompUnits(c.hz);
    EXPECT_EQ(zemb::compTotalRun(t.compJob()), TotalOutcome::Written) << c.hz;
    EXPECT_EQ(rows(t.file("TOTAL.DBF")).at(0).at(1), c.row1A1) << "HZ '" << c.hz << "'";
    EXPECT_EQ(rows(t.file("TOTAL1.DBF")).at(0).at(0), c.items) << "HZ '" << c.hz << "'";
  }
}

TEST(Aggregation, ComprehensiveFiltersAskEachUnitsRowsAndItemRecord) {
  // The unit-code condition is asked of the unit's first row for the rows and
  // of its item record for the items; a condition on row fields decides the
  // items as it decides the rows.
  struct Case {
    const char* cell;
    const char* unitCode;
    const char* row1A1;
    const char* items;
  } cases[] = {
      {"", "A1>50", "100.00", "10.00"},
      {"", "LN==1", "101.00", "11.00"},
      {"", "LN==2", "0.00", "0.00"},
      {"", "MA01=='110100000'", "100.00", "10.00"},
      {"", "MA01<'110100000'", "0.00", "0.00"},
      {"H2L1<5", "LN==1", "1.00", "1.00"},  // the cell condition leaves the unit's first row in place
  };
  Totals t;
  t.enterCompUnits("1");
  for (const Case& c : cases) {
    auto job = t.compJob();
    job.filters.cell = c.cell;
    job.filters.unitCode = c.unitCode;
    EXPECT_EQ(zemb::compTotalRun(job), TotalOutcome::Written) << c.unitCode << " " << t.seam.lastText().toStdString();
    EXPECT_EQ(rows(t.file("TOTAL.DBF")).at(0).at(1), c.row1A1) << c.cell << " " << c.unitCode;
    EXPECT_EQ(rows(t.file("TOTAL1.DBF")).at(0).at(0), c.items) << c.cell << " " << c.unitCode;
  }
  // A condition the item records cannot answer is no error to show.
  EXPECT_EQ(t.seam.count(SeamEvent::Information), 0) << t.seam.lastText().toStdString();
  EXPECT_EQ(t.seam.beeps, 0);
}

TEST(Aggregation, AColumnTheDataFileLacksIsSummedAsNothing) {
  Totals t;
  t.choose(UnitKind::Comp);
  // MDATA made before the column A3 was defined; TOTAL has it.
  testsupport::writeDbf(t.file("MDATA.DBF"), {{"MA01", 'C', 9}, {"LN", 'N', 3}, {"A1", 'N', 12, 2}, {"A2", 'N', 12, 2}},
                        Rows{{C1, "1", "1", "2"}, {C1, "2", "3", "4"}, {C1, "3", "5", "6"}});
  testsupport::writeDbf(t.file("MSELE.DBF"), {{"MA01", 'C', 9}, {"MA02", 'C', 30}, {"HZ", 'C', 1}, {"STAT", 'C', 1}},
                        Rows{{C1, "", "1", "2"}});
  EXPECT_EQ(zemb::compTotalRun(t.compJob()), TotalOutcome::Written);
  EXPECT_EQ(rows(t.file("TOTAL.DBF")),
            (Rows{{"1", "1.00", "2.00", "0.00"}, {"2", "3.00", "4.00", "0.00"}, {"3", "5.00", "6.00", "0.00"}}));
}

TEST(Aggregation, AUnitWithAMissingRowIsReportedAndNeverReadFromItsNeighbour) {
  Totals t;
  enterBaseData(t);
  // Row 2 of the first unit goes; the second unit's rows follow it directly.
  {
    Code4 s;
    Data4* data = d4open(s, t.file("SDATA.DBF").c_str());
    for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1))
      if (text::trim(d4fieldJ(data, 1)->str()) == U1 && d4fieldJ(data, 2)->getLong() == 2) d4delete(data);
    d4pack(data);
    d4close(data);
  }
  const std::string before = bytesOf(t.file("MDATA.DBF"));
  t.seam.answers = {false};
  EXPECT_EQ(zemb::baseTotal(t.baseJob()), TotalOutcome::Abandoned);
  EXPECT_TRUE(t.seam.lastText().contains(QString::fromLatin1(U1))) << t.seam.lastText().toStdString();
  EXPECT_EQ(bytesOf(t.file("MDATA.DBF")), before);
  EXPECT_EQ(getTabStat(T, P, statBaseTotalled), 0);

  t.seam.answers = {true};
  EXPECT_EQ(zemb::baseTotal(t.baseJob()), TotalOutcome::Written);
  EXPECT_EQ(rowsOf(t.file("MDATA.DBF"), zemb::baseTotalUnit),
            (Rows{{"1", "11.00", "22.00", "33.00"}, {"2", "30.00", "40.00", "70.00"}, {"3", "55.00", "66.00", "121.00"}}));
}

TEST(Aggregation, AUnitMissingFromTheRegisterIsAskedAbout) {
  Totals t;
  enterBaseData(t);
  {
    Code4 s;
    Data4* reg = d4open(s, makeYearPath(fileNameTable[fnSlist]).c_str());
    d4go(reg, 2);
    d4delete(reg);
    d4pack(reg);
    d4close(reg);
  }
  // A unit-list record without a code is no unit: it is passed over unasked.
  {
    Code4 s;
    Data4* list = d4open(s, t.file("SSELE.DBF").c_str());
    d4appendStart(list, 0);
    d4blank(list);
    d4append(list);
    d4close(list);
  }
  for (const char* cell : {"", "H1L1>0"}) {  // the unit list read directly, or through a kernel
    t.seam.events.clear();
    t.seam.answers = {false};
    auto job = t.baseJob();
    job.filters.cell = cell;
    EXPECT_EQ(zemb::baseTotal(job), TotalOutcome::Abandoned);
    EXPECT_EQ(t.seam.count(SeamEvent::Question), 1) << cell;
    EXPECT_EQ(t.seam.lastText(), QStringLiteral("基层单位总库中没有000000002这个单位,继续吗?"));
    // Asked while the aggregation's meter is open, which is out of its way.
    EXPECT_EQ(t.seam.events.back().progressOpen, 1);
    EXPECT_EQ(t.seam.events.back().progressShown, 0);
  }
  EXPECT_TRUE(rowsOf(t.file("MDATA.DBF"), zemb::baseTotalUnit).empty());
  t.seam.answers = {true};
  EXPECT_EQ(zemb::baseTotal(t.baseJob()), TotalOutcome::Written);
  EXPECT_EQ(rowsOf(t.file("MDATA.DBF"), zemb::baseTotalUnit).at(0).at(1), "11.00");
}

TEST(Aggregation, ARunThatCannotWriteChangesNothing) {
  Totals t;
  enterBaseData(t);
  ASSERT_EQ(zemb::baseTotal(t.baseJob()), TotalOutcome::Written);
  setTabStat(T, P, statBaseTotalled, 0);
  t.enter("SDATA.DBF", U2, {{"1000", "2000"}});
  const std::vector<std::string> files = {t.file("MDATA.DBF"), t.file("MDATA1.DBF"), t.file("MSELE.DBF")};
  std::vector<std::string> before;
  for (const auto& f : files) before.push_back(bytesOf(f));

  // A read-only MDATA: refused before anything is read.
  ASSERT_EQ(chmod(files[0].c_str(), 0444), 0);
  EXPECT_EQ(zemb::baseTotal(t.baseJob()), TotalOutcome::Failed);
  EXPECT_TRUE(t.seam.lastText().contains(QStringLiteral("不能写入"))) << t.seam.lastText().toStdString();
  ASSERT_EQ(chmod(files[0].c_str(), 0644), 0);

  // A filter the unit list cannot answer (a data column in the unit-code
  // condition) stops the run instead of summing every unit.
  for (auto filter : {&zemb::TotalFilters::unitCode, &zemb::TotalFilters::cell}) {
    auto job = t.baseJob();
    job.filters.*filter = "NOSUCH>0";
    EXPECT_EQ(zemb::baseTotal(job), TotalOutcome::Failed);
    EXPECT_TRUE(t.seam.lastText().contains(QStringLiteral("汇总条件\"NOSUCH>0\"不能使用")))
        << t.seam.lastText().toStdString();
  }
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(bytesOf(files[i]), before[i]) << files[i];

  // A sum too wide for its field: nothing of the run is written.
  t.enter("SDATA.DBF", U1, {{"999999999.99"}});
  t.enter("SDATA.DBF", U2, {{"999999999.99"}});
  EXPECT_EQ(zemb::baseTotal(t.baseJob()), TotalOutcome::Failed);
  EXPECT_TRUE(t.seam.lastText().contains(QStringLiteral("超出了字段宽度"))) << t.seam.lastText().toStdString();
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(bytesOf(files[i]), before[i]) << files[i];
  EXPECT_EQ(getTabStat(T, P, statBaseTotalled), 0);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(os::FileCommit::stagedNameFor(files[0]))));
}

}  // namespace

