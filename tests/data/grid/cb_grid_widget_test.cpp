#include "data/grid/cb_grid.h"
#include "data/grid/inplace_edit.h"

#include "platform/ui/close_path_dialog.h"
#include "tests/platform/dbf/dbf_test_util.h"
#include "tests/support/grid_typing.h"
#include "tests/support/pointer.h"
#include "tests/support/scripted_seam.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

using dbftest::codesTable;
using dbftest::rowsUpTo;
using dbftest::walk;

struct GridWidget : ::testing::Test {
  dbftest::TempDir dir;
  Code4 code;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  std::unique_ptr<TCBGrid> grid;
  void SetUp() override {
    dbftest::quiet(code);
    grid = std::make_unique<TCBGrid>();
    grid->resize(500, 300);
  }
  void TearDown() override { grid.reset(); }
  void showActive() {
    grid->show();
    grid->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
    grid->setFocus();
    QApplication::processEvents();
  }
};

TEST_F(GridWidget, EditsACellAndSavesItWhenTheCursorMoves) {
  Data4* data = codesTable(code, dir.file("c.dbf"), rowsUpTo(40));
  grid->SetOptions(grid->Options() | goEditing);
  grid->SetDataFile(data);
  showActive();
  EXPECT_EQ(grid->focused, 1);
  EXPECT_EQ(grid->ColCount(), 4);
  EXPECT_GT(grid->visibleRows, 3);
  EXPECT_EQ(grid->RowCount(), grid->visibleRows + 1);
  EXPECT_FALSE(grid->grab().isNull());  // draws every visible cell

  grid->SetCurCol(2);
  QTest::keyClick(grid.get(), Qt::Key_X);
  QApplication::processEvents();
  TInplaceEdit* ed = grid->InplaceEditor();
  ASSERT_NE(ed, nullptr);
  ASSERT_TRUE(ed->hasFocus());
  QTest::keyClicks(ed, " y");
  EXPECT_EQ(ed->text(), "x y");
  QTest::keyClick(ed, Qt::Key_Down);
  EXPECT_EQ(grid->recordPos, 2);
  d4flush(data);
  EXPECT_EQ(walk(data, 2)[0], "xy");
  d4go(data, 2);

  // A veto from OnLeaveCell keeps the cell and saves nothing.
  grid->OnLeaveCell = [](int, std::string& v) { return v != "no"; };
  QTest::keyClick(grid.get(), Qt::Key_N);
  QApplication::processEvents();
  ed = grid->InplaceEditor();
  QTest::keyClick(ed, Qt::Key_O);
  QTest::keyClick(ed, Qt::Key_Down);
  EXPECT_EQ(grid->recordPos, 2);
  d4flush(data);
  d4go(data, 2);
  EXPECT_EQ(text::trim(d4fieldJ(data, 2)->str()), "N002");
  grid->OnLeaveCell = nullptr;
  ed->setText("");
  ed->setModified(false);

  // Paging moves by the window and the bar follows.
  grid->setFocus();
  QTest::keyClick(grid.get(), Qt::Key_PageDown);
  EXPECT_EQ(grid->recordPos, 2 + grid->visibleRows);
  EXPECT_EQ(grid->verticalScrollBar()->value(), grid->recordPos);
  QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(grid->recordPos, 40);
  EXPECT_EQ(d4recNo(data), 40);
  EXPECT_EQ(grid->Row(), grid->windowRow + 1);
  EXPECT_FALSE(grid->grab().isNull());
}

