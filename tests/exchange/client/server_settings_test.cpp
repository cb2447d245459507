// The two ends of data exchange keep their server address and mailbox in
// their own sections of TUVO5.ini, and nothing else.
#include "exchange/client/server_settings.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>

TEST(ServerSettings, EachSideHasItsOwnSectionAndNoPassword) {
  QTemporaryDir tmp;
  testsupport::ScopedEnv env("XDG_CONFIG_HOME", tmp.path().toStdString());
  using exchange::ServerSide;
  EXPECT_TRUE(exchange::loadServerSettings(ServerSide::Receive).serverIP.isEmpty());
  ASSERT_TRUE(exchange::saveServerSettings(ServerSide::Report, {"10.0.0.1", QString::fromUtf8("上报箱")}));
  ASSERT_TRUE(exchange::saveServerSettings(ServerSide::Receive, {"10.0.0.2", "RECV"}));
  EXPECT_EQ(exchange::loadServerSettings(ServerSide::Report).dataMailBox, QString::fromUtf8("上报箱"));
  EXPECT_EQ(exchange::loadServerSettings(ServerSide::Receive).serverIP, "10.0.0.2");

  std::ifstream in(tmp.filePath("TUVO5.ini").toStdString());
  std::stringstream all;
  all << in.rdbuf();
  std::string line;
  std::vector<std::string> keys;
  while (std::getline(all, line))
    if (!line.empty() && line[0] != '[') keys.push_back(line.substr(0, line.find('=')));
  EXPECT_EQ(keys, (std::vector<std::string>{"DataMailBox", "ServerIP", "DataMailBox", "ServerIP"}));
}
