/*
 * Drives TQZ_CustomGrid through TestGrid, a subclass that keeps cell texts in a map, logs each
 * DrawCell call with its state and each SetEditText call, and can veto the editor or throw while
 * drawing. The tests cover defaults and failure texts, changes to counts and extents, relocated
 * rows and columns, scrolling by codes and by the real scroll bars, and mouse sizing, selecting
 * and column moving through events sent to the viewport. They also cover keys, the in-place editor
 * and painted pixels. Tests that need focus or painting first show the grid and wait for an active
 * window. Beeps and messages to the operator are caught by a ScriptedSeam installed through
 * ScopedSeam.
 */
#include "data/grid/draw_cell_text.h"
#include "data/grid/inplace_edit.h"
#include "data/grid/qz_custom_grid.h"
#include "support/grid_failure.h"
#include "support/scripted_seam.h"
#include "support/text_recorder.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// A grid over a map of GB2312 texts that records what the base asks of it.
class TestGrid : public TQZ_CustomGrid {
 public:
  // Both styles are set to 0 before any test runs; the pixel positions checked below start from
  // these settings, and tests that need scroll bars change the scroll style themselves.
  TestGrid() {
    SetBorderStyle(0);
    SetScrollStyle(0);
  }
  std::map<std::pair<int, int>, std::string> texts;
  std::vector<std::pair<CellCoord, DrawState>> drawn;
  std::vector<std::pair<CellCoord, std::string>> stored;
  bool showEditor = true;
  bool throwInDraw = false;
  int rightAligned = -1;  // column drawn right-aligned

  // Throwing before anything is logged lets a test check that an exception from a cell drawer
  // stays inside the grid. Otherwise each call is logged, and any stored text is drawn with the
  // margins 2, 2.
  void DrawCell(QPainter& canvas, int32_t c, int32_t r, const QRect& rect, DrawState state) override {
    if (throwInDraw) throw EInvalidGridOperation(SGridIndexOutOfRange);
    drawn.push_back({{c, r}, state});
    auto it = texts.find({c, r});
    if (it != texts.end())
      DrawCellText(canvas, rect, 2, 2, it->second, c == rightAligned ? ctaRight : ctaLeft);
  }
  // operator[] inserts an empty text for an unknown cell, so reading a cell also adds it to the
  // map.
  std::string GetEditText(int32_t c, int32_t r) override { return texts[{c, r}]; }
  void SetEditText(int32_t c, int32_t r, const std::string& v) override {
    texts[{c, r}] = v;
    // stored keeps every write in order, including repeated writes to the same cell.
    stored.push_back({{c, r}, v});
  }
  bool CanShowEditor() override { return showEditor; }
  bool Drew(CellCoord c) const {
    for (auto& d : drawn)
      if (d.first == c) return true;
    return false;
  }
};

using testsupport::FailureOf;

// An ASSERT in a void helper returns only from the helper, so the calling test goes on even if the
// window never became active.
void ShowActive(QWidget& w) {
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

void Mouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers mods = {}) {
  // A move event carries no button of its own; a press or release reports the left button, while
  // buttons gives the state held during the event.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  // sendEvent delivers the event synchronously, so the grid has handled it before the helper
  // returns. The global position is mapped from the local one.
  QMouseEvent e(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, mods);
  QApplication::sendEvent(target, &e);
}
void Press(QWidget* t, QPoint p, Qt::KeyboardModifiers m = {}) {
  Mouse(t, QEvent::MouseButtonPress, p, Qt::LeftButton, m);
}
void Drag(QWidget* t, QPoint p) { Mouse(t, QEvent::MouseMove, p, Qt::LeftButton); }
void Hover(QWidget* t, QPoint p) { Mouse(t, QEvent::MouseMove, p, Qt::NoButton); }
void Release(QWidget* t, QPoint p) { Mouse(t, QEvent::MouseButtonRelease, p, Qt::NoButton); }

// ---------------------------------------------------------------------------

TEST(CustomGrid, Defaults) {
  TestGrid g;
  EXPECT_EQ(g.size(), QSize(200, 120));
  EXPECT_EQ(g.ColCount(), 5);
  EXPECT_EQ(g.RowCount(), 5);
  EXPECT_EQ(g.FixedCols(), 1);
  EXPECT_EQ(g.FixedRows(), 1);
  EXPECT_EQ(g.GetColWidths(3), 40);
  EXPECT_EQ(g.GetRowHeights(3), 24);
  EXPECT_EQ(g.Options(), 0x1F);
  EXPECT_TRUE(g.lsRaised);
  EXPECT_EQ(g.CurCell(), (CellCoord{1, 1}));
  EXPECT_EQ(g.AnchorCell(), (CellCoord{1, 1}));
  EXPECT_EQ(g.TopLeftCell(), (CellCoord{1, 1}));
  // (-1, -1) is held while no editor cell has been placed.
  EXPECT_EQ(g.EditorCell(), (CellCoord{-1, -1}));
  // No widths are stored until one is set; GetColWidths then falls back to the default of 40.
  EXPECT_FALSE(g.ColWidthsArray().Present());
  EXPECT_TRUE(g.GetColTabStop(2));
}

