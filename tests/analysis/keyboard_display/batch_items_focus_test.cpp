// The batch definition of column items driven by the keyboard on a real
// display, the keys sent through the display as the operator types them:
// its O.确定 closes it and the item editor together, after the program's
// progress window came and went, and the item list below them is then the
// active window and takes the next keys.
#include "analysis/fxdef/fxbl_form.h"
#include "analysis/fxdef/fxitem_form.h"
#include "analysis/fxdef/multi_form.h"
#include "data/grid/cb_grid.h"
#include "data/system/system_seam.h"
#include "platform/text/gb2312.h"
#include "support/fx_work_tree.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using namespace quelvora;
using namespace fxtest;

// No boxes expected; the progress windows are the program's own.
class MeterSeam final : public ui::MessageSeam {
 public:
  void beep() override {}
  void information(const QString&, const QString& text) override { ADD_FAILURE() << text.toStdString(); }
  bool question(const QString&, const QString& text, const QString&, const QString&) override {
    ADD_FAILURE() << text.toStdString();
    return false;
  }
  void systemError(const QString&, const QString& text) override { ADD_FAILURE() << text.toStdString(); }
  std::unique_ptr<ui::Progress> openProgress(const QString& caption, long long maximum) override {
    return systemSeam().openProgress(caption, maximum);
  }
};

// Keys typed on the display's keyboard (xdotool): they reach the window
// that has the keyboard, or none.
void type(const char* keys) { ASSERT_EQ(QProcess::execute("xdotool", {"key", keys}), 0); }

// Whether w becomes the active window with the keyboard's focus.
bool becomesActive(QWidget* w) {
  return testsupport::waitUntil(
      [w] { return QApplication::activeWindow() == w && QGuiApplication::focusWindow() == w->windowHandle(); },
      10000);
}

// A dialog the keys did not close is cancelled a while later.
void cancelLater(QDialog* d) {
  QTimer::singleShot(10000, [d = QPointer<QDialog>(d)] {
    if (d && d->isVisible()) d->reject();
  });
}

class BatchItems : public WorkTree {
 protected:
  void SetUp() override {
    WorkTree::SetUp();
    writeRegistry({{"ZH0001", text::gbLiteral("甲表"), "2", "", "", "", "", "", "", "", "", ""}});
  }
};

TEST_F(BatchItems, AfterTheBatchOKTheItemListHasTheKeyboard) {
  MeterSeam meters;
  ui::ScopedSeam scoped(meters);
  // The pointer rests away from the windows (the window manager may give
  // the keyboard to a window the pointer comes to lie over).
  QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
  bool editorRan = false;
  bool listActive = false;
  withRegistry([&](TFXRegForm* reg) {
    testsupport::whenModal<TFXBLForm>([&](TFXBLForm* list) {
      testsupport::whenModal<TFXItemForm>([&](TFXItemForm* editor) {
        editorRan = true;
        testsupport::whenModal<TMultiForm>([&](TMultiForm* batch) {
          EXPECT_TRUE(becomesActive(batch));
          batch->grid->MoveCol(2);
          batch->ColButton->click();
          type("alt+o");  // O.确定: closes the batch and the editor in one go
          cancelLater(batch);
        });
        EXPECT_TRUE(becomesActive(editor));
        type("alt+i");  // I.批量定义
        cancelLater(editor);
      });
      EXPECT_TRUE(becomesActive(list));
      type("alt+p");  // P.添 加
      EXPECT_TRUE(testsupport::waitUntil(
          [&] { return editorRan && QApplication::activeModalWidget() == list; }, 20000));
      listActive = becomesActive(list);
      type("Escape");  // leaves the list as 关闭 does
      EXPECT_TRUE(testsupport::waitUntil([list] { return !list->isVisible(); }, 10000));
      if (list->isVisible()) list->done(0);
    });
    reg->binlan->click();
  });
  EXPECT_TRUE(listActive);
  // C10101's second column for each of its three rows.
  EXPECT_EQ(testsupport::peerRecords(box() + "ZH0001/COL.DBF").size(), 3u);
  EXPECT_EQ(registry().at(0).at(7), "3");
}

}  // namespace
