// A container's path to the control: register the library, find it by
// ProgID in the store, load it, create the control and show it.
#include "analysis/host/host_window.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(Host, LoadsTheRegisteredControlByProgIDAndShowsIt) {
  QTemporaryDir dir;
  testsupport::ScopedEnv config("XDG_CONFIG_HOME", dir.path().toStdString());
  com::RegistryStore store;
  std::string error;
  EXPECT_FALSE(host::loadControl(store, "QuelvoraFormProj.QuelvoraFormX", error));
  EXPECT_NE(error.find("not registered"), std::string::npos);

  ASSERT_EQ(host::registerModule(QUELVORA_MODULE, true, error), com::S_OK) << error;
  ASSERT_EQ(store.load(), com::S_OK);
  EXPECT_EQ(store.path(), dir.path().toStdString() + "/VireloSoft/ClassesRoot.ini");
  auto control = host::loadControl(store, "QuelvoraFormProj.QuelvoraFormX", error);
  ASSERT_TRUE(control) << error;
  {
    host::HostWindow window(std::move(control));
    window.show();
    ASSERT_TRUE(window.controlWindow());
    EXPECT_TRUE(window.controlWindow()->isVisible());
    EXPECT_TRUE(window.isAncestorOf(window.controlWindow()));
    EXPECT_TRUE(window.setProperty("IPAddr", QStringLiteral("127.0.0.1")));
    EXPECT_EQ(window.property("IPAddr"), QStringLiteral("127.0.0.1"));
  }
  ASSERT_EQ(host::registerModule(QUELVORA_MODULE, false, error), com::S_OK);
  ASSERT_EQ(store.load(), com::S_OK);
  EXPECT_FALSE(com::findByProgID(store, "QuelvoraFormProj.QuelvoraFormX"));
}

}  // namespace