TEST(CustomGrid, FailureTexts) {
  TestGrid g;
  // Index 5 is one past the last of the five columns.
  EXPECT_EQ(FailureOf([&] { g.SetColWidths(5, 30); }), "Grid index out of range");
  EXPECT_EQ(FailureOf([&] { g.SetRowHeights(-1, 30); }), "Grid index out of range");
  EXPECT_EQ(FailureOf([&] { g.SetFixedCols(-1); }), "Grid index out of range");
  EXPECT_EQ(FailureOf([&] { g.MoveCurCell(5, 1, true, true); }), "Grid index out of range");
  // The fixed count must stay below the column count, so 5 fixed columns out of 5 fail.
  EXPECT_EQ(FailureOf([&] { g.SetFixedCols(5); }), "Fixed column count must be less than column count");
  EXPECT_EQ(FailureOf([&] { g.SetFixedRows(5); }), "Fixed row count must be less than row count");
  g.SetColWidths(1, 50);
  EXPECT_EQ(FailureOf([&] { g.SetColCount(MaxExtentCount); }), "Grid too large for operation");
  // The refused SetColCount leaves the fixed count and the current cell unchanged.
  EXPECT_EQ(g.FixedCols(), 1);
  EXPECT_EQ(g.CurCell(), (CellCoord{1, 1}));
}

TEST(CustomGrid, CountsAndExtents) {
  TestGrid g;
  g.SetColWidths(2, 55);
  g.SetColCount(8);  // growing keeps every width; new columns take the default
  EXPECT_EQ(g.ColWidthsArray().Count(), 8);
  EXPECT_EQ(g.GetColWidths(2), 55);
  EXPECT_EQ(g.GetColWidths(7), 40);
  // With the third argument true the anchor moves to the new cell too;
  // RangeSelectionAnchorFollowsRelocation passes false to extend the selection instead.
  g.MoveCurCell(7, 4, true, false);
  g.SetColCount(4);  // shrinking below the current column moves it to the last one
  // Column 7 of 4 columns is clamped to the last column, 3, and the anchor is clamped with it.
  EXPECT_EQ(g.CurCell(), (CellCoord{3, 4}));
  EXPECT_EQ(g.AnchorCell(), (CellCoord{3, 4}));
  g.SetRowCount(3);
  // Row 4 of 3 rows becomes the last row, 2; the column stays at 3.
  EXPECT_EQ(g.CurCell(), (CellCoord{3, 2}));

  g.SetColCount(0);  // at least one column, and no title column then
  EXPECT_EQ(g.ColCount(), 1);
  EXPECT_EQ(g.FixedCols(), 0);

  g.SetRowHeights(1, 30);
  // Setting the default row height drops every stored height, so row 1 loses its 30 and reads 20
  // like every other row.
  g.SetDefRowHeight(20);
  EXPECT_FALSE(g.RowHeightsArray().Present());
  EXPECT_EQ(g.GetRowHeights(1), 20);
}

TEST(CustomGrid, SetGridSizeRollsBackOnFailure) {
  TestGrid g;
  g.SetColCount(6);
  g.SetColWidths(4, 70);
  std::vector<std::pair<int, int>> resized;
  struct Spy : TestGrid {
    std::vector<std::pair<int, int>>* log;
    // GridResized is logged so the test can see when the base sets a size.
    void GridResized(int32_t c, int32_t r) override { log->push_back({c, r}); }
  } s;
  s.log = &resized;
  s.SetColWidths(1, 60);
  // MaxExtentCount columns are too many, so SetGridSize throws, and the old 5 x 5 size and its
  // stored widths are set up again.
  EXPECT_THROW(s.SetGridSize(MaxExtentCount, 9), EInvalidGridOperation);
  EXPECT_EQ(s.ColCount(), 5);
  EXPECT_EQ(s.RowCount(), 5);
  EXPECT_EQ(s.GetColWidths(1), 60);
  EXPECT_EQ(s.ColWidthsArray().Count(), 5);
  // The old size was set up again after the failure.
  EXPECT_EQ(resized, (std::vector<std::pair<int, int>>{{5, 5}}));
  s.SetGridSize(7, 6);
  // The log still ends with 5, 5, so the successful resize to 7 x 6 adds no entry.
  EXPECT_EQ(resized.back(), (std::pair<int, int>{5, 5}));
  EXPECT_EQ(s.ColWidthsArray().Count(), 7);
}

TEST(CustomGrid, RelocateColumnAndRowKeepCells) {
  TestGrid g;
  g.SetColCount(6);
  g.SetOptions(g.Options() | goEditing | goAlwaysShowEditor);
  ShowActive(g);
  // Column c gets width 30 + c, so each column can be told apart by its width after a relocation.
  for (int c = 0; c < 6; ++c) g.SetColWidths(c, 30 + c);
  g.MoveCurCell(2, 1, true, true);
  g.SyncEditor();
  ASSERT_EQ(g.EditorCell(), (CellCoord{2, 1}));

  g.RelocateColumn(2, 4);  // the moved column keeps its width, current and editor cell follow it
  EXPECT_EQ(g.GetColWidths(4), 32);
  // Column 2's width of 32 is now at 4; the old columns 3 and 4 shift down one place, so index 2
  // holds 33.
  EXPECT_EQ(g.GetColWidths(2), 33);
  EXPECT_EQ(g.CurCell(), (CellCoord{4, 1}));
  EXPECT_EQ(g.EditorCell(), (CellCoord{4, 1}));
  // The editor widget itself is moved onto the cell's new screen rectangle.
  EXPECT_EQ(g.InplaceEditor()->geometry(), g.CellScreenRect(4, 1));

  g.RelocateColumn(5, 1);  // cells between shift one place on
  EXPECT_EQ(g.CurCell(), (CellCoord{5, 1}));
  // Moving column 1 back to 5 shifts the current column 5 down to 4.
  g.RelocateColumn(1, 5);
  EXPECT_EQ(g.CurCell(), (CellCoord{4, 1}));

  g.MoveCurCell(1, 3, true, true);
  // Row 1 moves to 3, so the current row 3 shifts up to 2. Then row 3 moves to 2 and pushes the
  // current row down to 3.
  g.RelocateRow(1, 3);
  EXPECT_EQ(g.CurCell(), (CellCoord{1, 2}));
  g.RelocateRow(3, 2);
  EXPECT_EQ(g.CurCell(), (CellCoord{1, 3}));
}

