// The status file over a fixture installation: periods 0, first, last and
// beyond the last, blanks, missing codes and a missing file.
#include "data/system/system_info.h"
#include "data/system/tab_stat.h"

#include "platform/dbf/dbf.h"
#include "support/installation.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TabStat : public ::testing::Test {
 protected:
  void SetUp() override {
    root = tmp.path().toStdString() + "/TUVO";
    plan = sampleInstallation();  // D10101 (12 periods) then C20101 (4 periods)
    ASSERT_TRUE(buildInstallation(root, plan, &inst));
    saved = std::move(sysInfo);
    sysInfo = std::make_unique<SysInfo>();
    sysInfo->instPath = root;
    sysInfo->year = plan.year;
    path = root + "/2002/TABSTAT.DBF";
  }
  void TearDown() override { sysInfo = std::move(saved); }

  // The flag field of a record, read straight from the file.
  std::string fieldAt(long recNo, int column) {
    Code4 cb;
    Data4* d = d4open(cb, path.c_str());
    d4go(d, recNo);
    std::string v = d4fieldJ(d, column)->str();
    d4close(d);
    return v;
  }

  QTemporaryDir tmp;
  std::string root, path;
  InstallationSpec plan;
  Installation inst;
  std::unique_ptr<SysInfo> saved;
};

TEST_F(TabStat, PeriodsFirstLastAndBeyond) {
  // D10101 occupies records 1-12, C20101 records 13-16.
  EXPECT_EQ(setTabStat("D10101", 1, statBaseChecked, 1), 1);
  EXPECT_EQ(fieldAt(1, 5), "1");
  EXPECT_EQ(getTabStat("D10101", 1, statBaseChecked), 1);
  EXPECT_EQ(getTabStat("D10101", 2, statBaseChecked), 0);

  EXPECT_EQ(setTabStat("D10101", 12, statCompTotalled, 1), 1);
  EXPECT_EQ(fieldAt(12, 8), "1");
  EXPECT_EQ(getTabStat("D10101", 12, statCompTotalled), 1);

  EXPECT_EQ(setTabStat("C20101", 3, statReportChecked, 1), 1);
  EXPECT_EQ(fieldAt(15, 9), "1");
  EXPECT_EQ(setTabStat("C20101", 3, statReportChecked, 0), 1);
  EXPECT_EQ(getTabStat("C20101", 3, statReportChecked), 0);

  // Period 13 of D10101 would land on C20101's first row: refused both ways.
  EXPECT_EQ(setTabStat("C20101", 1, statBaseChosen, 1), 1);
  EXPECT_EQ(getTabStat("D10101", 13, statBaseChosen), 0);
  EXPECT_EQ(setTabStat("D10101", 13, statBaseChosen, 0), 0);
  EXPECT_EQ(fieldAt(13, 3), "1");
  // Beyond the last row of the file.
  EXPECT_EQ(setTabStat("C20101", 5, statBaseChosen, 1), 0);
  EXPECT_EQ(getTabStat("C20101", 5, statBaseChosen), 0);
}

TEST_F(TabStat, PeriodZeroNeverTouchesTheFile) {
  const std::string before = readAll(path);
  EXPECT_EQ(getTabStat("D10101", 0, statBaseChecked), 1);
  EXPECT_EQ(setTabStat("D10101", 0, statBaseChecked, 1), 1);
  EXPECT_EQ(readAll(path), before);
  std::filesystem::remove(path);
  EXPECT_EQ(getTabStat("D10101", 0, statBaseChecked), 1);
}

TEST_F(TabStat, BlankUnknownAndMissing) {
  {
    Code4 cb;
    Data4* d = d4open(cb, path.c_str());
    d4go(d, 2);
    d4fieldJ(d, 6)->assign(" ");
    d4close(d);
  }
  EXPECT_EQ(getTabStat("D10101", 2, statCompChecked), 0);  // blank reads off
  EXPECT_EQ(getTabStat("A99999", 1, statBaseChecked), 0);  // no rows for the code
  EXPECT_EQ(setTabStat("A99999", 1, statBaseChecked, 1), 0);
  EXPECT_EQ(getTabStat("D10101", 1, 2), 0);  // not a flag column
  EXPECT_EQ(setTabStat("D10101", 1, 10, 1), 0);
  std::filesystem::remove(path);
  EXPECT_EQ(getTabStat("D10101", 1, statBaseChecked), 0);
  EXPECT_EQ(setTabStat("D10101", 1, statBaseChecked, 1), 0);
  EXPECT_FALSE(std::filesystem::exists(path));  // never created
}

}  // namespace
