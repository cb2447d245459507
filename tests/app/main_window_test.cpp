#include "app/zemb_form.h"
#include "data/grid/cb_grid.h"
#include "platform/dbf/dbf.h"
#include "platform/os/settings.h"
#include "platform/text/gb2312.h"
#include "support/demo/demo_installation.h"
#include "tables/definition/disk_tab.h"
#include "support/scoped_env.h"
#include "support/scripted_seam.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

// The text the table-list grid shows in row k (from 0), column c (from 1).
QString cell(zemb::TZEMBForm& form, int k, int c) {
  const std::optional<std::string> t = form.tableGrid->cellText(k, c);
  return t ? text::decode(*t) : QString();
}

TEST(MainWindow, ShowsTheWorkingYearAndTheTableList) {
  Fixture f;
  ASSERT_TRUE(testsupport::writeDemoInstallation(f.dir("inst")));
  ASSERT_TRUE(os::setInstPath(f.dir("inst")));
  std::string seen;
  zemb::Launchers launchers{};
  launchers[zemb::btChoiceBase] = [&](zemb::TZEMBForm& form) {
    // The selected row is the table list's current record, which the
    // current table definition reads.
    ASSERT_TRUE(CurDiskTab);
    EXPECT_EQ(CurDiskTab->tableList, form.tableList);
    seen = d4fieldJ(form.tableList, 1)->str();
  };
  {
    zemb::TZEMBForm form(launchers);
    EXPECT_TRUE(f.seam.events.empty()) << f.seam.lastText().toStdString();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("报表处理(2002年度)"));
    ASSERT_TRUE(form.tableGrid);
    EXPECT_EQ(form.tableRecordCount(), 2);
    form.show();
    // Every column is in view: the window is as wide as the list needs (its
    // third column was once cut off).
    int columns = 0;
    for (int c = 0; c < form.tableGrid->ColCount(); ++c)
      columns += form.tableGrid->GetColWidths(c) + form.tableGrid->LineWidth();
    EXPECT_LE(columns, form.tableGrid->viewport()->width());
    EXPECT_GE(form.width(), 640);
    ASSERT_EQ(form.tableGrid->recCount(), 2);
    ASSERT_EQ(form.tableGrid->columnCount(), 6);
    // Captions from CONTROL.DBF; columns 3 to 5 through their code tables;
    // nothing can be edited.
    const QStringList headers = {"表号", "表名", "基层表", "数据类型", "是否上报", "定义级别"};
    for (int c = 1; c <= 6; ++c) {
      EXPECT_EQ(text::decode(form.tableGrid->column(c)->caption), headers[c - 1]);
      EXPECT_EQ(form.tableGrid->column(c)->readOnly, 1);
    }
    const QStringList first = {"C10101", "工业企业生产情况季报", "只有一行", "当期数据", "是", "A"};
    const QStringList second = {"A20101", "统计单位基本情况年报", "无基层表", "累计数据", "是", "A"};
    for (int c = 1; c <= 6; ++c) {
      EXPECT_EQ(cell(form, 0, c), first[c - 1]);
      EXPECT_EQ(cell(form, 1, c), second[c - 1]);
    }
    // A column shown through a code table is wide enough for its texts.
    const QFontMetrics metrics(form.tableGrid->font());
    EXPECT_GE(form.tableGrid->GetColWidths(3), metrics.horizontalAdvance(QStringLiteral("只有一行")));
    EXPECT_GE(form.tableGrid->GetColWidths(4), metrics.horizontalAdvance(QStringLiteral("当期数据")));
    EXPECT_EQ(CurDiskTab, form.tableDef.get());

    // The launcher reads the selected row through the current table definition.
    QTest::keyClick(form.tableGrid, Qt::Key_Down);
    QTest::mouseClick(form.ChoiceBaseButton, Qt::LeftButton);
    EXPECT_EQ(seen, "A20101");
    QTest::keyClick(form.tableGrid, Qt::Key_Up);
    form.ChoiceBaseButtonClick();
    EXPECT_EQ(seen, "C10101");
    EXPECT_EQ(f.seam.beeps, 0);
  }
  EXPECT_EQ(CurDiskTab, nullptr);
}

