// The stand-in server's answer to REMOTEGETFXDATA: a result computed from
// the demo installation's data, in the layout the run form accepts.
#include "analysis/fxdef/col_items.h"
#include "analysis/run/fx_result_store.h"
#include "platform/text/gb2312.h"
#include "support/dbf_peer_read.h"
#include "support/demo/demo_installation.h"
#include "support/demo/fx_result_builder.h"
#include "support/fx_tables.h"
#include "support/mw_records.h"
#include "tables/period_files/period_file_sets.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using testsupport::fileBytes;

// Each test gets a fresh demo installation in a temporary directory, with known values typed for
// the base units of C10101 period 1 and the unit names kept in units_ in file order.
class StandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::writeDemoInstallation(root()));
    // Values typed for the base units of C10101, period 1: row 1, column 2.
    const auto p = periodPathsOf(year(), "C10101", 1);
    ASSERT_TRUE(p);
    Code4 c;
    Data4* data = d4open(c, p->sdata.c_str());
    ASSERT_NE(data, nullptr);
    double v = 0;
    // d4top and d4skip return 0 while on a record, so the loop visits each unit once; the n-th
    // unit gets 10·n (10, 20, 30…), which lets the tests predict every row and sum.
    for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1)) {
      units_.push_back(text::trim(d4fieldJ(data, 1)->str()));
      d4fieldJ(data, 4)->assignDouble(v += 10);
    }
    d4close(data);
    code4close(&c);
    // Without units every expected count would be trivially met, and the row-condition test reads
    // units_[0].
    ASSERT_FALSE(units_.empty());
  }
  std::string root() const { return dir_.path().toStdString() + "/demo"; }
  std::string year() const { return root() + "/2002/"; }
  // The registry with one table of base data and one item H1L2 of C10101 period 1.
  QByteArray ask(const std::string& haveTotal, const std::string* rows = nullptr) {
    const std::string t = dir_.path().toStdString() + "/t/";
    std::filesystem::create_directories(t);
    testsupport::writeDbf(t + "FXREG.DBF", {{"TABNO", 'C', 6}, {"DSOURCE", 'C', 1}, {"HAVETOTAL", 'C', 1}},
                          std::vector<std::vector<std::string>>{{"JC0001", "1", haveTotal}});
    testsupport::writeColItems(t, 1);
    Code4 c;
    Data4* col = d4open(c, (t + "COL.DBF").c_str());
    d4top(col);
    d4field(col, "TABNO")->assign("C10101");
    d4field(col, "QI")->assign("1");
    d4field(col, "CELL")->assign("H1L2");
    d4field(col, "GETORCPU")->assign("0");
    d4field(col, "STARTNO")->assignDouble(3);
    d4close(col);
    code4close(&c);
    // The request carries the user, the table and the box as text fields, then the registry, the
    // column items and, only when given, the row conditions as blobs: the five- or six-field
    // layout the run form sends.
    exchange::TMWBuffer request;
    std::vector<std::string> fields{"demo", "JC0001", "BOX1"};
    request.LoadData(testsupport::mwRecords(fields).toStdString());
    request.First();
    request.AppendBinaryField(exchange::mwBlob, fileBytes(t + "FXREG.DBF"));
    request.AppendBinaryField(exchange::mwBlob, fileBytes(t + "COL.DBF"));
    if (rows) request.AppendBinaryField(exchange::mwBlob, *rows);
    return testsupport::remoteGetFxDataAnswer(year(), request);
  }
  // The result table of an answer, stored the way the run form stores it.
  std::vector<std::vector<std::string>> stored(const QByteArray& line) {
    exchange::TMWBuffer answer;
    // mid(3) drops the leading "OK " and chopped(2) the closing "\r\n", leaving only the records.
    answer.LoadData(line.mid(3).chopped(2).toStdString());
    answer.First();
    // A first field of "1" marks an answer that carries a result.
    EXPECT_EQ(answer.GetFields(0), "1");
    const std::string dir = dir_.path().toStdString() + "/r";
    std::filesystem::create_directories(dir);
    // An empty message means the store accepted the table and wrote Total.dbf.
    EXPECT_EQ(quelvora::storeResultTable(dir, answer.GetFieldBytes(1), 1), QString());
    return testsupport::peerRecords(dir + "/Total.dbf");
  }
  QTemporaryDir dir_;
  std::vector<std::string> units_;
};

TEST_F(StandIn, OneRowPerUnitWithTheTotalFirst) {
  const auto rows = stored(ask("1"));
  ASSERT_EQ(rows.size(), units_.size() + 1);
  double sum = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(std::stod(rows[i][4]), 10.0 * static_cast<double>(i));
    // With the total row at index 0, LN runs from 2: rows[1] holds LN "2" and value 10.
    EXPECT_EQ(rows[i][2], std::to_string(i + 1));  // LN
    sum += std::stod(rows[i][4]);
  }
  EXPECT_EQ(rows[0][1], "总计");
  EXPECT_EQ(std::stod(rows[0][4]), sum);
  // HAVETOTAL "0" drops only the total row, one row per unit.
  EXPECT_EQ(stored(ask("0")).size(), units_.size());
}

TEST_F(StandIn, RowConditionsSumTheUnitsTheyChoose) {
  const std::string t = dir_.path().toStdString() + "/rows/ROW.DBF";
  std::filesystem::create_directories(dir_.path().toStdString() + "/rows");
  // ALL has no unit condition and SPLIT "0"; FIRST picks the first unit and sets SPLIT "1", so its
  // units follow it as their own rows.
  testsupport::writeDbf(t, {{"NAME", 'C', 60}, {"CONDI", 'C', 127}, {"UNITS", 'C', 127}, {"SPLIT", 'C', 1}},
                        std::vector<std::vector<std::string>>{{"ALL", "", "", "0"},
                                                              {"FIRST", "", "SA01=='" + units_[0] + "'", "1"}});
  const std::string bytes = fileBytes(t);
  const auto rows = stored(ask("0", &bytes));
  ASSERT_EQ(rows.size(), 3u);  // ALL, FIRST and its one unit listed
  EXPECT_EQ(rows[0][1], "ALL");
  // ALL sums every unit: with four units 10+20+30+40 = 100 = 10·4·5/2.
  EXPECT_EQ(std::stod(rows[0][4]), 10.0 * static_cast<double>(units_.size() * (units_.size() + 1) / 2));
  EXPECT_EQ((std::vector<std::string>{rows[1][1], rows[1][3]}), (std::vector<std::string>{"FIRST", "0"}));
  EXPECT_EQ(std::stod(rows[1][4]), 10.0);
  EXPECT_EQ(rows[2][3], "1");
}

}  // namespace
