/*
 * Tests the os settings layer: the installation path and the per-section network settings kept in
 * INI files under XDG_CONFIG_HOME, and a drive-letter map that turns DOS-style paths into native
 * ones and reports free space. Each test points XDG_CONFIG_HOME (and HOME) at a fresh temporary
 * directory through ScopedEnv, so the settings are read and written only there.
 */
#include "platform/os/base_dir.h"
#include "platform/os/settings.h"
#include "support/scoped_env.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Reads the whole file into a string; a file that cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Settings, RoundTripInConfigDirectory) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string config = tmp.path().toStdString() + "/config";
  testsupport::ScopedEnv env("XDG_CONFIG_HOME", config);

  // Nothing is stored yet in the fresh directory, so the path reads back empty.
  EXPECT_EQ(os::instPath(), "");
  // A non-ASCII path checks that the value survives the round trip; it lands in TuvoStand.ini,
  // while the network settings go to TUVO5.ini.
  ASSERT_TRUE(os::setInstPath("/opt/tuvo/数据"));
  EXPECT_EQ(os::instPath(), "/opt/tuvo/数据");
  EXPECT_TRUE(std::filesystem::exists(config + "/VireloSoft/TuvoStand.ini"));

  const QString box = QString::fromUtf8("统计局信箱");
  ASSERT_TRUE(os::saveNetSettings(os::NetSection::DataReport, {"10.0.0.7", box}));
  ASSERT_TRUE(os::saveNetSettings(os::NetSection::DataReceive, {"host.example", "BOX2"}));
  auto report = os::loadNetSettings(os::NetSection::DataReport);
  auto receive = os::loadNetSettings(os::NetSection::DataReceive);
  EXPECT_EQ(report.serverIP, "10.0.0.7");
  EXPECT_EQ(report.dataMailBox, box);
  EXPECT_EQ(receive.serverIP, "host.example");
  EXPECT_EQ(receive.dataMailBox, "BOX2");
  // Written at once, in its own file, under the two sections.
  const std::string ini = readAll(config + "/TUVO5.ini");
  EXPECT_NE(ini.find("[DATAREPORT]"), std::string::npos);
  EXPECT_NE(ini.find("[DATARECEIVE]"), std::string::npos);
  EXPECT_NE(ini.find("DataMailBox=BOX2"), std::string::npos);

  // Another configuration directory is read at the next call.
  testsupport::ScopedEnv other("XDG_CONFIG_HOME", tmp.path().toStdString() + "/other");
  // The settings are looked up again in the new directory, which holds no files, so both read back
  // empty.
  EXPECT_EQ(os::instPath(), "");
  EXPECT_TRUE(os::loadNetSettings(os::NetSection::DataReport).serverIP.isEmpty());
}

TEST(Settings, DriveMapAndFreeSpace) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string root = tmp.path().toStdString();
  testsupport::ScopedEnv env("XDG_CONFIG_HOME", root + "/config");
  testsupport::ScopedEnv home("HOME", root + "/home");
  std::filesystem::create_directories(root + "/floppy");

  // An unmapped drive has no directory and reports -1 for its free space.
  EXPECT_FALSE(os::driveDirectory('A'));
  EXPECT_EQ(os::driveFree('A'), -1);
  // Lowercase 'a' maps the same drive as 'A'.
  ASSERT_TRUE(os::setDriveDirectory('a', root + "/floppy"));
  ASSERT_TRUE(os::setDriveDirectory('B', root + "/gone"));
  EXPECT_EQ(os::driveDirectory('A'), root + "/floppy");
  EXPECT_GT(os::driveFree('A'), 0);
  EXPECT_EQ(os::driveFree('B'), -1);  // mapped to a directory that does not exist
  EXPECT_EQ(os::driveFree('1'), -1);

  // Mapped letters resolve through the map, and C:\QZStat resolves under HOME whatever its case. A
  // relative path only has its backslashes turned into slashes, and an unmapped D: gives nothing.
  EXPECT_EQ(os::nativePath("A:\\X\\2002COMP.pak"), root + "/floppy/X/2002COMP.pak");
  EXPECT_EQ(os::nativePath("a:2002REP.pak"), root + "/floppy/2002REP.pak");
  EXPECT_FALSE(os::nativePath("D:\\X\\f.pak"));
  EXPECT_EQ(os::nativePath("TEMP\\LZ.TMP"), "TEMP/LZ.TMP");
  EXPECT_EQ(os::qzstatBaseDir(), root + "/home/QZStat");
  EXPECT_EQ(os::nativePath("C:\\QZStat\\Remote\\TEMP"), root + "/home/QZStat/Remote/TEMP");
  EXPECT_EQ(os::nativePath("c:\\qzstat"), root + "/home/QZStat");

  // An empty directory removes the mapping.
  ASSERT_TRUE(os::setDriveDirectory('A', ""));
  EXPECT_FALSE(os::driveDirectory('A'));
}

}  // namespace
