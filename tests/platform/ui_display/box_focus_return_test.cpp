// A box closed on a real display (Xvfb with openbox) hands the keyboard
// back to the window that was active as it opened, also while an
// always-on-top window of the program is up beside that window and the box
// stood on it: the window manager holds that window active again, and the
// next key typed lands in the field that had the focus.
#include "platform/ui/box_owner.h"
#include "platform/ui/message_seam.h"
#include "platform/ui/run_box.h"
#include "support/display_hold.h"
#include "support/x_display.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using support::activeOnTheDisplay;
using support::becomesActive;
using support::xdotool;

// Every box the seam's Qt implementation shows, and a dialog run as a box.
struct BoxKind {
  const char* name;
  std::function<void()> open;
};
std::vector<BoxKind> boxKinds() {
  return {
      {"information", [] { ui::seam().information(QStringLiteral("提示信息"), QStringLiteral("本栏只能输入数值!")); }},
      {"question",
       [] {
         ui::seam().question(QStringLiteral("提示信息"), QStringLiteral("删除吗?"), QStringLiteral("是"),
                             QStringLiteral("否"));
       }},
      {"error", [] { ui::seam().systemError(QStringLiteral("错误"), QStringLiteral("读文件错")); }},
      {"run box",
       [] {
         auto* box = new QDialog(ui::boxOwner());
         auto* ok = new QPushButton(QStringLiteral("&O.确定"), box);
         ok->setDefault(true);
         (new QVBoxLayout(box))->addWidget(ok);
         QObject::connect(ok, &QPushButton::clicked, box, &QDialog::accept);
         ui::runBox(box);
       }},
  };
}

// Once a modal box is up and active, presses Return on the X keyboard.
void returnOnTheBox(bool& pressed, int tries = 300) {
  QTimer::singleShot(10, [&pressed, tries] {
    QWidget* box = QApplication::activeModalWidget();
    if (box && box->isVisible() && QApplication::activeWindow() == box) {
      pressed = xdotool({QStringLiteral("key"), QStringLiteral("Return")});
      return;
    }
    if (tries > 0) return returnOnTheBox(pressed, tries - 1);
    ADD_FAILURE() << "no active box";
    if (box) box->close();
  });
}

TEST(BoxFocusReturn, TheWindowActiveBeforeTheBoxGetsTheKeysBackWithAnAlwaysOnTopWindowUp) {
  ui::ScopedSeam qt{ui::qtSeam()};
  for (const BoxKind& kind : boxKinds()) {
    SCOPED_TRACE(kind.name);
    QWidget main;
    main.setWindowTitle(QStringLiteral("数据录入"));
    auto* edit = new QLineEdit(&main);
    (new QHBoxLayout(&main))->addWidget(edit);
    main.setGeometry(40, 60, 500, 300);
    main.show();
    ASSERT_TRUE(becomesActive(&main));
    edit->setFocus();

    // An always-on-top window of the program beside it, as the check viewer.
    QDialog viewer(&main);
    viewer.setWindowTitle(QStringLiteral("不平公式浏览"));
    viewer.setWindowFlag(Qt::WindowStaysOnTopHint);
    viewer.setGeometry(600, 60, 400, 250);
    viewer.show();
    ASSERT_TRUE(becomesActive(&viewer));
    ASSERT_TRUE(support::operatorActivates(&main));
    ASSERT_EQ(QApplication::focusWidget(), edit);

    bool pressed = false;
    returnOnTheBox(pressed);
    kind.open();
    EXPECT_TRUE(pressed) << "no Return typed";

    EXPECT_TRUE(activeOnTheDisplay(&main)) << "the active window is " << support::activeXWindow() << ", not "
                                           << main.winId() << " (the always-on-top one is " << viewer.winId() << ")";
    EXPECT_EQ(QApplication::focusWidget(), edit);
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("k")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->text() == QStringLiteral("k"); }, 3000))
        << "the key typed after the box went to "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
  }
}

}  // namespace
