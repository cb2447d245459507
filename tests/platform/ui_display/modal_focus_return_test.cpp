// Modal dialogs closing together on a real display: a dialog whose OK also
// closes the dialog that opened it, after a progress window (a window of
// its own, owned by none) came and went. The window manager reads the
// closings only once both dialogs are gone (the display is held for that
// moment), as it does whenever they close faster than it reacts; the
// window below is then active again with the keyboard.
#include "platform/ui/modal_focus_return.h"
#include "support/display_hold.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <functional>

namespace {

using support::becomesActive;
using support::DisplayHold;

// A dialog with one button that runs `press`.
struct Dialog : QDialog {
  QPushButton* button = new QPushButton(QStringLiteral("&O.确定"), this);
  Dialog(QWidget* owner, const char* title, std::function<void()> press) : QDialog(owner) {
    setWindowTitle(QString::fromUtf8(title));
    resize(300, 120);
    (new QVBoxLayout(this))->addWidget(button);
    connect(button, &QPushButton::clicked, this, std::move(press));
  }
};

TEST(ModalFocusReturn, TwoDialogsClosingTogetherLeaveTheKeyboardWithTheWindowBelow) {
  ui::installModalFocusReturn();
  QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
  DisplayHold display;
  Dialog list(nullptr, "列表", [] {});
  list.show();
  ASSERT_TRUE(becomesActive(&list));
  bool confirmed = false;
  QTimer::singleShot(0, [&] {
    Dialog editor(&list, "编辑", [] {});
    QObject::connect(editor.button, &QPushButton::clicked, &editor, [&] {
      {
        Dialog batch(&editor, "批量", [] {});
        QObject::connect(batch.button, &QPushButton::clicked, &batch, [&] {
          QDialog progress;  // owned by none, as the program's progress window
          progress.setWindowTitle(QStringLiteral("正在存储..."));
          progress.show();
          QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
          confirmed = true;
          batch.accept();
        });
        QTimer::singleShot(0, [&] {
          EXPECT_TRUE(becomesActive(&batch));
          display.hold();
          batch.button->click();
        });
        batch.exec();
      }
      if (confirmed) editor.accept();  // the editor closes as confirmed
    });
    QTimer::singleShot(0, [&] {
      EXPECT_TRUE(becomesActive(&editor));
      editor.button->click();
    });
    editor.exec();
    display.release();
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return confirmed && !QApplication::activeModalWidget(); }, 5000));
  EXPECT_TRUE(becomesActive(&list));
}

}  // namespace
