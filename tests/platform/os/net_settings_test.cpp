// The two ends of data exchange keep their server address and mailbox in
// their own sections of TUVO5.ini, and nothing else.
#include "platform/os/settings.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>

TEST(NetSettings, EachSideHasItsOwnSectionAndNoPassword) {
  QTemporaryDir tmp;
  testsupport::ScopedEnv env("XDG_CONFIG_HOME", tmp.path().toStdString());
  // With no saved settings yet, the server address loads empty.
  EXPECT_TRUE(os::loadNetSettings(os::NetSection::DataReceive).serverIP.isEmpty());
  // The mailbox name is not ASCII, and it must read back unchanged.
  ASSERT_TRUE(os::saveNetSettings(os::NetSection::DataReport, {"10.0.0.1", QString::fromUtf8("上报箱")}));
  ASSERT_TRUE(os::saveNetSettings(os::NetSection::DataReceive, {"10.0.0.2", "RECV"}));
  EXPECT_EQ(os::loadNetSettings(os::NetSection::DataReport).dataMailBox, QString::fromUtf8("上报箱"));
  EXPECT_EQ(os::loadNetSettings(os::NetSection::DataReceive).serverIP, "10.0.0.2");

  std::ifstream in(tmp.filePath("TUVO5.ini").toStdString());
  std::stringstream all;
  all << in.rdbuf();
  std::string line;
  std::vector<std::string> keys;
  // Takes the key from each non-section line, up to '='; the expected list holds just two keys per
  // section, so nothing else, a password included, is written.
  while (std::getline(all, line))
    if (!line.empty() && line[0] != '[') keys.push_back(line.substr(0, line.find('=')));
  EXPECT_EQ(keys, (std::vector<std::string>{"DataMailBox", "ServerIP", "DataMailBox", "ServerIP"}));
}