TEST(MainWindow, AnEmptyOrMissingTableListLeavesOnlyBeepingButtons) {
  for (bool missing : {false, true}) {
    Fixture f;
    const std::string inst = f.dir("inst");
    ASSERT_TRUE(testsupport::writeDemoInstallation(inst));
    const std::string list = inst + "/2002/TABLIST.DBF";
    if (missing) {
      ASSERT_TRUE(QFile::remove(QString::fromStdString(list)));
    } else {
      Code4 settings;
      Data4* data = d4open(settings, list.c_str());
      ASSERT_TRUE(data);
      ASSERT_EQ(d4zap(data, 1, d4recCount(data)), 0);
      d4close(data);
    }
    ASSERT_TRUE(os::setInstPath(inst));
    int called = 0;
    zemb::Launchers all;
    for (auto& l : all) l = [&](zemb::TZEMBForm&) { ++called; };
    zemb::TZEMBForm form(all);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("报表处理(2002年度)"));
    EXPECT_EQ(form.tableRecordCount(), 0);
    EXPECT_EQ(form.tableGrid == nullptr, missing);
    // A table list that cannot be opened is reported by the engine's box.
    EXPECT_EQ(f.seam.count(SeamEvent::Information), missing ? 1 : 0);
    if (missing) {
      EXPECT_TRUE(f.seam.lastText().contains("Error Number")) << f.seam.lastText().toStdString();
      EXPECT_TRUE(f.seam.lastText().contains("TABLIST")) << f.seam.lastText().toStdString();
    }
    if (!missing) {
      EXPECT_EQ(form.tableGrid->recCount(), 0);
    }
    const int beeps = f.seam.beeps;
    for (int i = 0; i < zemb::launcherButtonCount; ++i)
      QTest::mouseClick(form.button(zemb::MainButtonId(i)), Qt::LeftButton);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(f.seam.beeps - beeps, zemb::launcherButtonCount);
  }
}

TEST(MainWindow, TheCloseButtonClosesTheWindow) {
  Fixture f;
  zemb::TZEMBForm form;
  form.show();
  ASSERT_TRUE(form.isVisible());
  QTest::mouseClick(form.CloseButton, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
}

// Keys typed ahead of a dialog: Alt+H Alt+R Alt+U reach the main window's
// shortcuts before the first launcher's dialog is up, and their buttons'
// clicks come while it is open. Only the first operation runs; the others,
// and the close key, are dropped; nothing runs nested. Afterwards the keys
// work again.
TEST(MainWindow, KeysTypedAheadStartOneOperation) {
  Fixture f;
  ASSERT_TRUE(testsupport::writeDemoInstallation(f.dir("inst")));
  ASSERT_TRUE(os::setInstPath(f.dir("inst")));
  std::vector<int> started;
  int depth = 0, deepest = 0;
  zemb::Launchers launchers{};
  for (int id : {zemb::btBaseTotal, zemb::btCompTotal, zemb::btMakeUpREP}) {
    launchers[id] = [&, id](zemb::TZEMBForm& form) {
      started.push_back(id);
      deepest = std::max(deepest, ++depth);
      QDialog period(&form);
      QTimer::singleShot(500, &period, &QDialog::accept);
      period.exec();
      --depth;
    };
  }
  zemb::TZEMBForm form(launchers);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  for (Qt::Key key : {Qt::Key_H, Qt::Key_R, Qt::Key_U, Qt::Key_X}) QTest::keyClick(&form, key, Qt::AltModifier);
  QTest::qWait(900);
  EXPECT_EQ(started, std::vector<int>{zemb::btBaseTotal});
  EXPECT_EQ(deepest, 1);
  EXPECT_TRUE(form.isVisible());

  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_R, Qt::AltModifier);
  QTest::qWait(900);
  EXPECT_EQ(started, (std::vector<int>{zemb::btBaseTotal, zemb::btCompTotal}));
  EXPECT_EQ(deepest, 1);
}

}  // namespace
