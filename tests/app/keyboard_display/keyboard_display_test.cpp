// ZEMB driven by the keyboard on a real display, under the program's own
// rules as its start installs them: Esc leaves a window as its close button
// does (but never ends the program from the main window or the yearly table
// list), a data-entry window opens with its close button focused and the
// mailbox in its server address, Return presses its focused unit arrows,
// a box closed over the check viewer leaves the keys with the data-entry
// window, and Qt's own file dialog speaks Chinese.
#include "../keyboard/demo_scene.h"

#include "app/direct_report/direct_stores.h"
#include "app/direct_report/slist_form.h"
#include "app/check_view/not_equ_view.h"
#include "app/input/input_window.h"
#include "app/remote/remote_pack_form.h"
#include "app/year/year_report_form.h"
#include "app/zemb_form.h"
#include "app/zemb_start.h"
#include "data/dialogs/period_choice.h"
#include "data/grid/inplace_edit.h"
#include "data/kernel/input_knl.h"
#include "data/system/message_form.h"
#include "data/system/system_seam.h"
#include "data/system/tab_stat.h"
#include "exchange/pack/data_pack_form.h"
#include "platform/os/settings.h"
#include "support/dbf_tables.h"
#include "support/display_hold.h"
#include "support/x_display.h"
#include "tables/period_files/period_file_sets.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using keyboardtest::Demo;
using testsupport::SeamEvent;

// Once the modal window of the class named is active on the display, runs
// act on it; a period dialog on the way is answered with Return.
void whenActive(const char* className, std::function<void(QWidget*)> act, int tries = 1000) {
  QTimer::singleShot(tries == 1000 ? 0 : 10, [className, act, tries] {
    QWidget* m = QApplication::activeModalWidget();
    if (m && m->isVisible() && QApplication::activeWindow() == m) {
      if (m->inherits(className)) return act(m);
      if (m->inherits("TQiForm")) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m, Qt::Key_Return);
        return whenActive(className, act, 1000);
      }
    }
    if (tries > 0) return whenActive(className, act, tries - 1);
    ADD_FAILURE() << "no active " << className << " but " << (m ? m->metaObject()->className() : "none");
  });
}

// A key to whatever has the focus, as the keyboard sends it.
void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
  QWidget* target = QApplication::focusWidget();
  if (!target) target = QApplication::activeWindow();
  ASSERT_TRUE(target);
  QTest::keyClick(target, k, m);
}

class KeyboardOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override { zemb::installProgramRules(); }
};

TEST_F(KeyboardOnDisplay, EscInTheUnitListWithABlankAttributeAsks) {
  Demo d("C10101");
  ASSERT_EQ(setTabStat("C10101", 1, statBaseChecked, 1), 1);
  ASSERT_EQ(zemb::fillSDC("C10101", 1), 1);
  d.seam.answers = {false, true};
  bool keptOpen = false;
  whenActive("TSlistForm", [&](QWidget* w) {
    auto* f = qobject_cast<TSlistForm*>(w);
    Data4* list = f->grid->dataFile;
    d4go(list, 1);
    d4fieldJ(list, 4)->assign("");
    d4flush(list);
    f->grid->Adjust();
    const std::size_t before = d.seam.events.size();
    key(Qt::Key_Escape);
    keptOpen = f->isVisible();  // "否"
    ASSERT_EQ(d.seam.events.size(), before + 1);
    EXPECT_EQ(d.seam.events.back().text, QStringLiteral("有没有录入的字段,还要退出吗?"));
    key(Qt::Key_Escape);  // "是"
  });
  runSlist(1);
  EXPECT_TRUE(keptOpen);
  EXPECT_EQ(d.seam.count(SeamEvent::Question), 2);
}

TEST_F(KeyboardOnDisplay, EscInTheMailboxKeepsTheAddress) {
  Demo d("C10101");
  whenActive("zemb::TRemotePackForm", [](QWidget* w) {
    auto* f = qobject_cast<zemb::TRemotePackForm*>(w);
    f->IPAddrEdit->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10.9.8.7"));
    f->MailEdit->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("BOX7"));
    key(Qt::Key_Escape);
  });
  zemb::ShowRemotePackForm();
  const auto kept = os::loadNetSettings(os::NetSection::DataReceive);
  EXPECT_EQ(kept.serverIP, QStringLiteral("10.9.8.7"));
  EXPECT_EQ(kept.dataMailBox, QStringLiteral("BOX7"));
}