TEST(CustomGrid, RangeSelectionAnchorFollowsRelocation) {
  TestGrid g;
  g.SetColCount(6);
  ShowActive(g);
  g.MoveCurCell(1, 1, true, false);
  g.MoveCurCell(3, 2, false, false);  // extend the selection
  ASSERT_EQ(g.SelectionBlock(), (CellSpan{1, 1, 3, 2}));
  // The anchor in column 1 travels with it to column 3, while the current cell in column 3 shifts
  // down to 2.
  g.RelocateColumn(1, 3);
  EXPECT_EQ(g.AnchorCell(), (CellCoord{3, 1}));
  EXPECT_EQ(g.CurCell(), (CellCoord{2, 2}));
}

// ---------------------------------------------------------------------------
// Scrolling

TEST(CustomGrid, TitleMoveFiresOnlyWhenScrollingACellIntoView) {
  TestGrid g;
  g.SetColCount(8);
  g.SetRowCount(8);
  ShowActive(g);
  std::vector<std::pair<int, int>> calls;
  g.OnTitleMove = [&](int left, int top) { calls.push_back({left, top}); };

  g.MoveCurCell(4, 1, true, true);  // just past the last fully visible column
  // The call carries the new left column, 2, not the distance of 1; the other axis is passed as 0.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{2, 0}}));
  EXPECT_EQ(g.LeftCol(), 2);

  calls.clear();
  g.MoveCurCell(6, 6, true, true);  // both axes: column first
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{4, 0}, {0, 4}}));
  EXPECT_EQ(g.TopLeftCell(), (CellCoord{4, 4}));

  calls.clear();
  g.MoveCurCell(5, 5, true, true);  // already fully visible
  // Setting the top-left directly or through scroll codes fires no OnTitleMove; only moving the
  // current cell out of view does.
  g.SetTopLeft(1, 1);
  g.ApplyScrollCode(0, 7, 0);
  g.ApplyScrollCode(1, 1, 0);
  g.MoveCurCell(0, 0, true, true);  // title cells never scroll the grid
  EXPECT_TRUE(calls.empty());
  // The two scroll codes leave the view at (5, 2), and moving the current cell to a title cell
  // does not change it.
  EXPECT_EQ(g.TopLeftCell(), (CellCoord{5, 2}));

  g.MoveCurCell(2, 2, true, true);  // before the left column
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{2, 0}}));
}

TEST(CustomGrid, ScrollCodes) {
  TestGrid g;
  g.SetColCount(10);
  g.SetRowCount(10);
  ShowActive(g);
  // 200 - 41 leaves 159 pixels for 41-pixel columns and only three fit, so column 7 is the
  // furthest left column can go. Likewise 95 pixels hold three 25-pixel rows, so the top row stops
  // at 7.
  const CellCoord last = g.LastTopLeft();
  ASSERT_EQ(last, (CellCoord{7, 7}));
  struct Step {
    int bar, code, pos;
    CellCoord want;
  };
  // Each step starts from where the previous one left the grid. Bar 0 moves the left column and
  // bar 1 the top row, and thumb positions of 127 and 0 reach the last and first top-left.
  const Step steps[] = {
      {0, 1, 0, {2, 1}},   {0, 0, 0, {1, 1}},   {0, 0, 0, {1, 1}},   {0, 3, 0, {3, 1}},
      {0, 2, 0, {1, 1}},   {0, 7, 0, {7, 1}},   {0, 6, 0, {1, 1}},   {1, 4, 127, {1, 7}},
      {1, 4, 0, {1, 1}},   {1, 5, 127, {1, 1}},  // thumb tracking off: nothing while dragging
      {1, 8, 0, {1, 1}},
  };
  for (const auto& s : steps) {
    g.ApplyScrollCode(s.bar, s.code, s.pos);
    EXPECT_EQ(g.TopLeftCell(), s.want) << "bar " << s.bar << " code " << s.code;
  }
  g.SetOptions(g.Options() | goThumbTracking);
  // With goThumbTracking set, the tracking move that was ignored above now takes the top row to
  // the thumb at 127, which is the last row, 7.
  g.ApplyScrollCode(1, 5, 127);
  EXPECT_EQ(g.TopRow(), 7);
}

TEST(CustomGrid, ScrollBarsDriveTheGrid) {
  TestGrid g;
  g.SetColCount(10);
  g.SetRowCount(10);
  // With style 3 the horizontal bar is shown and both bars run 0..127.
  g.SetScrollStyle(3);
  ShowActive(g);
  QScrollBar* h = g.horizontalScrollBar();
  QScrollBar* v = g.verticalScrollBar();
  EXPECT_EQ(h->maximum(), 127);
  EXPECT_EQ(v->maximum(), 127);
  EXPECT_TRUE(h->isVisible());

  // A bar action goes through the grid's scroll handling and moves the left column by one.
  h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(g.LeftCol(), 2);
  const CellCoord last = g.LastTopLeft();
  v->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(g.TopRow(), last.Y);
  EXPECT_EQ(v->value(), 127);

  // Dragging the thumb: nothing until it is released.
  h->setSliderDown(true);
  h->setSliderPosition(127);
  EXPECT_EQ(g.LeftCol(), 2);
  // With thumb tracking off, only the release applies the dragged position.
  h->setSliderDown(false);
  EXPECT_EQ(g.LeftCol(), last.X);
  EXPECT_EQ(h->value(), 127);
  // After the release, both the value and the slider position agree with the grid's new left
  // column.
  EXPECT_EQ(h->sliderPosition(), 127);

  // The wheel over a bar proposes a new thumb position.
  v->setSliderPosition(0);
  v->triggerAction(QAbstractSlider::SliderMove);
  // Position 0 maps back to top row 1, and the bar's value follows.
  EXPECT_EQ(g.TopRow(), 1);
  EXPECT_EQ(v->value(), 0);

  // When everything fits both bars are empty and page down changes nothing.
  g.SetColCount(3);
  g.SetRowCount(3);
  // Three columns and three rows fit in the viewport, so both ranges collapse to 0 and the
  // horizontal bar is hidden.
  EXPECT_EQ(h->maximum(), 0);
  EXPECT_EQ(v->maximum(), 0);
  EXPECT_FALSE(h->isVisible());
  EXPECT_EQ(g.TopLeftCell(), (CellCoord{1, 1}));
  v->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(g.TopRow(), 1);
}

