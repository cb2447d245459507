#include "app/zemb_form.h"
#include "platform/os/settings.h"
#include "support/scoped_env.h"
#include "support/scripted_seam.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testsupport::SeamEvent;

// A private settings directory and a scripted seam for one test.
struct Fixture {
  QTemporaryDir tmp;
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", tmp.path().toStdString()};
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  std::string dir(const char* name) const { return (tmp.path() + "/" + name).toStdString(); }
};

TEST(MainWindow, AMissingOrWrongInstallDirectoryIsReported) {
  struct Case {
    const char* setting;  // null: never set
    const char* says;
  } cases[] = {
      {nullptr, "尚未设置安装目录"},
      {"nowhere", "不存在"},
      {"empty", "不是报表处理系统的安装目录"},
  };
  for (const auto& c : cases) {
    Fixture f;
    ASSERT_TRUE(QDir(f.tmp.path()).mkpath("empty"));
    if (c.setting) {
      ASSERT_TRUE(os::setInstPath(f.dir(c.setting)));
    }
    zemb::TZEMBForm form;
    ASSERT_EQ(f.seam.count(SeamEvent::Information), 1) << c.says;
    EXPECT_TRUE(f.seam.lastText().contains(QString::fromUtf8(c.says))) << f.seam.lastText().toStdString();
    EXPECT_EQ(f.seam.beeps, 1);
    EXPECT_EQ(form.tableRecordCount(), 0);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("报表处理"));
  }
}

TEST(MainWindow, ButtonsOfFeaturesNotBuiltAreDisabledAndAnEmptyListOnlyBeeps) {
  Fixture f;
  int called = 0;
  zemb::Launchers some{};
  some[zemb::btBaseInput] = [&](zemb::TZEMBForm&) { ++called; };
  some[zemb::btCompPack] = [&](zemb::TZEMBForm&) { ++called; };
  zemb::TZEMBForm form(some);
  const int beepsAtStart = f.seam.beeps;
  const auto eventsAtStart = f.seam.events.size();

  for (int i = 0; i < zemb::launcherButtonCount; ++i) {
    QPushButton* b = form.button(zemb::MainButtonId(i));
    EXPECT_EQ(b->objectName(), zemb::mainButtons[i].component);
    EXPECT_EQ(b->isEnabled(), static_cast<bool>(some[i])) << zemb::mainButtons[i].component;
  }
  EXPECT_TRUE(form.CloseButton->isEnabled());

  // The table list is empty: each click of an enabled button beeps once and
  // starts nothing; so does each handler of a disabled one.
  QTest::mouseClick(form.BaseInputButton, Qt::LeftButton);
  QTest::mouseClick(form.CompPackButton, Qt::LeftButton);
  QTest::mouseClick(form.CompPackButton, Qt::LeftButton);
  form.BTCheckButtonClick();
  EXPECT_EQ(called, 0);
  EXPECT_EQ(f.seam.beeps - beepsAtStart, 4);
  EXPECT_EQ(f.seam.events.size(), eventsAtStart);
}

TEST(MainWindow, TheCloseButtonClosesTheWindow) {
  Fixture f;
  zemb::TZEMBForm form;
  form.show();
  ASSERT_TRUE(form.isVisible());
  QTest::mouseClick(form.CloseButton, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
