// Path builders over a system record set by hand.
#include "data/system/system_info.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// SetUp swaps the global sysInfo for a fresh record with instPath root and year "2002"; root does
// not exist on disk yet. TearDown restores the saved record so no test leaks settings.
class SystemPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = std::move(sysInfo);
    sysInfo = std::make_unique<SysInfo>();
    root = tmp.path().toStdString() + "/R";
    sysInfo->instPath = root;
    sysInfo->year = "2002";
  }
  void TearDown() override { sysInfo = std::move(saved); }
  std::unique_ptr<SysInfo> saved;
  QTemporaryDir tmp;
  std::string root;
};

TEST_F(SystemPaths, BuildersJoinInstallYearAndName) {
  EXPECT_EQ(getSysPath(), root);
  // Directory getters end with a slash. File builders join root, year and name, turning
  // backslashes into slashes.
  EXPECT_EQ(getYearDir(), root + "/2002/");
  EXPECT_EQ(makeYearPath("TABSTAT.DBF"), root + "/2002/TABSTAT.DBF");
  EXPECT_EQ(makeYearPath("TEMP\\TL.dbf"), root + "/2002/TEMP/TL.dbf");
  EXPECT_EQ(makeSysPath("HELP\\Tuvo5.hlp"), root + "/HELP/Tuvo5.hlp");
  EXPECT_EQ(makeBinPath("REG.DBF"), root + "/BIN/REG.DBF");
  EXPECT_EQ(getFXDir(), root + "/2002/FX/");
}

TEST_F(SystemPaths, ExistingFilesAreFoundWithoutRegardToCase) {
  std::filesystem::create_directories(root + "/2002/d10101");
  std::ofstream(root + "/2002/tabstat.dbf") << "";
  std::filesystem::create_directories(root + "/bin");
  std::ofstream(root + "/bin/Reg.dbf") << "";
  // When a file already exists under other letter case, the builders return its spelling on disk.
  EXPECT_EQ(makeYearPath("TABSTAT.DBF"), root + "/2002/tabstat.dbf");
  // The existing directory d10101 takes its disk spelling, while the absent D10101.rep keeps the
  // spelling given.
  EXPECT_EQ(makeYearPath("D10101/D10101.rep"), root + "/2002/d10101/D10101.rep");
  EXPECT_EQ(makeBinPath("REG.DBF"), root + "/bin/Reg.dbf");
}

TEST_F(SystemPaths, TempDirAndLevel) {
  EXPECT_TRUE(makeTempDir());
  EXPECT_TRUE(std::filesystem::is_directory(root + "/2002/TEMP"));
  EXPECT_TRUE(makeTempDir());  // an existing directory is no error
  // With no levelCode set the level is 'B'; once levelCode is "A" it is 'A'.
  EXPECT_EQ(getUnitLevel(), 'B');
  sysInfo->levelCode = "A";
  EXPECT_EQ(getUnitLevel(), 'A');
  sysInfo->year.clear();
  // With the year cleared, makeTempDir reports failure.
  EXPECT_FALSE(makeTempDir());
}

}  // namespace