TEST_F(GridWidget, InsertMarksRowsAndReadOnlyColumnsTakeNoTyping) {
  Data4* data = codesTable(code, dir.file("c.dbf"), rowsUpTo(5));
  grid->SetOptions(grid->Options() | goEditing);
  grid->SetDataFile(data);
  grid->Lock(1);
  showActive();
  QTest::keyClick(grid.get(), Qt::Key_Insert);
  EXPECT_EQ(grid->recordPos, 2);
  d4go(data, 1);
  EXPECT_TRUE(d4deleted(data));
  d4go(data, 2);

  grid->SetCurCol(1);
  QTest::keyClick(grid.get(), Qt::Key_7);
  QApplication::processEvents();
  EXPECT_TRUE(grid->InplaceEditor() == nullptr || !grid->InplaceEditor()->isVisible() ||
              grid->InplaceEditor()->text() == "002");
  d4flush(data);
  EXPECT_EQ(walk(data)[1], "002");
  d4go(data, 2);

  int clicks = 0;
  grid->On_DblClick = [&](TCBGrid*) { ++clicks; };
  grid->setFocus();
  QTest::keyClick(grid.get(), Qt::Key_Return);
  EXPECT_EQ(clicks, 1);  // Enter on a read-only column still fires it
  EXPECT_EQ(grid->recordPos, 2);
}

// A mark grid keeps its tall head row and wide title column once it is shown
// and whenever its rows are measured again, with the captions wrapped in the
// head row and the rows as high as the longest row title needs wrapped in the
// title column.
TEST_F(GridWidget, AMarkGridKeepsItsHeadRowAndTitleColumnAndWrapsItsTitles) {
  Data4* data = codesTable(code, dir.file("c.dbf"), rowsUpTo(3));
  grid->matrixMode = 1;
  grid->SetDataFile(data);
  const QString title = QStringLiteral("其中:新产品产值(按当年价格计算)");
  const QString caption = QStringLiteral("工业总产值(当年价格)");
  grid->setHz(1, text::encode(caption).value());
  grid->SetRowTitles({text::encode(title).value(), text::gbLiteral("合计"), ""});
  showActive();
  auto sizesKept = [&](const char* when) {
    EXPECT_EQ(grid->GetRowHeights(0), 80) << when;
    EXPECT_EQ(grid->GetColWidths(0), 180) << when;
    const QFontMetrics fm(grid->font());
    const int titleHeight = fm.boundingRect(QRect(0, 0, 176, 1000), Qt::TextWordWrap, title).height();
    EXPECT_GT(titleHeight, fm.lineSpacing()) << "the title takes more than one line";
    EXPECT_GE(grid->DefRowHeight(), titleHeight + 2) << when;
    const int captionHeight =
        fm.boundingRect(QRect(0, 0, grid->GetColWidths(1) - 4, 1000), Qt::TextWordWrap, caption).height();
    EXPECT_LE(captionHeight, 80 - 2) << when;
    EXPECT_GE(grid->visibleRows, 1) << when;
  };
  sizesKept("shown");
  grid->SetRowTitles({text::gbLiteral("合计")});
  EXPECT_EQ(grid->GetRowHeights(0), 80);
  EXPECT_EQ(grid->GetColWidths(0), 180);
  EXPECT_LT(grid->DefRowHeight(), 80 / 2) << "one line each";
  grid->SetRowTitles({text::encode(title).value()});
  grid->resize(520, 320);
  QApplication::processEvents();
  sizesKept("titles set again and resized");
  EXPECT_FALSE(grid->grab().isNull());
}

TEST_F(GridWidget, EmptyFileBeepsOnTyping) {
  Data4* data = codesTable(code, dir.file("c.dbf"), {});
  grid->SetOptions(grid->Options() | goEditing);
  grid->SetDataFile(data);
  showActive();
  EXPECT_EQ(grid->RowCount(), 2);
  QTest::keyClick(grid.get(), Qt::Key_Return);
  EXPECT_GE(seam.beeps, 1);
  EXPECT_FALSE(grid->grab().isNull());
}