TEST(CustomGrid, SingleColumnScrollsByPixels) {
  TestGrid g;
  g.SetColCount(1);
  // A single 300-pixel column is wider than the 200-pixel viewport, so the grid scrolls it by
  // pixels, and the bar range is 0..100.
  g.SetColWidths(0, 300);
  g.SetScrollStyle(1);
  ShowActive(g);
  ASSERT_EQ(g.viewport()->width(), 200);
  EXPECT_EQ(g.horizontalScrollBar()->maximum(), 100);
  g.ApplyScrollCode(0, 7, 0);
  EXPECT_EQ(g.ColPixelOffset(), 100);
  EXPECT_EQ(g.horizontalScrollBar()->value(), 100);
  g.ApplyScrollCode(0, 6, 0);
  EXPECT_EQ(g.ColPixelOffset(), 0);
  // Here the thumb position 60 is used as a pixel offset as it stands, not scaled from 0..127.
  g.ApplyScrollCode(0, 4, 60);
  EXPECT_EQ(g.ColPixelOffset(), 60);
}

// ---------------------------------------------------------------------------
// Mouse

TEST(CustomGrid, SizingAColumnByDraggingItsBorder) {
  TestGrid g;
  g.SetOptions(g.Options() | goColSizing);
  ShowActive(g);
  QWidget* vp = g.viewport();
  // Only near a column border inside the title row does the cursor change: x 60 is mid-cell, and y
  // 30 is below the title row.
  Hover(vp, {79, 10});
  EXPECT_EQ(vp->cursor().shape(), Qt::SplitHCursor);
  Hover(vp, {60, 10});
  EXPECT_NE(vp->cursor().shape(), Qt::SplitHCursor);
  Hover(vp, {79, 30});  // not in the title row
  EXPECT_NE(vp->cursor().shape(), Qt::SplitHCursor);

  Press(vp, {79, 10});  // two pixels before the border of column 1
  EXPECT_EQ(g.MouseState(), msColSizing);
  // It answers true at (10, 10), far from any border, while the mouse state is sizing.
  EXPECT_TRUE(g.IsOnSizingBorder(10, 10));
  // The press was 2 pixels before the line at 81. Dragging to 99 puts the line at 101, so column
  // 1, which starts at 41, becomes 60 wide.
  Drag(vp, {99, 10});
  Release(vp, {99, 10});
  EXPECT_EQ(g.MouseState(), msNormal);
  EXPECT_EQ(g.GetColWidths(1), 60);

  // This press is on column 1's new border; dragging it back to the column's left edge is refused,
  // and the width stays 60.
  Press(vp, {101, 10});
  Drag(vp, {41, 10});  // width 1: refused
  Release(vp, {41, 10});
  EXPECT_EQ(g.GetColWidths(1), 60);
  EXPECT_EQ(g.MouseState(), msNormal);
}

TEST(CustomGrid, PressingCellsSelects) {
  TestGrid g;
  g.SetColCount(8);
  ShowActive(g);
  QWidget* vp = g.viewport();
  // x 90 lies in column 2 (82..121) and y 30 in row 1 (25..48).
  Press(vp, {90, 30});  // cell (2, 1)
  EXPECT_EQ(g.MouseState(), msSelecting);
  EXPECT_EQ(g.CurCell(), (CellCoord{2, 1}));
  // x 130 is in column 3 and y 60 in row 2, so the block runs from the anchor (2, 1) to (3, 2).
  Drag(vp, {130, 60});
  EXPECT_EQ(g.SelectionBlock(), (CellSpan{2, 1, 3, 2}));
  // Held beyond the last visible column, the selection scrolls one column a tick.
  Drag(vp, {199, 60});
  const int left = g.LeftCol();
  // Scrolling runs on a timer, so the test waits 200 ms to let at least one tick pass.
  QTest::qWait(200);
  EXPECT_GT(g.LeftCol(), left);
  Release(vp, {199, 60});
  EXPECT_EQ(g.MouseState(), msNormal);
}

TEST(CustomGrid, MovingAColumnByItsTitle) {
  struct MoveGrid : TestGrid {
    std::vector<std::pair<int, int>> moved;
    void ColumnMoved(int32_t from, int32_t to) override { moved.push_back({from, to}); }
  } g;
  g.SetOptions(g.Options() | goColMoving);
  // Width 41 marks column 1, so its width shows where the column ended up.
  g.SetColWidths(1, 41);
  ShowActive(g);
  QWidget* vp = g.viewport();
  Press(vp, {60, 10});  // title of column 1
  EXPECT_EQ(g.MouseState(), msColMoving);
  // x 140 lies in the title of column 3 (123..162).
  Drag(vp, {140, 10});  // over the title of column 3; the drag timer follows
  QTest::qWait(150);
  Release(vp, {140, 10});
  EXPECT_EQ(g.MouseState(), msNormal);
  // ColumnMoved is told once, from 1 to 3. The width of 41 moved with the column, and a default 40
  // shifted into place 1.
  EXPECT_EQ(g.moved, (std::vector<std::pair<int, int>>{{1, 3}}));
  EXPECT_EQ(g.GetColWidths(3), 41);
  EXPECT_EQ(g.GetColWidths(1), 40);
}