// The mailbox opens in the server address: an address typed and Return
// (which presses nothing there) leave the window open with the address.
TEST_F(KeyboardOnDisplay, TheMailboxOpensInTheServerAddress) {
  Demo d("C10101");
  bool open = false;
  QString typed;
  whenActive("zemb::TRemotePackForm", [&](QWidget* w) {
    auto* f = qobject_cast<zemb::TRemotePackForm*>(w);
    EXPECT_EQ(QApplication::focusWidget(), f->IPAddrEdit);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10.0.0.1"));
    key(Qt::Key_Return);
    open = f->isVisible();
    typed = f->IPAddrEdit->text();
    f->CloseButton->click();
  });
  zemb::ShowRemotePackForm();
  EXPECT_TRUE(open);
  EXPECT_EQ(typed, QStringLiteral("10.0.0.1"));
}

TEST_F(KeyboardOnDisplay, ADataEntryWindowOpensWithTheCloseButtonFocused) {
  Demo d("C10101");
  QString focused;
  bool closed = false;
  whenActive("zemb::TInputWindow", [&](QWidget* w) {
    auto* f = qobject_cast<zemb::TInputWindow*>(w);
    QWidget* focus = QApplication::focusWidget();
    focused = focus ? focus->property("text").toString() : QStringLiteral("(none)");
    EXPECT_EQ(focus, f->CloseButton);
    QPointer<QWidget> window = w;
    key(Qt::Key_Return);  // presses the close button
    closed = !window || !window->isVisible();
  });
  zemb::runBaseInput(d.tableList);
  EXPECT_EQ(focused, QStringLiteral("&X.关 闭"));
  EXPECT_TRUE(closed);
}

// By the keyboard alone: Tab from the close button into the table's first
// cell, digits typed, Esc. The window leaves as its close button does: the
// value is saved and the unit's status written.
TEST_F(KeyboardOnDisplay, EscFromATypedCellLeavesTheDataEntryWindow) {
  Demo d("C10101");
  bool inCell = false, closed = false;
  whenActive("zemb::TInputWindow", [&](QWidget* w) {
    QPointer<QWidget> window = w;
    auto* f = qobject_cast<zemb::TInputWindow*>(w);
    for (int i = 0; i < 12 && !qobject_cast<TInplaceEdit*>(QApplication::focusWidget()); ++i) key(Qt::Key_Tab);
    inCell = qobject_cast<TInplaceEdit*>(QApplication::focusWidget()) != nullptr;
    for (Qt::Key k : {Qt::Key_8, Qt::Key_6, Qt::Key_4, Qt::Key_2}) key(k);
    key(Qt::Key_Escape);
    closed = !window || !window->isVisible();
    if (!closed) f->CloseButton->click();
  });
  zemb::runBaseInput(d.tableList);
  EXPECT_TRUE(inCell);
  EXPECT_TRUE(closed);
  const auto paths = periodPathsOf(dataDir(), "C10101", 1);
  ASSERT_TRUE(paths);
  Code4 s;
  Data4* data = d4open(s, paths->sdata.c_str());
  Data4* units = d4open(s, paths->ssele.c_str());
  ASSERT_TRUE(data && units);
  d4top(data);
  d4top(units);
  EXPECT_EQ(text::trim(d4field(data, "A1")->str()), "8642.00");
  EXPECT_EQ(text::trim(d4field(units, "STAT")->str()), "1");
  d4close(data);
  d4close(units);
}

// The unit arrows are tool buttons in the Tab order: Return and keypad Enter
// press them as Space does, and the unit moves.
TEST_F(KeyboardOnDisplay, ReturnAndEnterOnAFocusedUnitArrowMoveTheUnit) {
  Demo d("C10101");
  std::vector<long> units;
  whenActive("zemb::TInputWindow", [&](QWidget* w) {
    auto* f = qobject_cast<zemb::TInputWindow*>(w);
    Data4* list = f->knl->unitList;
    units.push_back(d4recNo(list));
    const struct {
      QToolButton* arrow;
      Qt::Key key;
      Qt::KeyboardModifiers mods;
    } presses[] = {
        {f->NextButton, Qt::Key_Return, Qt::NoModifier},
        {f->NextButton, Qt::Key_Enter, Qt::KeypadModifier},
        {f->BottomButtn, Qt::Key_Return, Qt::NoModifier},
        {f->PrevButton, Qt::Key_Enter, Qt::KeypadModifier},
        {f->TopButton, Qt::Key_Return, Qt::NoModifier},
    };
    for (const auto& p : presses) {
      p.arrow->setFocus(Qt::TabFocusReason);
      EXPECT_TRUE(p.arrow->hasFocus()) << p.arrow->toolTip().toStdString();
      key(p.key, p.mods);
      units.push_back(d4recNo(list));
    }
    key(Qt::Key_Escape);
  });
  zemb::runBaseInput(d.tableList);
  EXPECT_EQ(units, (std::vector<long>{1, 2, 3, 4, 3, 1}));
  EXPECT_EQ(d.seam.beeps, 0);
}

