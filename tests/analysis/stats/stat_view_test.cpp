// The statistics form: the data rows of a result, the five statistics and
// the correlation matrix (checked against Python's statistics module over
// the same file), the scratch tables TJL.DBF and XGXSH.DBF, and the
// correlation button's toggle.
#include "analysis/stats/item_statistics.h"
#include "analysis/stats/stat_view_form.h"
#include "data/grid/cb_grid.h"
#include "result_fixture.h"
#include "support/pointer.h"

#include <QPushButton>
#include <QTest>

#include <cmath>

namespace {

using namespace quelvora;
using namespace statstest;

// The values of items given column by column.
ItemValues itemValues(const std::vector<std::vector<double>>& columns) {
  // Lays the cells out row by row, each row holding one value per item: columns {{1,2},{3,4}} give
  // cells 1,3,2,4. The row count comes from the first column, so every column must be as long as
  // it.
  ItemValues v;
  v.items = static_cast<int>(columns.size());
  // With no columns there are no rows; with empty columns such as {{},{}} there are two items,
  // zero rows and no cells.
  v.rows = columns.empty() ? 0 : static_cast<int>(columns.front().size());
  for (int r = 0; r < v.rows; ++r)
    for (const auto& c : columns) v.cells.push_back(c[static_cast<std::size_t>(r)]);
  return v;
}

TEST(ItemStatistics, SumMeanDeviationMaximumMinimum) {
  struct Case {
    const char* what;
    std::vector<double> x;
    ItemStatistics want;
  };
  // Each want is sum, mean, population deviation, maximum, minimum. For the textbook case the
  // squared distances from the mean 5 add to 32, and 32 / 8 = 4 gives a deviation of 2. For {9,
  // -2, 3} they add to 546/9, and dividing by 3 rows gives 182/9.
  const Case cases[] = {
      {"textbook", {2, 4, 4, 4, 5, 5, 7, 9}, {40, 5, 2, 9, 2}},
      // The largest value, also when every value is negative.
      {"all negative", {-3, -1}, {-4, -2, 1, -1, -3}},
      {"one row", {7.5}, {7.5, 7.5, 0, 7.5, 7.5}},
      {"maximum first", {9, -2, 3}, {10, 10.0 / 3, std::sqrt(182.0 / 9), 9, -2}},
  };
  for (const Case& c : cases) {
    const auto s = computeItemStatistics(itemValues({c.x}));
    ASSERT_EQ(s.size(), 1u) << c.what;
    EXPECT_DOUBLE_EQ(s[0].sum, c.want.sum) << c.what;
    EXPECT_DOUBLE_EQ(s[0].mean, c.want.mean) << c.what;
    EXPECT_DOUBLE_EQ(s[0].deviation, c.want.deviation) << c.what;
    EXPECT_DOUBLE_EQ(s[0].maximum, c.want.maximum) << c.what;
    EXPECT_DOUBLE_EQ(s[0].minimum, c.want.minimum) << c.what;
  }
  // Items without rows give empty results rather than rows of zeros.
  EXPECT_TRUE(computeItemStatistics(itemValues({{}, {}})).empty());
  EXPECT_TRUE(computeCorrelation(itemValues({{}, {}})).empty());
}

TEST(ItemStatistics, CorrelationCoefficients) {
  struct Case {
    const char* what;
    std::vector<double> a, b;
    double ab, aa, bb;
  };
  // The matrix is items × items, flattened row by row: m[0] is a with a, m[1] and m[2] are a with
  // b, and m[3] is b with b. A constant item, or a single row, gets 0 even on its own diagonal.
  const Case cases[] = {
      {"rising together", {1, 2, 3}, {2, 4, 6}, 1, 1, 1},
      {"opposite", {1, 2, 3}, {3, 2, 1}, -1, 1, 1},
      {"constant", {5, 5, 5}, {1, 2, 3}, 0, 0, 1},
      // A constant whose mean is not exact in binary stays 0, never a
      // coefficient made of rounding.
      {"constant tenths", {0.1, 0.1, 0.1}, {1, 2, 4}, 0, 0, 1},
      {"one row", {4}, {9}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto m = computeCorrelation(itemValues({c.a, c.b}));
    ASSERT_EQ(m.size(), 4u) << c.what;
    EXPECT_NEAR(m[1], c.ab, 1e-12) << c.what;
    // The matrix is checked to be exactly symmetric, not only close.
    EXPECT_EQ(m[1], m[2]) << c.what;
    EXPECT_NEAR(m[0], c.aa, 1e-12) << c.what;
    EXPECT_NEAR(m[3], c.bb, 1e-12) << c.what;
  }
}

class DataRowsTest : public ResultFixture {};

TEST_F(DataRowsTest, CountsTheRowsUpToTheLastWithLn) {
  struct Case {
    const char* what;
    std::vector<std::string> ln;
    bool haveTotal;
    long first;
    int count;
    int resultRows;
  };
  // With a total row the data start at record 2. In the case "gap in LN" the LN 0 inside still
  // counts, so three rows are counted up to the last LN. countResultRows counts the total row too,
  // which gives 4 with padding.
  const Case cases[] = {
      {"total, padding", {"9", "1", "2", "3", "", ""}, true, 2, 3, 4},
      {"no total", {"1", "2", "3", "", ""}, false, 1, 3, 3},
      {"gap in LN", {"9", "1", "0", "3"}, true, 2, 3, 4},
      {"no LN at all", {"", "", ""}, true, 2, 0, 0},
      {"one record, no total", {""}, false, 1, 1, 1},
      // The only record is the total row: there is no data row to read.
      {"one record with total", {"9"}, true, 2, 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<ResultRow> rows;
    for (const auto& ln : c.ln) rows.push_back({"r", ln, {"1"}});
    makeResult({"产值"}, rows);
    // The last record is made current so that the check below can see that counting restores it.
    d4go(result(), static_cast<long>(c.ln.size()));
    const DataRows d = CountDataRows(result(), c.haveTotal);
    EXPECT_EQ(d.first, c.first) << c.what;
    EXPECT_EQ(d.count, c.count) << c.what;
    EXPECT_EQ(countResultRows(result()), c.resultRows) << c.what;
    EXPECT_EQ(d4recNo(result()), static_cast<long>(c.ln.size())) << c.what << ": current record kept";
    // The fixture is reset between cases, so each case starts from fresh globals and a fresh
    // result.
    TearDown();
    SetUp();
  }
}

// The rows a transcription view counts: by unit every row with data on any
// page; by period the periods of the page shown, without its 全年总计 row
// wherever it stands (or the page's first row when none is labelled so).
TEST(TranscriptionRows, ByUnitEveryUnitByPeriodThePeriodsOfThePage) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/VTTAL.DBF";
  const std::string total = text::gbLiteral("全年总计");
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> records;  // MA01, label, LN
    std::string page;
    bool periodTotals;
    std::vector<long> want;
  };
  // An empty page means by unit. The wanted values are record numbers: on page B of "by period,
  // total first" record 4 is its 全年总计 row, which leaves only record 5. Unlabelled, page A's first
  // row (record 1) is dropped instead.
  const Case cases[] = {
      {"by unit over pages, padding left out",
       {{"P1", "U1", "1"}, {"P1", "U2", "2"}, {"P2", "U3", "1"}, {"P2", "", ""}},
       "",
       false,
       {1, 2, 3}},
      {"by unit, a unit with blank LN", {{"P1", "U1", "1"}, {"P1", "U2", ""}, {"P1", "U3", "3"}}, "", true, {1, 3}},
      {"by period, total first",
       {{"A", total, "1"}, {"A", "Q1", "2"}, {"A", "Q2", "3"}, {"B", total, "1"}, {"B", "Q1", "2"}},
       "B",
       true,
       {5}},
      {"by period, total last", {{"A", "Q1", "1"}, {"A", "Q2", "2"}, {"A", total, "3"}}, "A", true, {1, 2}},
      {"by period, total unlabelled", {{"A", "T", "1"}, {"A", "Q1", "2"}, {"A", "Q2", "3"}}, "A", true, {2, 3}},
      {"by period without totals", {{"A", "Q1", "1"}, {"A", "Q2", "2"}, {"B", "Q1", "1"}}, "A", false, {1, 2}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<std::string>> rows;
    // Each record gets an A1 value of 7, so that every row has data.
    for (auto r : c.records) {
      r.push_back("7");
      rows.push_back(r);
    }
    testsupport::writeDbf(path, {{"MA01", 'C', 9}, {"MA02", 'C', 40}, {"LN", 'N', 6}, {"A1", 'N', 10, 2}}, rows);
    // Each case opens the file under its own Code4 and closes both, because the file is written
    // again for the next case.
    Code4 settings;
    Data4* data = d4open(settings, path.c_str());
    ASSERT_NE(data, nullptr);
    d4go(data, 1);
    EXPECT_EQ(transcriptionDataRows(data, c.page, c.periodTotals), c.want) << c.what;
    EXPECT_EQ(d4recNo(data), 1) << c.what << ": current record kept";
    d4close(data);
    code4close(&settings);
  }
}

class StatView : public ResultFixture {
 protected:
  // A result of 40 data rows and a total row with values that would spoil
  // every statistic, then padding: four items, one of them constant, one
  // with blanks, negatives and fractions.
  void makeMixedResult(const std::string& haveTotal = "1") {
    std::vector<ResultRow> rows;
    // The total row's huge values would show up in every statistic if the total were taken as
    // data.
    rows.push_back({"合计", "1", {"99999999", "-99999999", "5", "88888888"}});
    for (int r = 1; r <= 40; ++r) {
      // Gives negatives and fractions: for r = 1, a = 37 - 50.25 = -13.25, b = 2.5 + 6 = 8.5 and
      // the fourth item is -1.75. Every fifth row leaves the fourth item blank.
      const double a = std::fmod(r * 37.0, 101.0) - 50.25;
      const double b = r * 2.5 + std::fmod(r * 13.0, 7.0);
      const std::string c = r % 5 == 0 ? "" : std::to_string(-(r % 9) * 1.75);
      rows.push_back({"行" + std::to_string(r), std::to_string(r), {std::to_string(a), std::to_string(b), "3.1", c}});
    }
    // Two padding records with no LN follow the data; they must not be counted.
    rows.push_back({"", "", {}});
    rows.push_back({"", "", {}});
    makeResult({"产值", "人数", "常数", "利润"}, rows, haveTotal);
  }
};

TEST_F(StatView, StatisticsAndCorrelationAgreeWithAnIndependentComputation) {
  // Under flag "0" the total row is data too, which is why the peer sees 41 rows instead of 40.
  for (const std::string haveTotal : {"1", "0"}) {
    makeMixedResult(haveTotal);
    d4go(result(), 7);
    TStatViewForm form(nullptr, registry_);
    ASSERT_EQ(form.BuildStatistics(), 1);
    form.BuildCorrelation();
    EXPECT_EQ(d4recNo(result()), 7) << "current record kept";
    const PeerStatistics peer = peerStatistics(haveTotal == "1", 4);
    ASSERT_EQ(peer.rows, haveTotal == "1" ? 40 : 41);
    ASSERT_EQ(form.statistics().size(), 4u);
    ASSERT_EQ(peer.stats.size(), 4u);
    for (std::size_t c = 0; c < 4; ++c) {
      const ItemStatistics& s = form.statistics()[c];
      const double got[] = {s.sum, s.mean, s.deviation, s.maximum, s.minimum};
      for (std::size_t q = 0; q < 5; ++q)
        expectClose(got[q], peer.stats[c][q], "item " + std::to_string(c) + " statistic " + std::to_string(q));
    }
    ASSERT_EQ(form.correlation().size(), 16u);
    for (std::size_t j = 0; j < 4; ++j)
      for (std::size_t k = 0; k < 4; ++k)
        expectClose(form.correlation()[j * 4 + k], peer.correlation[j][k],
                    "coefficient " + std::to_string(j) + "," + std::to_string(k));

    // The tables hold the values rounded by their fields' decimals.
    auto rounded = [](double v, int decimals) {
      return QString::number(std::round(v * std::pow(10, decimals)) / std::pow(10, decimals), 'f', decimals);
    };
    const auto tjl = peerRows(tempPath("TJL.DBF"));
    ASSERT_EQ(tjl.size(), 4u);
    // Column 0 of each TJL.DBF row is the item name, and the statistics follow in its order.
    EXPECT_EQ(tjl[2][0], "常数");
    for (std::size_t c = 0; c < 4; ++c)
      for (std::size_t q = 0; q < 5; ++q)
        EXPECT_EQ(QString::fromStdString(tjl[c][q + 1]).toDouble(), rounded(peer.stats[c][q], 2).toDouble());
    const auto xgxsh = peerRows(tempPath("XGXSH.DBF"));
    ASSERT_EQ(xgxsh.size(), 4u);
    ASSERT_EQ(xgxsh[0].size(), 5u);
    for (std::size_t j = 0; j < 4; ++j)
      for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(QString::fromStdString(xgxsh[j][k + 1]).toDouble(), rounded(peer.correlation[j][k], 5).toDouble());
    // Only with the total row left out is 常数 constant: under flag "0" the total's 5 stands among
    // the 3.1s.
    if (haveTotal == "1") {
      EXPECT_EQ(xgxsh[2][3], "0") << "constant item's diagonal";
    }
    TearDown();
    SetUp();
  }
}

TEST_F(StatView, NoDataRowLeavesEveryCellBlank) {
  // The only LN lies on the total row, and the last record's LN is 0, so no data row is found. Yet
  // each item still gets a row in both tables, named but blank, and no message is shown.
  makeResult({"产值", "人数"}, {{"合计", "5", {"3", "4"}}, {"", "", {}}, {"", "0", {"7", "8"}}});
  TStatViewForm form(nullptr, registry_);
  ASSERT_EQ(form.BuildStatistics(), 1);
  form.BuildCorrelation();
  EXPECT_TRUE(form.statistics().empty());
  for (const auto& r : peerRows(tempPath("TJL.DBF")))
    EXPECT_EQ(std::vector<std::string>(r.begin() + 1, r.end()), std::vector<std::string>(5, ""));
  for (const auto& r : peerRows(tempPath("XGXSH.DBF")))
    EXPECT_EQ(std::vector<std::string>(r.begin() + 1, r.end()), std::vector<std::string>(2, ""));
  EXPECT_EQ(seam_.events.size(), 0u);
}

// The sum, 1.8e13, is too wide for the field and is left blank. Smaller values of the same item,
// and every value of the other item, are written; one beep and one message name the item and the
// statistic.
TEST_F(StatView, AValueTooWideForItsFieldIsBlankAndNamed) {
  makeResult({"产值", "人数"}, {{"合计", "1", {"0", "0"}},
                                {"a", "1", {"9000000000000", "1"}},
                                {"b", "2", {"9000000000000", "2"}}});
  TStatViewForm form(nullptr, registry_);
  ASSERT_EQ(form.BuildStatistics(), 1);
  const auto tjl = peerRows(tempPath("TJL.DBF"));
  EXPECT_EQ(tjl[0], (std::vector<std::string>{"产值", "", "9000000000000", "0", "9000000000000", "9000000000000"}));
  EXPECT_EQ(tjl[1], (std::vector<std::string>{"人数", "3", "1.5", "0.5", "2", "1"}));
  EXPECT_EQ(seam_.beeps, 1);
  EXPECT_EQ(seam_.lastText(), QStringLiteral("下列数值超出了字段宽度,显示为空白:\n产值: 总和"));
}

// Flag "1" leaves the total out (1 + 3 = 4); "0" and a blank flag count it (104). Without a
// registry the total is always left out.
TEST_F(StatView, TheTotalRowFlagFollowsTheRegistryOrAlwaysHoldsOutsideIt) {
  const std::vector<ResultRow> rows = {{"合计", "1", {"100"}}, {"a", "1", {"1"}}, {"b", "2", {"3"}}};
  struct Case {
    const char* flag;
    bool registry;  // none: a transcription view, whose first record is a total row
    double sum;
  };
  for (const Case& c : {Case{"1", true, 4}, Case{"0", true, 104}, Case{" ", true, 104}, Case{"0", false, 4}}) {
    makeResult({"产值"}, rows, c.flag);
    TStatViewForm form(nullptr, c.registry ? registry_ : nullptr);
    ASSERT_EQ(form.BuildStatistics(), 1);
    ASSERT_EQ(form.statistics().size(), 1u) << c.flag;
    EXPECT_EQ(form.statistics()[0].sum, c.sum) << c.flag << " " << c.registry;
    TearDown();
    SetUp();
  }
}

TEST_F(StatView, TheCorrelationButtonTogglesAndKeepsTheFirstMatrix) {
  makeResult({"产值", "人数"}, {{"合计", "1", {"0", "0"}},
                                {"a", "1", {"1", "2"}},
                                {"b", "2", {"2", "4"}},
                                {"c", "3", {"3", "5"}}});
  // The correlation grid is made only when the button is first pressed, which is why corrGrid
  // starts null.
  TStatViewForm form(nullptr, registry_);
  ASSERT_EQ(form.BuildStatistics(), 1);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  testsupport::Pointer mouse(form);
  auto press = [&] { mouse.click(form.XGXSH->mapTo(&form, form.XGXSH->rect().center())); };
  EXPECT_TRUE(form.statGrid->isVisible());
  EXPECT_EQ(form.corrGrid, nullptr);

  press();
  ASSERT_NE(form.corrGrid, nullptr);
  EXPECT_TRUE(form.corrGrid->isVisible());
  EXPECT_FALSE(form.statGrid->isVisible());
  EXPECT_EQ(form.XGXSH->text(), QStringLiteral("&G.统 计 量"));
  const auto first = peerRows(tempPath("XGXSH.DBF"));
  const std::vector<double> matrix = form.correlation();
  EXPECT_NEAR(matrix[1], 0.9819805060619657, 1e-12);

  // The result changes under the form: the matrix is not made again.
  d4go(result(), 4);
  d4fieldJ(result(), 6)->assignDouble(-9);
  d4flush(result());
  press();
  EXPECT_TRUE(form.statGrid->isVisible());
  EXPECT_FALSE(form.corrGrid->isVisible());
  EXPECT_EQ(form.XGXSH->text(), QStringLiteral("&G.相关系数"));
  press();
  EXPECT_TRUE(form.corrGrid->isVisible());
  EXPECT_EQ(form.correlation(), matrix);
  EXPECT_EQ(peerRows(tempPath("XGXSH.DBF")), first);

  // LMDButton2 closes the form.
  mouse.click(form.LMDButton2->mapTo(&form, form.LMDButton2->rect().center()));
  EXPECT_FALSE(form.isVisible());
}

// Without a registry there is nothing to count: BuildStatistics returns 0, beeps once and shows
// the message.
TEST_F(StatView, WithoutAResultNothingIsShown) {
  TStatViewForm form(nullptr, nullptr);
  EXPECT_EQ(form.BuildStatistics(), 0);
  EXPECT_EQ(seam_.beeps, 1);
  EXPECT_EQ(seam_.lastText(), QStringLiteral("没有可统计的结果数据!"));
}

}  // namespace