TEST(CustomGrid, RowSelectOptions) {
  TestGrid g;
  g.SetOptions(g.Options() | goRowSelect | goAlwaysShowEditor | goEditing);
  // SetOptions drops goAlwaysShowEditor when goRowSelect is set with it.
  EXPECT_FALSE(g.Options() & goAlwaysShowEditor);
  // Row select puts the anchor in the last column, 4, so the selection covers the whole row.
  EXPECT_EQ(g.AnchorCell(), (CellCoord{4, 1}));
  g.MoveCurCell(3, 2, true, false);
  // In row select the current column is reset to 1, whatever column was asked for.
  EXPECT_EQ(g.CurCell(), (CellCoord{1, 2}));
  EXPECT_EQ(g.SelectionBlock(), (CellSpan{1, 2, 4, 2}));
}

// ---------------------------------------------------------------------------
// Keyboard and the in-place editor

TEST(CustomGrid, TabSteps) {
  TestGrid g;
  g.SetOptions(g.Options() | goTabs);
  ShowActive(g);
  g.setFocus();
  // Tab moves right within a row. From the last column it wraps to the first scrolling column of
  // the next row, and from the last cell to (1, 1). Focus stays in the grid.
  QTest::keyClick(&g, Qt::Key_Tab);
  EXPECT_EQ(g.CurCell(), (CellCoord{2, 1}));
  g.MoveCurCell(4, 1, true, true);
  QTest::keyClick(&g, Qt::Key_Tab);
  EXPECT_EQ(g.CurCell(), (CellCoord{1, 2}));
  QTest::keyClick(&g, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(g.CurCell(), (CellCoord{4, 1}));
  EXPECT_EQ(g.AnchorCell(), (CellCoord{4, 1}));  // Shift+Tab does not extend the selection
  g.MoveCurCell(4, 4, true, true);
  QTest::keyClick(&g, Qt::Key_Tab);
  EXPECT_EQ(g.CurCell(), (CellCoord{1, 1}));
  EXPECT_TRUE(g.hasFocus());
}

TEST(CustomGrid, EditorOpensOnATypedCharacter) {
  TestGrid g;
  g.texts[{1, 1}] = "old";
  g.SetOptions(g.Options() | goEditing);
  ShowActive(g);
  g.setFocus();
  QTest::keyClick(&g, Qt::Key_A, Qt::NoModifier);
  QApplication::processEvents();
  ASSERT_NE(g.InplaceEditor(), nullptr);
  EXPECT_TRUE(g.EditorActive());
  EXPECT_TRUE(g.InplaceEditor()->isVisible());
  EXPECT_EQ(g.InplaceEditor()->geometry(), g.CellScreenRect(1, 1));
  EXPECT_EQ(g.InplaceEditor()->text(), "a");  // replaces the loaded text
  EXPECT_EQ((g.texts[{1, 1}]), "a");            // every change goes back at once
  EXPECT_TRUE(g.InplaceEditor()->hasFocus());

  // A Chinese character composed by an input method passes the same filters.
  QInputMethodEvent ime(QString(), {});
  // The input method commits text without any key press. The character is stored as GB2312 bytes
  // after the earlier "a".
  ime.setCommitString(QString::fromUtf8("大"));
  QApplication::sendEvent(g.InplaceEditor(), &ime);
  EXPECT_EQ((g.texts[{1, 1}]), "a\xb4\xf3");
  // One GB2312 cannot hold is refused, and the operator told.
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  QInputMethodEvent bad(QString(), {});
  // The euro sign has no GB2312 code, so it is dropped and the cell text stays. The seam records
  // one beep and the message shown.
  bad.setCommitString(QString::fromUtf8("€"));
  QApplication::sendEvent(g.InplaceEditor(), &bad);
  EXPECT_EQ((g.texts[{1, 1}]), "a\xb4\xf3");
  EXPECT_EQ(seam.beeps, 1);
  EXPECT_EQ(seam.lastText(), QString::fromUtf8("字符“€”不是GB2312字符, 不能输入!"));
}

TEST(CustomGrid, TypedCharacterVetoedByCanShowEditor) {
  TestGrid g;
  // With CanShowEditor false, a typed character opens nothing, and no editor widget is even
  // created.
  g.showEditor = false;
  g.SetOptions(g.Options() | goEditing);
  ShowActive(g);
  g.setFocus();
  QTest::keyClick(&g, Qt::Key_A, Qt::NoModifier);
  QApplication::processEvents();
  EXPECT_FALSE(g.EditorActive());
  EXPECT_EQ(g.InplaceEditor(), nullptr);
}

TEST(CustomGrid, EnterTogglesTheEditor) {
  TestGrid g;
  g.texts[{1, 1}] = "12";
  g.SetOptions(g.Options() | goEditing);
  ShowActive(g);
  g.setFocus();
  QTest::keyClick(&g, Qt::Key_Return);
  ASSERT_TRUE(g.EditorActive());
  TInplaceEdit* ed = g.InplaceEditor();
  ASSERT_TRUE(ed->isVisible());
  // Return opens the editor with its whole text selected, so End is needed before the 3 is
  // appended.
  EXPECT_EQ(ed->selectedText(), "12");
  QTest::keyClick(ed, Qt::Key_End);
  QTest::keyClick(ed, Qt::Key_3);
  QTest::keyClick(ed, Qt::Key_Return);  // closes: text written back, focus to the grid
  EXPECT_FALSE(g.EditorActive());
  EXPECT_FALSE(ed->isVisible());
  EXPECT_EQ((g.texts[{1, 1}]), "123");
  EXPECT_TRUE(g.hasFocus());
  // EditorCell goes back to (-1, -1) once the editor closes.
  EXPECT_EQ(g.EditorCell(), (CellCoord{-1, -1}));
}

TEST(CustomGrid, EnterInsideAnAlwaysShownEditorTogglesTheSelection) {
  TestGrid g;
  g.texts[{1, 1}] = "abc";
  g.SetOptions(g.Options() | goEditing | goAlwaysShowEditor);
  ShowActive(g);
  g.setFocus();
  TInplaceEdit* ed = g.InplaceEditor();
  ASSERT_NE(ed, nullptr);
  ASSERT_TRUE(ed->isVisible());
  EXPECT_EQ(ed->selectedText(), "abc");
  // With goAlwaysShowEditor, Return does not close the editor. It clears the selection and leaves
  // the caret at the end, 3; a second Return selects all again.
  QTest::keyClick(ed, Qt::Key_Return);
  EXPECT_FALSE(ed->hasSelectedText());
  EXPECT_EQ(ed->cursorPosition(), 3);
  QTest::keyClick(ed, Qt::Key_Return);
  EXPECT_EQ(ed->selectedText(), "abc");
  EXPECT_TRUE(g.EditorActive());
  QTest::keyClick(&g, Qt::Key_Return);  // on the grid itself: nothing
  EXPECT_TRUE(g.EditorActive());
}

TEST(CustomGrid, EditorKeysReachingTheGrid) {
  struct KeyGrid : TestGrid {
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
    // Each key is logged before the base handles it, so keys holds every key the editor passes on
    // to the grid.
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override {
      keys.push_back({key, shift});
      TestGrid::KeyDown(key, shift);
    }
  } g;
  g.texts[{1, 1}] = "abc";
  g.SetOptions(g.Options() | goEditing | goAlwaysShowEditor | goTabs);
  ShowActive(g);
  g.setFocus();
  TInplaceEdit* ed = g.InplaceEditor();
  ASSERT_TRUE(ed && ed->isVisible());
  ed->setFocus();
  QTest::keyClick(ed, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(ed, Qt::Key_F2);
  QTest::keyClick(ed, Qt::Key_F4);
  ed->setCursorPosition(2);
  QTest::keyClick(ed, Qt::Key_Left, Qt::ControlModifier);  // stays in the editor
  EXPECT_EQ(ed->cursorPosition(), 0);
  // Only Ctrl+C, F2 and F4 reach the grid. Ctrl+Left at position 2 is kept by the editor, which
  // moves its caret to 0.
  ASSERT_EQ(g.keys.size(), 3u);
  EXPECT_EQ(g.keys[0].first, Qt::Key_C);
  EXPECT_EQ(g.keys[1].first, Qt::Key_F2);
  EXPECT_EQ(g.keys[2].first, Qt::Key_F4);
  // At the start of the text Left leaves the cell; Tab moves on.
  QTest::keyClick(ed, Qt::Key_Tab);
  EXPECT_EQ(g.CurCell(), (CellCoord{2, 1}));
  EXPECT_EQ(g.InplaceEditor()->geometry(), g.CellScreenRect(2, 1));
}

TEST(CustomGrid, EditorMovingToAnotherCellKeepsBothTexts) {
  TestGrid g;
  g.texts[{1, 1}] = "abc";
  g.texts[{1, 2}] = "xyz";
  g.SetOptions(g.Options() | goEditing | goAlwaysShowEditor);
  ShowActive(g);
  g.setFocus();
  TInplaceEdit* ed = g.InplaceEditor();
  ASSERT_TRUE(ed && ed->isVisible());
  // Q replaces the selected "abc". Down writes "q" back to (1, 1) before the editor loads "xyz"
  // from (1, 2).
  QTest::keyClick(ed, Qt::Key_Q);
  QTest::keyClick(ed, Qt::Key_Down);
  EXPECT_EQ(g.CurCell(), (CellCoord{1, 2}));
  EXPECT_EQ((g.texts[{1, 1}]), "q");
  EXPECT_EQ((g.texts[{1, 2}]), "xyz");
  EXPECT_EQ(ed->text(), "xyz");
  EXPECT_EQ(ed->geometry(), g.CellScreenRect(1, 2));
}

TEST(CustomGrid, FocusLeavingTheGridClosesTheEditor) {
  QWidget form;
  auto* g = new TestGrid;
  g->setParent(&form);
  auto* other = new QLineEdit(&form);
  // The line edit sits below the grid's 120 pixels so the two do not overlap.
  other->move(0, 130);
  g->texts[{1, 1}] = "abc";
  g->SetOptions(g->Options() | goEditing);
  ShowActive(form);
  g->setFocus();
  QTest::keyClick(g, Qt::Key_Return);
  TInplaceEdit* ed = g->InplaceEditor();
  ASSERT_TRUE(ed && ed->hasFocus());
  QTest::keyClick(ed, Qt::Key_End);
  QTest::keyClick(ed, Qt::Key_D);
  // When focus moves to a widget outside the grid, the editor closes and the text typed so far is
  // written back.
  other->setFocus();
  EXPECT_TRUE(other->hasFocus());
  EXPECT_FALSE(g->EditorActive());
  EXPECT_FALSE(ed->isVisible());
  EXPECT_EQ((g->texts[{1, 1}]), "abcd");
}

TEST(CustomGrid, ReadOnlyEditorDropsChanges) {
  struct ReadOnly : TestGrid {
    // Returning -1 leaves EditModifiable false, and Backspace, typing and Delete then change
    // nothing.
    int32_t CellEditLimit() override { return -1; }
    bool accept = true;
    // With accept false only "x" is refused; that key beeps once, while "y" still types.
    bool CanEditAcceptKey(unsigned char k) override { return accept || k != 'x'; }
  } g;
  g.texts[{1, 1}] = "abc";
  g.SetOptions(g.Options() | goEditing | goAlwaysShowEditor);
  ShowActive(g);
  g.setFocus();
  TInplaceEdit* ed = g.InplaceEditor();
  ASSERT_TRUE(ed);
  EXPECT_FALSE(g.EditModifiable);
  ed->setCursorPosition(3);
  QTest::keyClick(ed, Qt::Key_Backspace);
  QTest::keyClick(ed, Qt::Key_Z);
  QTest::keyClick(ed, Qt::Key_Delete);
  EXPECT_EQ(ed->text(), "abc");
  g.EditModifiable = true;
  g.accept = false;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  QTest::keyClick(ed, Qt::Key_X);
  EXPECT_EQ(ed->text(), "abc");
  EXPECT_EQ(seam.beeps, 1);
  QTest::keyClick(ed, Qt::Key_Y);
  EXPECT_EQ(ed->text(), "abcy");
}

TEST(CustomGrid, EditorTextPlacement) {
  // The caret top must equal (height - 16) / 2, which puts the text in the middle of the row: 4
  // for 24, 10 for 36, and 0 for 17 by integer division.
  for (int height : {24, 36, 17}) {
    TestGrid g;
    g.SetDefRowHeight(height);
    g.resize(200, 200);
    g.texts[{1, 1}] = "x";
    g.SetOptions(g.Options() | goEditing | goAlwaysShowEditor);
    ShowActive(g);
    g.setFocus();
    TInplaceEdit* ed = g.InplaceEditor();
    ASSERT_TRUE(ed);
    ed->setCursorPosition(0);
    // grab paints the editor once before the caret rectangle is queried.
    ed->grab();
    const QRect caret = ed->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The caret rectangle the line edit reports reaches 5 pixels left of
    // the position it stands for.
    EXPECT_EQ(caret.left() + 5, 2) << "height " << height;
    EXPECT_EQ(caret.top(), (height - 16) / 2) << "height " << height;
  }
}

TEST(CustomGrid, ExceptionsStayInsideTheGrid) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  struct Throwing : TestGrid {
    // Throwing from GridAcceptsKey checks that the key handler catches the exception and beeps
    // through the seam instead of letting it leave the handler.
    bool GridAcceptsKey(int, Qt::KeyboardModifiers) override {
      throw EInvalidGridOperation(SGridIndexOutOfRange);
    }
  } g;
  ShowActive(g);
  g.setFocus();
  QTest::keyClick(&g, Qt::Key_Down);
  EXPECT_EQ(seam.beeps, 1);
  g.throwInDraw = true;
  // With throwInDraw set, every DrawCell call throws; the grab must still finish and add at least
  // one more beep.
  g.viewport()->grab();
  EXPECT_GE(seam.beeps, 2);
}

// ---------------------------------------------------------------------------
// Painting

// Pixel colours compared as 8-bit RGB.
QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
// Both helpers drop the alpha byte, so colours compare as RGB only.
QRgb Rgb(const QColor& c) { return c.rgb() & 0xFFFFFF; }

TEST(CustomGrid, PaintedLinesAndRaisedTitles) {
  TestGrid g;
  ShowActive(g);
  const QColor silver(0xC0, 0xC0, 0xC0);
  const QPalette pal = g.palette();
  QImage img = g.viewport()->grab().toImage();
  // The pixels are taken on the one-pixel lines: x 40 after title column 0, x 81 after column 1, y
  // 49 after row 1 and y 24 after title row 0.
  EXPECT_EQ(At(img, 40, 30), Rgb(QColor(Qt::black)));  // between title and scrolling columns
  EXPECT_EQ(At(img, 81, 30), Rgb(silver));             // between scrolling columns
  EXPECT_EQ(At(img, 60, 49), Rgb(silver));             // between scrolling rows
  EXPECT_EQ(At(img, 60, 24), Rgb(QColor(Qt::black)));  // under the title row
  EXPECT_EQ(At(img, 60, 30), Rgb(g.Color()));          // cell background
  // Raised title cell (1, 0): light top and left edges, dark right and bottom.
  EXPECT_EQ(At(img, 60, 0), Rgb(pal.color(QPalette::Light)));
  EXPECT_EQ(At(img, 41, 10), Rgb(pal.color(QPalette::Light)));
  EXPECT_EQ(At(img, 80, 10), Rgb(pal.color(QPalette::Dark)));
  EXPECT_EQ(At(img, 60, 23), Rgb(pal.color(QPalette::Dark)));
  EXPECT_EQ(At(img, 60, 10), Rgb(g.FixedCellColor()));

  // Without raised titles, every grid line is black and the title cells' edges take the fixed cell
  // colour.
  g.lsRaised = false;
  img = g.viewport()->grab().toImage();
  EXPECT_EQ(At(img, 81, 30), Rgb(QColor(Qt::black)));
  EXPECT_EQ(At(img, 60, 0), Rgb(g.FixedCellColor()));
  EXPECT_EQ(At(img, 80, 10), Rgb(g.FixedCellColor()));

  g.lsRaised = true;
  // When the cell colour equals the silver line colour, lines between scrolling cells are drawn
  // black instead.
  g.SetColor(silver);
  img = g.viewport()->grab().toImage();
  EXPECT_EQ(At(img, 81, 30), Rgb(QColor(Qt::black)));

  g.SetOptions(g.Options() & ~goVertLine);  // the line's pixels keep the background
  img = g.viewport()->grab().toImage();
  EXPECT_EQ(At(img, 81, 30), Rgb(silver));
  // Horizontal lines keep being drawn, and on the silver background they too are black.
  EXPECT_EQ(At(img, 60, 49), Rgb(QColor(Qt::black)));
}

TEST(CustomGrid, CoveredCellIsNotDrawn) {
  TestGrid g;
  g.SetOptions(g.Options() | goEditing);
  ShowActive(g);
  g.setFocus();
  g.viewport()->grab();
  EXPECT_TRUE(g.Drew({1, 1}));
  for (auto& d : g.drawn) {
    if (d.first == CellCoord{1, 1}) {
      // The current cell is drawn focused and selected; every title cell carries dsFixed.
      EXPECT_EQ(d.second, dsFocused | dsSelected);
    } else if (d.first.X == 0 || d.first.Y == 0) {
      EXPECT_TRUE(d.second & dsFixed);
    }
  }
  // Once the editor covers (1, 1), the grid skips drawing that cell but still draws its
  // neighbours.
  g.OpenEditor();
  g.drawn.clear();
  g.viewport()->grab();
  EXPECT_FALSE(g.Drew({1, 1}));
  EXPECT_TRUE(g.Drew({2, 1}));
}

// The column span of pixels that differ from the background in a band.
std::pair<int, int> InkSpan(const QImage& img, QRect band, QColor bg) {
  // lo and hi stay -1 when no pixel in the band differs from the background.
  int lo = -1, hi = -1;
  // Columns are scanned in the outer loop, so lo is the first x with ink and hi the last.
  for (int x = band.left(); x <= band.right(); ++x)
    for (int y = band.top(); y <= band.bottom(); ++y)
      if (img.pixelColor(x, y) != bg) {
        if (lo < 0) lo = x;
        hi = x;
      }
  return {lo, hi};
}

TEST(CustomGrid, RightAlignedCellText) {
  TestGrid g;
  g.SetColWidths(2, 80);
  g.texts[{2, 2}] = "88";
  g.texts[{3, 2}] = "88";
  g.rightAligned = 2;
  ShowActive(g);
  const QImage img = g.viewport()->grab().toImage();
  const QRect right = g.CellScreenRect(2, 2);
  const QRect left = g.CellScreenRect(3, 2);
  // w is the width GbTextWidth measures for "88" in the grid's font; it bounds where the ink may
  // start and end.
  const int w = GbTextWidth(QFontMetrics(g.font()), "88");
  auto [rlo, rhi] = InkSpan(img, right, g.Color());
  ASSERT_GE(rlo, 0) << "no text drawn";
  const int rightEdge = right.left() + right.width();
  EXPECT_LE(rhi, rightEdge - 4);  // ends 3 pixels before the right edge
  EXPECT_GE(rlo, rightEdge - 3 - w);
  // The ink starts past the middle of the 80-pixel cell, so the text really is right-aligned.
  EXPECT_GT(rlo, right.left() + right.width() / 2);
  auto [llo, lhi] = InkSpan(img, left, g.Color());
  ASSERT_GE(llo, 0);
  // The left-aligned text's ink starts at least 2 pixels in, the margin passed to DrawCellText.
  EXPECT_GE(llo, left.left() + 2);
  EXPECT_LT(lhi, left.left() + 2 + w + 1);
}

// A cell text written on a GBK code page (喆 86 B4 starts below 160, 镕
// E9 46 ends in the letter "F") is drawn as the characters it holds and
// measured as them: right-aligned, it starts where a GB2312 text of the same
// shape starts.
TEST(DrawCellText, GbkTextsAreDrawnAndMeasuredAsTheirCharacters) {
  const QFont font("DejaVu Sans", 20);
  const QFontMetrics fm(font);
  const std::string gbk = "\x86\xB4\xE9\x46" "ab";
  const std::string gb2312 = "\xB4\xF3\xB4\xF3" "ab";  // 大大ab
  // The widths match because each two-byte GBK character is measured as one character, the same as
  // a GB2312 one.
  EXPECT_EQ(GbTextWidth(fm, gbk), GbTextWidth(fm, gb2312));
  auto drawn = [&font](const std::string& text) {
    // Each text is drawn onto its own recorder, so the two drawings can be compared by their
    // joined text and their first x position.
    auto device = std::make_unique<testsupport::TextRecorder>(200, 40);
    QPainter p(device.get());
    p.setFont(font);
    p.setBrush(Qt::white);
    DrawCellText(p, QRect(0, 0, 150, 30), 2, 2, text, ctaRight);
    return device;
  };
  const auto a = drawn(gbk), b = drawn(gb2312);
  EXPECT_EQ(a->joined(), QString::fromUtf8("喆镕ab"));
  EXPECT_EQ(b->joined(), QString::fromUtf8("大大ab"));
  ASSERT_FALSE(a->xs().empty());
  ASSERT_FALSE(b->xs().empty());
  // Equal first x positions mean both right-aligned texts start at the same place in the 150-pixel
  // rectangle.
  EXPECT_EQ(a->xs().front(), b->xs().front());
}

TEST(DrawCellText, PatternedBrushGoesThroughTheBitmap) {
  QImage img(60, 30, QImage::Format_ARGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    // A Dense4Pattern brush paints only part of the rectangle, so the blue count must fall between
    // 100 and the 800 pixels of the 40 x 20 area.
    p.setBrush(QBrush(Qt::blue, Qt::Dense4Pattern));
    p.setPen(Qt::black);
    DrawCellText(p, QRect(10, 5, 40, 20), 2, 2, "", ctaLeft);
  }
  // The pattern fills the rectangle and nothing outside it.
  int blue = 0;
  for (int x = 10; x < 50; ++x)
    for (int y = 5; y < 25; ++y) blue += img.pixelColor(x, y) == QColor(Qt::blue);
  EXPECT_GT(blue, 100);
  EXPECT_LT(blue, 800);
  // x 9 and x 50 lie just outside the rectangle's columns 10..49 and must stay white.
  EXPECT_EQ(img.pixelColor(9, 10), QColor(Qt::white));
  EXPECT_EQ(img.pixelColor(50, 10), QColor(Qt::white));
}

}  // namespace