// The vertical bar shows the record position: range 1 to the record count,
// a page of the visible rows, the thumb at the top on the first record and at
// the bottom on the last; two records in a page-high window fill most of it.
TEST_F(GridWidget, TheVerticalBarShowsPositionRangeAndPage) {
  Data4* data = codesTable(code, dir.file("c.dbf"), rowsUpTo(2));
  grid->SetDataFile(data);
  showActive();
  QScrollBar* bar = grid->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  ASSERT_GT(grid->visibleRows, 2);
  EXPECT_EQ(bar->minimum(), 1);
  EXPECT_EQ(bar->maximum(), 2);
  EXPECT_EQ(bar->pageStep(), grid->visibleRows);

  QStyleOptionSlider opt;
  opt.initFrom(bar);
  auto thumb = [&] {
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.pageStep = bar->pageStep();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.orientation = Qt::Vertical;
    opt.upsideDown = bar->invertedAppearance();
    opt.rect = bar->rect();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
  };
  QRect first = thumb();
  const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, bar);
  EXPECT_EQ(bar->value(), 1);
  EXPECT_EQ(first.top(), groove.top());
  EXPECT_GT(first.height(), groove.height() / 2);

  QTest::keyClick(grid.get(), Qt::Key_Down);
  EXPECT_EQ(grid->recordPos, 2);
  EXPECT_EQ(bar->value(), 2);
  QRect second = thumb();
  EXPECT_EQ(second.bottom(), groove.bottom());

  // What a grab of the bar shows: its thumb where the values put it.
  EXPECT_LT(first.top(), second.top());
}