// The check viewer is up beside the data-entry window, always on top; the
// operator types on in a cell, "1" then "a", which the cell refuses with the
// program's box, standing on the viewer. Return (on the X keyboard) closes
// the box, and the data-entry window has the keys again: the window manager
// holds it active, and the next digit typed lands in the cell.
TEST_F(KeyboardOnDisplay, ABoxClosedOverTheCheckViewerLeavesTheKeysWithTheDataEntryWindow) {
  Demo d("C10101");
  const std::string table = d.tmp.path().toStdString() + "/EQU.DBF";
  testsupport::writeDbf(table, {{"XM", 'C', 10}, {"XXXX", 'C', 40}},
                        std::vector<std::vector<std::string>>{{"unit", "100"}, {"formula", "L1=L2+L3"}});
  QString boxText, cellText;
  bool boxClosed = false, activeAgain = false;
  whenActive("zemb::TInputWindow", [&](QWidget* w) {
    auto* f = qobject_cast<zemb::TInputWindow*>(w);
    QPointer<zemb::TViewNotEQUForm> viewer;
    [&] {
      ui::ScopedSeam programBoxes{systemSeam()};
      ASSERT_TRUE(zemb::showNotEQU(table, f));
      viewer = zemb::ViewNotEQUForm;
      ASSERT_TRUE(support::becomesActive(viewer));
      ASSERT_TRUE(support::operatorActivates(f));
      for (int i = 0; i < 12 && !qobject_cast<TInplaceEdit*>(QApplication::focusWidget()); ++i) key(Qt::Key_Tab);
      auto* cell = qobject_cast<TInplaceEdit*>(QApplication::focusWidget());
      ASSERT_TRUE(cell);
      whenActive("TMessageForm", [&](QWidget* box) {
        boxText = static_cast<TMessageForm*>(box)->messageText;
        QTimer::singleShot(0, [&] { boxClosed = true; });
        EXPECT_TRUE(support::xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
      });
      ASSERT_TRUE(support::xdotool({QStringLiteral("type"), QStringLiteral("1a")}));
      ASSERT_TRUE(QTest::qWaitFor([&] { return boxClosed; }, 5000));
      activeAgain = support::activeOnTheDisplay(f);
      ASSERT_TRUE(support::xdotool({QStringLiteral("type"), QStringLiteral("2")}));
      if (!QTest::qWaitFor([&] { return cell->text() == QStringLiteral("12"); }, 3000)) {
        ADD_FAILURE() << "no 12 in the cell";
      }
      cellText = cell->text();
    }();
    if (viewer) viewer->close();
    f->CloseButton->click();
  });
  zemb::runBaseInput(d.tableList);
  EXPECT_TRUE(boxText.startsWith(QStringLiteral("本栏只能输入数值"))) << boxText.toStdString();
  EXPECT_TRUE(activeAgain) << "the data-entry window is not active again";
  EXPECT_EQ(cellText, QStringLiteral("12")) << "the digit typed after the box did not reach the cell";
}

// The windows whose close button ends the program keep Esc from ending it.
TEST_F(KeyboardOnDisplay, EscEndsNeitherTheMainWindowNorTheYearlyTableList) {
  Demo d("C10101");
  zemb::TZEMBForm main;
  zemb::TYearReportForm year;
  ASSERT_TRUE(year.prepare());
  for (QWidget* w : {static_cast<QWidget*>(&main), static_cast<QWidget*>(&year)}) {
    SCOPED_TRACE(w->metaObject()->className());
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    key(Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    w->hide();
  }
  EXPECT_EQ(d.seam.events.size(), 0u);
}

bool hasChinese(const QString& s) {
  for (QChar c : s)
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  return false;
}

TEST_F(KeyboardOnDisplay, TheFileDialogOfTheReportPackPathSpeaksChinese) {
  Demo d("C10101");
  QStringList texts;
  whenActive("package::TDataPackForm", [&](QWidget* w) {
    auto* f = qobject_cast<package::TDataPackForm*>(w);
    whenActive("QFileDialog", [&](QWidget* dialog) {
      for (const auto* b : dialog->findChildren<QPushButton*>())
        if (b->isVisible()) texts << b->text();
      for (const auto* l : dialog->findChildren<QLabel*>())
        if (l->isVisible()) texts << l->text();
      key(Qt::Key_Escape);
      whenActive("package::TDataPackForm", [](QWidget*) { key(Qt::Key_Escape); });
    });
    f->PathButton->setFocus();
    key(Qt::Key_Return);
  });
  package::ShowReportPackForm(d.tableGrid.get());
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_TRUE(hasChinese(texts.join(' '))) << texts.join(" | ").toStdString();
}

}  // namespace
