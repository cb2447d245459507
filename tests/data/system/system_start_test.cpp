// Start-up over small installations: both system tables, each one missing,
// and a year that is not one.
#include "data/system/file_names.h"
#include "data/classify/ivar_construction.h"
#include "data/system/process_values.h"
#include "data/system/system_info.h"

#include "support/installation.h"
#include "support/scripted_seam.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Each test runs start-up against process-wide state (sysInfo, dataDir(), instPathBuffer). SetUp
// moves that state aside and TearDown puts it back, so one test's start-up never leaks into the
// next. The scripted seam records what start-up would show the user, and ScopedSeam installs it
// for the fixture's lifetime.
class SystemStart : public ::testing::Test {
 protected:
  void SetUp() override {
    root = tmp.path().toStdString() + "/TUVO";
    // Moving sysInfo out leaves it null, so every test begins with no system record.
    savedInfo = std::move(sysInfo);
    savedDir = dataDir();
    savedBuffer = instPathBuffer;
  }
  void TearDown() override {
    sysInfo = std::move(savedInfo);
    dataDir() = savedDir;
    instPathBuffer = savedBuffer;
  }
  QTemporaryDir tmp;
  std::string root;
  std::unique_ptr<SysInfo> savedInfo;
  std::string savedDir, savedBuffer;
  ScriptedSeam seam;
  // Members are built in declaration order and destroyed in reverse, so seam exists before scoped
  // installs it and outlives it.
  ui::ScopedSeam scoped{seam};
};

TEST_F(SystemStart, ReadsYearAndLevel) {
  InstallationSpec plan = sampleInstallation();
  plan.level = 'A';
  ASSERT_TRUE(buildInstallation(root, plan));
  instPathBuffer = root + "/";  // a trailing separator is not kept
  ASSERT_TRUE(initSystem());
  ASSERT_NE(sysInfo, nullptr);
  EXPECT_EQ(getSysPath(), root);
  EXPECT_EQ(getYear(), "2002");
  EXPECT_EQ(getLevelCode(), "A");
  EXPECT_EQ(getUnitLevel(), 'A');
  EXPECT_EQ(dataDir(), root + "/2002/");
  EXPECT_EQ(sysInfo->edition, "TUVO401A");
  EXPECT_EQ(workBuffer.size(), 17664u);
  EXPECT_EQ(classVariables().itemCount(), 2);
  EXPECT_TRUE(std::filesystem::is_directory(root + "/2002/TEMP"));
  EXPECT_EQ(helpFilePath(), root + "/HELP/Tuvo5.hlp");
  // No recorded events means a good start-up showed the user nothing at all.
  EXPECT_EQ(seam.events.size(), 0u);
}

// A missing or unusable system table leaves no data directory behind and is
// reported, instead of letting the program work on a directory that does
// not exist.
TEST_F(SystemStart, MissingSystemTablesAreReported) {
  struct Case {
    const char* name;
    std::function<void(InstallationSpec&)> change;
    std::function<void()> afterBuild;
    std::string year;  // what the record holds afterwards
    std::string level;
  };
  // The year column shows that the record's year is empty when SYSINI.DBF is missing, truncated or
  // holds "02". It keeps "2002" when only REG.DBF or the year directory is gone. The level stays
  // "B" in every case.
  const Case cases[] = {
      {"SYSINI.DBF missing", [](InstallationSpec& s) { s.withSysini = false; }, [] {}, "", "B"},
      {"REG.DBF missing", [](InstallationSpec& s) { s.withReg = false; }, [] {}, "2002", "B"},
      {"year not a year", [](InstallationSpec& s) { s.year = "02"; }, [] {}, "", "B"},
      {"year directory missing", [](InstallationSpec&) {},
       [this] { std::filesystem::remove_all(root + "/2002"); }, "2002", "B"},
      {"SYSINI.DBF damaged", [](InstallationSpec&) {},
       [this] { std::filesystem::resize_file(root + "/BIN/SYSINI.DBF", 10); }, "", "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rebuilds the installation from nothing, because an earlier case may have deleted
    // or truncated files under root.
    std::filesystem::remove_all(root);
    InstallationSpec plan = sampleInstallation();
    c.change(plan);
    ASSERT_TRUE(buildInstallation(root, plan));
    c.afterBuild();
    instPathBuffer = root;
    // Setting a non-empty value first proves that initSysInfo clears the data directory rather
    // than merely leaving it unset.
    dataDir() = "stale";
    // Clearing the events makes the count below cover only this case's start-up.
    seam.events.clear();
    EXPECT_EQ(initSysInfo(), nullptr);
    EXPECT_EQ(dataDir(), "");
    ASSERT_NE(sysInfo, nullptr);
    EXPECT_EQ(sysInfo->year, c.year);
    EXPECT_EQ(sysInfo->levelCode, c.level);
    EXPECT_FALSE(sysInitError().empty());

    // The full start-up on the same broken installation must fail and raise exactly one system
    // error, with the caption checked next.
    EXPECT_FALSE(initSystem());
    ASSERT_EQ(seam.count(SeamEvent::SystemError), 1);
    EXPECT_EQ(seam.events.back().caption, QStringLiteral("用户端信息"));
  }
}

TEST_F(SystemStart, NoInstallDirectory) {
  // With no install path at all, initSysInfo returns null and the data directory is left empty.
  instPathBuffer.clear();
  EXPECT_EQ(initSysInfo(), nullptr);
  EXPECT_EQ(dataDir(), "");
}

}  // namespace