// A cell's editor holding typed text is left the same way whatever leaves
// it: a key that moves (Down, PageDown, Tab, Shift+Tab, F4 finding the next
// record), a left, right or double click on another cell or on a row
// number, a column border dragged, the wheel, the scroll bar's arrow and
// thumb, a click on a button, on a tool button that takes no focus or into
// another grid, the wheel on a drop-down, an action's shortcut, a button's
// mnemonic, Esc, the close, and accept(), reject() or done() of a plain
// dialog. A text the cell takes is checked once and stored in its own
// record, then the way goes on; one it refuses is checked once, stores
// nothing anywhere and keeps the window open on the cell with the text
// typed, and what would have left it does nothing.
TEST(GridInAWindow, EveryWayOutLeavesTheTypedCell) {
  enum class Way {
    Down, PageDown, Tab, ShiftTab, FindNext, ClickCell, RightClickCell, DoubleClickCell, ClickRowNumber,
    DragColumnBorder, Wheel, BarArrow, BarThumb, ClickButton, ClickToolButton, ClickGrid, ComboWheel, Shortcut,
    Mnemonic, Esc, Close, Accept, Reject, Done
  };
  const struct {
    const char* name;
    Way way;
    bool closes;
    bool acts;   // a button, an action or the drop-down does its work when the cell is left
    bool moves;  // the grid goes to another record when the cell is left
  } ways[] = {
      {"Down", Way::Down, false, false, true},
      {"PageDown", Way::PageDown, false, false, true},
      {"Tab", Way::Tab, false, false, false},
      {"Shift+Tab", Way::ShiftTab, false, false, false},
      {"F4 after a find", Way::FindNext, false, false, true},
      {"click on another cell", Way::ClickCell, false, false, true},
      {"right click on another cell", Way::RightClickCell, false, false, true},
      {"double click on another cell", Way::DoubleClickCell, false, false, true},
      {"click on a row number", Way::ClickRowNumber, false, false, true},
      {"a column border dragged", Way::DragColumnBorder, false, false, false},
      {"the wheel over the grid", Way::Wheel, false, false, true},
      {"the scroll bar's arrow", Way::BarArrow, false, false, true},
      {"the scroll bar's thumb dragged", Way::BarThumb, false, false, true},
      {"click on a button", Way::ClickButton, false, true, false},
      {"click on a tool button", Way::ClickToolButton, false, true, false},
      {"click into another grid", Way::ClickGrid, false, false, false},
      {"the wheel on a drop-down", Way::ComboWheel, false, true, false},
      {"an action's shortcut", Way::Shortcut, false, true, false},
      {"mnemonic of a button", Way::Mnemonic, false, true, false},
      {"Esc", Way::Esc, true, false, false},
      {"close()", Way::Close, true, false, false},
      {"accept()", Way::Accept, true, false, false},
      {"reject()", Way::Reject, true, false, false},
      {"done()", Way::Done, true, false, false},
  };
  for (const bool closePath : {false, true}) {
    for (const auto& w : ways) {
      for (const QString& typed : {QStringLiteral("ok"), QStringLiteral("no")}) {
        SCOPED_TRACE(std::string(closePath ? "close-path dialog, " : "dialog, ") + w.name + ", typed " +
                     typed.toStdString());
        dbftest::TempDir dir;
        Code4 code;
        dbftest::quiet(code);
        testsupport::ScriptedSeam seam;
        ui::ScopedSeam scoped{seam};
        // Enough records that the scroll bar scrolls.
        Data4* data = codesTable(code, dir.file("c.dbf"), rowsUpTo(40));
        Data4* other = codesTable(code, dir.file("o.dbf"), rowsUpTo(3));
        d4top(data);
        std::unique_ptr<QDialog> window(closePath ? new ui::ClosePathDialog : new QDialog);
        auto* tools = new QToolBar(window.get());
        QAction* tool = tools->addAction(QStringLiteral("工具"));
        auto* grid = new TCBGrid(window.get());
        auto* second = new TCBGrid(window.get());
        auto* button = new QPushButton(QStringLiteral("&A.动作"), window.get());
        auto* combo = new QComboBox(window.get());
        combo->addItems({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
        auto* shortcut = new QAction(window.get());
        shortcut->setShortcut(Qt::Key_F9);
        window->addAction(shortcut);
        auto* layout = new QVBoxLayout(window.get());
        layout->setMenuBar(tools);
        layout->addWidget(grid, 2);
        layout->addWidget(second, 1);
        layout->addWidget(combo);
        layout->addWidget(button);
        int acted = 0;
        QObject::connect(button, &QPushButton::clicked, [&acted] { ++acted; });
        QObject::connect(tool, &QAction::triggered, [&acted] { ++acted; });
        QObject::connect(shortcut, &QAction::triggered, [&acted] { ++acted; });
        QObject::connect(combo, &QComboBox::currentIndexChanged, [&acted] { ++acted; });
        grid->SetOptions(grid->Options() | goEditing);
        grid->SetDataFile(data);
        second->SetDataFile(other);
        int asked = 0;
        grid->OnLeaveCell = [&asked](int, std::string& v) {
          ++asked;
          return v != "no";
        };
        window->resize(500, 640);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
        ASSERT_GT(grid->verticalScrollBar()->maximum(), grid->verticalScrollBar()->minimum());
        ASSERT_EQ(tools->widgetForAction(tool)->focusPolicy() & Qt::ClickFocus, 0);
        // The find F4 repeats: the code of the third record.
        grid->searchMode = 1;
        grid->searchText = "003";
        grid->setFocus();
        grid->SetCurCol(2);
        d4flush(data);
        const std::vector<std::vector<std::string>> before{walk(data, 1), walk(data, 2), walk(data, 3)};
        d4go(data, 1);
        const int widths[] = {grid->GetColWidths(1), grid->GetColWidths(2), grid->GetColWidths(3)};
        TInplaceEdit* ed = testsupport::typeIntoCurrentCell(grid, typed);
        ASSERT_TRUE(ed && ed->hasFocus());
        testsupport::Pointer pointer(*window);
        auto at = [&](QWidget* target, QPoint p) { return target->mapTo(window.get(), p); };
        auto cell = [&](int c, int r) { return at(grid->viewport(), grid->CellScreenRect(c, r).center()); };
        QScrollBar* bar = grid->verticalScrollBar();
        switch (w.way) {
          case Way::Down: QTest::keyClick(ed, Qt::Key_Down); break;
          case Way::PageDown: QTest::keyClick(ed, Qt::Key_PageDown); break;
          case Way::Tab: QTest::keyClick(ed, Qt::Key_Tab); break;
          case Way::ShiftTab: QTest::keyClick(ed, Qt::Key_Backtab, Qt::ShiftModifier); break;
          case Way::FindNext: QTest::keyClick(ed, Qt::Key_F4); break;
          case Way::ClickCell: pointer.click(cell(2, 3)); break;
          case Way::RightClickCell: pointer.click(cell(2, 3), Qt::RightButton); break;
          case Way::DoubleClickCell: pointer.doubleClick(cell(2, 3)); break;
          case Way::ClickRowNumber: pointer.click(cell(0, 3)); break;
          case Way::DragColumnBorder: {
            const QRect head = grid->CellScreenRect(2, 0);
            const QPoint border = at(grid->viewport(), QPoint(head.right() + 1, head.center().y()));
            pointer.drag(border, border + QPoint(30, 0));
            break;
          }
          case Way::Wheel: pointer.wheel(cell(2, 2), -1); break;
          case Way::BarArrow:
            pointer.click(at(bar, testsupport::barPart(bar, QStyle::SC_ScrollBarAddLine).center()));
            break;
          case Way::BarThumb: {
            const QPoint thumb = at(bar, testsupport::barPart(bar, QStyle::SC_ScrollBarSlider).center());
            pointer.drag(thumb, thumb + QPoint(0, bar->height() / 3));
            break;
          }
          case Way::ClickButton: pointer.click(at(button, button->rect().center())); break;
          case Way::ClickToolButton: {
            QWidget* tb = tools->widgetForAction(tool);
            pointer.click(at(tb, tb->rect().center()));
            break;
          }
          case Way::ClickGrid: pointer.click(at(second->viewport(), second->CellScreenRect(1, 1).center())); break;
          case Way::ComboWheel: pointer.wheel(at(combo, combo->rect().center()), -1); break;
          case Way::Shortcut: QTest::keyClick(ed, Qt::Key_F9); break;
          case Way::Mnemonic:
            QTest::keyClick(ed, Qt::Key_A, Qt::AltModifier);
            QTest::qWait(250);
            break;
          case Way::Esc: QTest::keyClick(ed, Qt::Key_Escape); break;
          case Way::Close: window->close(); break;
          case Way::Accept: window->accept(); break;
          case Way::Reject: window->reject(); break;
          case Way::Done: window->done(2); break;
        }
        QApplication::processEvents();
        const bool refused = typed == "no";
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(window->isVisible(), refused || !w.closes);
        EXPECT_FALSE(button->isDown());
        if (refused) {
          EXPECT_TRUE(ed->isVisible() && ed->hasFocus());
          EXPECT_EQ(grid->Col(), 2);
          EXPECT_EQ(grid->recordPos, 1);
          EXPECT_EQ(ed->text(), typed);
          EXPECT_EQ(acted, 0);
          EXPECT_EQ(combo->currentIndex(), 0);
          for (int c = 1; c <= 3; ++c) EXPECT_EQ(grid->GetColWidths(c), widths[c - 1]) << "column " << c;
          // Keys go on working in the cell, where the focus is.
          QWidget* focused = QApplication::focusWidget();
          QTest::keyClicks(focused ? focused : ed, QStringLiteral("x"));
          EXPECT_EQ(ed->text(), typed + "x");
        } else {
          EXPECT_EQ(acted, w.acts ? 1 : 0);
          if (w.moves) {
            EXPECT_NE(grid->recordPos, 1);
          }
          if (w.way == Way::DragColumnBorder) {
            EXPECT_GT(grid->GetColWidths(2), widths[1]);
          }
        }
        // Stored in its own record and field only, or nowhere.
        window.reset();
        d4flush(data);
        std::vector<std::vector<std::string>> expected = before;
        if (!refused) expected[1][0] = "ok";
        EXPECT_EQ((std::vector<std::vector<std::string>>{walk(data, 1), walk(data, 2), walk(data, 3)}), expected);
        d4close(data);
        d4close(other);
      }
    }
  }
}

}  // namespace
