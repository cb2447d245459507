// A container's path to the control: register the library, find it by
// ProgID in the store, load it, create the control and show it.
#include "analysis/host/host_window.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(window.controlWindow());
    // The operator can type the user name at once.
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("UserEdit"));
    // The host found the control's event interface and logs its events.
    ASSERT_GT(window.eventLog()->count(), 0);
    EXPECT_TRUE(window.eventLog()->item(0)->text().endsWith(QStringLiteral("OnActivate")));
    EXPECT_TRUE(window.controlWindow()->isVisible());
    EXPECT_TRUE(window.isAncestorOf(window.controlWindow()));
    EXPECT_TRUE(window.setProperty("IPAddr", QStringLiteral("127.0.0.1")));
    EXPECT_EQ(window.property("IPAddr"), QStringLiteral("127.0.0.1"));
  }
  ASSERT_EQ(host::registerModule(QUELVORA_MODULE, false, error), com::S_OK);
  ASSERT_EQ(store.load(), com::S_OK);
  EXPECT_FALSE(com::findByProgID(store, "QuelvoraFormProj.QuelvoraFormX"));
}

// The loaded library's messages are the system's own boxes: the library
// installs the program's message seam when it is loaded, never leaving the
// control with the toolkit's plain boxes.
TEST(Host, TheControlsMessagesAreTheSystemsOwnBoxes) {
  QTemporaryDir dir;
  testsupport::ScopedEnv config("XDG_CONFIG_HOME", dir.path().toStdString());
  std::string error;
  ASSERT_EQ(host::registerModule(QUELVORA_MODULE, true, error), com::S_OK) << error;
  com::RegistryStore store;
  ASSERT_EQ(store.load(), com::S_OK);
  auto control = host::loadControl(store, "QuelvoraFormProj.QuelvoraFormX", error);
  ASSERT_TRUE(control) << error;
  host::HostWindow window(std::move(control));
  window.show();
  ASSERT_TRUE(window.setProperty("MailAddr", QStringLiteral("../x")));  // no directory name

  QStringList boxes;  // class and caption of every modal box
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      boxes << QString::fromLatin1(box->metaObject()->className()) + " " + box->windowTitle();
      box->reject();
    }
  });
  answer.start(10);
  QPushButton* logOn = nullptr;
  for (auto* b : window.controlWindow()->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("开始登录")) logOn = b;
  ASSERT_TRUE(logOn);
  const QPoint at = logOn->mapTo(&window, logOn->rect().center());
  ASSERT_EQ(window.childAt(at), logOn);
  QTest::mouseClick(logOn, Qt::LeftButton, {}, logOn->rect().center());
  EXPECT_EQ(boxes, QStringList{QStringLiteral("TMessageForm 提示信息")});
}

}  // namespace
