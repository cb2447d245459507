// The grid's scroll bar leaves the typed cell before it moves anything, and
// a refusal is told once, however long the message stays up while the arrow
// is held down (the message box runs an event loop of its own, in which the
// held arrow goes on repeating).
#include "data/grid/cb_grid.h"
#include "data/grid/inplace_edit.h"

#include "data/system/messages.h"
#include "platform/ui/message_seam.h"
#include "tests/platform/dbf/dbf_test_util.h"
#include "tests/support/grid_typing.h"
#include "tests/support/pointer.h"

#include <QApplication>
#include <QDialog>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A seam whose boxes stay up a while, running events as a modal box does.
class LingeringSeam final : public ui::MessageSeam {
 public:
  int boxes = 0;
  void beep() override {}
  void information(const QString&, const QString&) override {
    ++boxes;
    QTest::qWait(700);
  }
  bool question(const QString&, const QString&, const QString&, const QString&) override { return true; }
  void systemError(const QString&, const QString&) override {}
  std::unique_ptr<ui::Progress> openProgress(const QString&, long long) override { return nullptr; }
};

TEST(GridScrollBar, AHeldArrowLeavesTheTypedCellOnceAndARefusalMovesNothing) {
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "accepted");
    dbftest::TempDir dir;
    Code4 code;
    dbftest::quiet(code);
    LingeringSeam seam;
    ui::ScopedSeam scoped{seam};
    Data4* data = dbftest::codesTable(code, dir.file("c.dbf"), dbftest::rowsUpTo(60));
    d4top(data);
    QDialog window;
    auto* grid = new TCBGrid(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(grid);
    grid->SetOptions(grid->Options() | goEditing);
    grid->SetDataFile(data);
    int asked = 0;
    grid->OnLeaveCell = [&](int, std::string& v) {
      ++asked;
      if (v == "no") {
        ui::errorBeep();
        showInfo(QStringLiteral("refused"));
        return false;
      }
      return true;
    };
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid->setFocus();
    grid->SetCurCol(2);
    TInplaceEdit* ed = testsupport::typeIntoCurrentCell(grid, refused ? "no" : "ok");
    ASSERT_TRUE(ed);
    QScrollBar* bar = grid->verticalScrollBar();
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.orientation = Qt::Vertical;
    opt.rect = bar->rect();
    const QRect down = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarAddLine, bar);
    testsupport::Pointer pointer(window);
    const QPoint at = bar->mapTo(&window, down.center());
    pointer.press(at);
    QTest::qWait(300);  // the arrow held
    pointer.release(at);
    QApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(seam.boxes, refused ? 1 : 0);
    d4flush(data);
    d4go(data, 1);
    EXPECT_EQ(text::trim(d4fieldJ(data, 2)->str()), refused ? "N001" : "ok");
    if (refused) {
      EXPECT_EQ(grid->recordPos, 1);
      EXPECT_EQ(ed->text(), "no");
      EXPECT_TRUE(ed->isVisible());
      EXPECT_FALSE(bar->isSliderDown());
    } else {
      EXPECT_GT(grid->recordPos, 1);
    }
    window.hide();
    delete grid;
    d4close(data);
  }
}

}  // namespace
