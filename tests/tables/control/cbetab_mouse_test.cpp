// The layout control's mouse: hit tests and cursor zones as tables of
// points, each editor action as a sequence of simulated mouse events with
// the model after it, block selection with auto-scrolling, and the item-box
// click of data entry.
#include "tables/control/cbetab.h"
#include "tables/control/layout_hit_test.h"

#include "../layout/layout_edit_fixture.h"
#include "tables/control/qz_edit.h"
#include "platform/ui/stretch_handle.h"
#include "support/pointer.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>

using namespace layoutedit;
using namespace layoutmouse;

namespace {

// A 3 x 3 grid of 80 x 40 cells at (56, 120): columns at 56 136 216 296,
// rows at 120 160 200 240; slots 0 1 2 / 3 4 5 / 6 7 8.
void nine(TCBETABModel& m) { grid(m, 3, 3, 80, 40); }

// The slot's rectangle as the model's pool holds it now.
LayoutRect rectOf(const TCBETABModel& m, std::int32_t slot) { return m.pool().at(slot)->rect(); }

std::vector<std::int32_t> selected(const TCBETABModel& m) { return selectedCells(m); }

// The mouse goes to whatever lies under the pointer: the control, or the
// editor over the open cell, as the current layout's.
class LayoutMouse : public ::testing::Test {
 protected:
  // init runs before the grid is built. CurCBETAB is set after show, so mouse handling finds this
  // control as the current layout.
  void SetUp() override {
    w.resize(500, 400);
    w.init();
    nine(w);
    w.show();
    CurCBETAB = &w;
  }
  void TearDown() override { CurCBETAB = nullptr; }
  // press and release each send one button event through the Pointer at the given point.
  void press(int x, int y) { mouse.press({x, y}); }
  void release(int x, int y) { mouse.release({x, y}); }
  // dragTo and hover send the same move event; which one a test uses only says whether a button is
  // held at that moment.
  void dragTo(int x, int y) { mouse.move({x, y}); }
  void hover(int x, int y) { mouse.move({x, y}); }
  void open(std::int32_t slot) {
    w.activeCell = slot;
    w.ActiveCell(slot);
  }
  // renderTo paints the client area into an RGB32 image, so pixel checks see the control's own
  // painting. The painter is ended before the image is returned. When ZEMB_LAYOUT_PICTURES names a
  // directory, a grab is also saved there under name.
  QImage shot(const char* name) {
    QImage image(w.clientArea().size(), QImage::Format_RGB32);
    QPainter p(&image);
    w.renderTo(p, QRect(QPoint(0, 0), image.size()));
    p.end();
    // The window as it shows, the editor over the open cell included.
    const QString dir = qEnvironmentVariable("ZEMB_LAYOUT_PICTURES");
    if (!dir.isEmpty()) w.grab().save(QDir(dir).filePath(QString::fromLatin1(name)));
    return image;
  }

  // Declaration order makes the seam live across the control's whole life, and builds mouse after
  // the control it is bound to.
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  TCBETAB w{nullptr, false};
  testsupport::Pointer mouse{w};
};

}  // namespace

TEST(LayoutHitTest, CellsUnderPoints) {
  TCBETABModel m;
  nine(m);
  struct Case {
    const char* name;
    int x, y;
    std::int32_t origin[2];
    double zoom;
    std::int32_t expected;
  } cases[] = {
      {"inside the first cell", 60, 125, {0, 0}, 100, 0},
      {"on a vertical border line", 136, 140, {0, 0}, 100, -1},
      {"on a horizontal border line", 100, 160, {0, 0}, 100, -1},
      {"just left of a border", 135, 140, {0, 0}, 100, 0},
      {"just right of it", 137, 140, {0, 0}, 100, 1},
      {"left of the table", 55, 130, {0, 0}, 100, -1},
      {"below the table", 100, 241, {0, 0}, 100, -1},
      {"scrolled: table (136,120) is on a border", 116, 110, {-20, -10}, 100, -1},
      {"scrolled: just inside cell 1", 117, 111, {-20, -10}, 100, 1},
      {"zoom 200 about the table's corner: cell 0 doubles", 200, 190, {0, 0}, 200, 0},
      {"zoom 200: the second column starts at the doubled width", 217, 190, {0, 0}, 200, 1},
      {"zoom 0 counts as 100 %", 137, 140, {0, 0}, 0, 1},
      {"a negative zoom counts as 100 %", 60, 125, {0, 0}, -50, 0},
  };
  // Zoom scales about the table's top-left corner. At 200, screen x 200 is table x 56 + 144 / 2 =
  // 128, in cell 0. Screen x 217 is 56 + 80.5 = 136.5, just past the border, in cell 1.
  m.zoomOriginX = 56;
  m.zoomOriginY = 120;
  for (const Case& c : cases) {
    m.originX = c.origin[0];
    m.originY = c.origin[1];
    m.zoom = c.zoom;
    EXPECT_EQ(cellAt(m, c.x, c.y, true), c.expected) << c.name;
  }
  // The block-selection hit test ignores the zoom.
  m.originX = m.originY = 0;
  m.zoom = 200;
  EXPECT_EQ(cellAt(m, 200, 190, false), 4);
  // The line list is put back after the check, so the model is whole again.
  hx* lines = m.firstLine;
  m.firstLine = nullptr;
  EXPECT_EQ(cellAt(m, 60, 125, true), -1) << "no layout";
  m.firstLine = lines;
}

TEST(LayoutHitTest, CursorZones) {
  TCBETABModel m;
  nine(m);
  m.activeCell = 4;  // [136,160,216,200]
  struct Case {
    const char* name;
    int editMode, x, y;
    CursorZone zone;
    int hitState, snapX, snapY;
  } cases[] = {
      {"a pixel inside the right edge", 0, 215, 180, CursorZone::RightEdge, 2, 216, 180},
      {"on the right edge", 0, 216, 180, CursorZone::RightEdge, 2, 216, 180},
      {"a pixel beyond it", 0, 217, 180, CursorZone::RightEdge, 2, 216, 180},
      {"two pixels beyond it", 0, 218, 180, CursorZone::Default, 0, 218, 180},
      {"two pixels inside it", 0, 214, 180, CursorZone::Default, 0, 214, 180},
      {"right edge at the cell's top: excluded", 0, 216, 160, CursorZone::Default, 0, 216, 160},
      {"right edge at the cell's bottom: included", 0, 216, 200, CursorZone::RightEdge, 2, 216, 200},
      {"a pixel above the bottom edge", 0, 180, 199, CursorZone::BottomEdge, 3, 180, 200},
      {"a pixel below it", 0, 180, 201, CursorZone::BottomEdge, 3, 180, 200},
      {"bottom edge at the cell's left: excluded", 0, 136, 200, CursorZone::Default, 0, 136, 200},
      {"inside the cell", 0, 180, 180, CursorZone::Default, 0, 180, 180},
      {"move tool over the table", 7, 100, 130, CursorZone::Hand, 0, 100, 130},
      {"move tool on the table's left and bottom", 7, 56, 240, CursorZone::Hand, 0, 56, 240},
      {"move tool on the table's top: outside", 7, 100, 120, CursorZone::Default, 0, 100, 120},
      {"move tool beside the table: the edges still count", 7, 217, 250, CursorZone::Default, 0, 217, 250},
      {"line tool: edges count", 5, 217, 180, CursorZone::RightEdge, 2, 216, 180},
  };
  for (const Case& c : cases) {
    m.editMode = c.editMode;
    const Hover h = hoverAt(m, c.x, c.y);
    EXPECT_EQ(h.zone, c.zone) << c.name;
    EXPECT_EQ(h.hitState, c.hitState) << c.name;
    EXPECT_EQ(h.snapX, c.snapX) << c.name;
    EXPECT_EQ(h.snapY, c.snapY) << c.name;
  }
  // Without an open cell, or in display mode, even a point on the edge is Default.
  m.editMode = 0;
  m.activeCell = -1;
  EXPECT_EQ(hoverAt(m, 216, 180).zone, CursorZone::Default) << "no open cell";
  m.activeCell = 4;
  m.displayMode = true;
  EXPECT_EQ(hoverAt(m, 216, 180).zone, CursorZone::Default) << "display mode";
}

TEST(LayoutHitTest, WhatAPressStarts) {
  TCBETABModel m;
  nine(m);
  // Only the rectangle is set; pressAt looks at nothing else in these boxes.
  auto box = [](LayoutRect r) {
    auto b = std::make_unique<bx>();
    b->left = r.left, b->top = r.top, b->right = r.right, b->bottom = r.bottom;
    return b;
  };
  m.textBoxes.push_back(box({60, 20, 160, 50}));
  m.itemBoxes.push_back(box({60, 60, 160, 90}));
  m.itemBoxes.push_back(box({60, 250, 160, 280}));
  struct Case {
    const char* name;
    bool display;
    int editMode, hitState, x, y;
    PressAction action;
    int box;
    std::int32_t cell;
  } cases[] = {
      {"display: second item box", true, 0, 0, 100, 260, PressAction::ItemClick, 1, -1},
      {"display: item box's top-left corner counts", true, 0, 0, 60, 60, PressAction::ItemClick, 0, -1},
      {"display: its right edge does not", true, 0, 0, 160, 70, PressAction::None, -1, -1},
      {"display: a text box is nothing", true, 0, 0, 100, 30, PressAction::None, -1, -1},
      {"display: a cell is nothing", true, 0, 0, 100, 140, PressAction::None, -1, -1},
      {"move tool anywhere", false, 7, 0, 5, 5, PressAction::MoveTable, -1, -1},
      {"vertical line tool in cell 4", false, 5, 0, 180, 180, PressAction::InsertVerticalLine, -1, 4},
      {"horizontal line tool on a border", false, 6, 0, 136, 180, PressAction::InsertHorizontalLine, -1, -1},
      {"text box", false, 0, 0, 100, 30, PressAction::EditTextBox, 0, -1},
      {"item box", false, 0, 0, 100, 70, PressAction::EditItemBox, 0, -1},
      {"a cell", false, 0, 0, 180, 180, PressAction::SelectBlock, -1, 4},
      {"outside every cell", false, 0, 0, 10, 300, PressAction::SelectBlock, -1, -1},
      {"on the open cell's right edge", false, 0, 2, 216, 180, PressAction::DragRightEdge, -1, -1},
      {"on its bottom edge", false, 0, 3, 180, 200, PressAction::DragBottomEdge, -1, -1},
  };
  for (const Case& c : cases) {
    m.displayMode = c.display;
    m.editMode = c.editMode;
    m.hitState = c.hitState;
    const Press p = pressAt(m, c.x, c.y);
    EXPECT_EQ(p.action, c.action) << c.name;
    EXPECT_EQ(p.box, c.box) << c.name;
    EXPECT_EQ(p.cell, c.cell) << c.name;
  }
}

TEST(LayoutHitTest, BlockCornersAndScrollDirections) {
  // The anchor is cell 4. Below it the block starts one pixel inside the anchor's top-left corner,
  // (137, 161). Above and to the right it starts inside the bottom-left corner. Above and to the
  // left it runs from the pointer to (215, 199), just inside the far corner. A pointer straight
  // above the left edge counts as the first case.
  const LayoutRect a{136, 160, 216, 200};
  struct BlockCase {
    const char* name;
    LayoutPoint to, from, expectedTo;
  } blocks[] = {
      {"below right", {250, 220}, {137, 161}, {250, 220}},
      {"below left", {100, 220}, {137, 161}, {100, 220}},
      {"above right: the anchor's height kept", {250, 130}, {137, 199}, {250, 130}},
      {"above left: from the pointer to inside the anchor's far corner", {100, 130}, {100, 130}, {215, 199}},
      {"above, straight over the anchor's left edge", {136, 130}, {137, 161}, {136, 130}},
  };
  for (const auto& c : blocks) {
    const Block b = blockFor(a, c.to);
    EXPECT_EQ(b.from, c.from) << c.name;
    EXPECT_EQ(b.to, c.expectedTo) << c.name;
  }
  struct ScrollCase {
    int x, y, bits;
  } scrolls[] = {{50, 50, 0}, {200, 50, 1}, {250, 50, 1}, {0, 50, 4}, {-5, 50, 4},  {50, 100, 2},
                 {50, 0, 8},  {200, 100, 3}, {0, 0, 12}, {300, -1, 9}, {-1, 300, 6}};
  for (const auto& c : scrolls) EXPECT_EQ(autoScrollBits(c.x, c.y, 200, 100), c.bits) << c.x << "," << c.y;
}

TEST_F(LayoutMouse, AClickOpensACellAndSelectsNothing) {
  // The press opens the cell at once and starts a block selection with a 50 ms timer. A release
  // over the same cell ends it and leaves no block.
  press(180, 180);
  EXPECT_EQ(w.activeCell, 4);
  EXPECT_EQ(w.hitState, 4) << "a block selection is under way until the release";
  ASSERT_TRUE(w.timer);
  EXPECT_TRUE(w.timer->isActive());
  EXPECT_EQ(w.timer->interval(), 50);
  release(180, 180);
  EXPECT_EQ(w.activeCell, 4);
  EXPECT_TRUE(w.editor->isVisible());
  EXPECT_EQ(w.hitState, 0);
  EXPECT_EQ(w.blockSelected, 0);
  EXPECT_TRUE(selected(w).empty());
  EXPECT_FALSE(w.timer->isActive());

  // A click on a border line opens nothing and closes the open cell, which
  // keeps what was typed into it.
  bx typed;
  // The open cell's editor holds "typed". Closing the cell by clicking the border writes it into
  // slot 4.
  typed.text = "typed";
  w.editor->SetEditText(typed);
  press(136, 180);
  release(136, 180);
  EXPECT_EQ(w.activeCell, -1);
  EXPECT_TRUE(w.editor->isHidden());
  EXPECT_EQ(w.pool().at(4)->text, "typed");
}

TEST_F(LayoutMouse, BlockSelectionFollowsThePointer) {
  press(180, 180);
  // Dragging into cell 8 selects the rectangle from the open cell, 4 5 7 8. Dragging back inside
  // cell 4 shrinks the block to the open cell alone, which the release then drops.
  dragTo(250, 220);  // into cell 8
  EXPECT_EQ(selected(w), (std::vector<std::int32_t>{4, 5, 7, 8}));
  EXPECT_EQ(w.blockSelected, 1);
  const QImage shown = shot("block.png");
  EXPECT_LT(shown.pixelColor(250, 220).lightness(), 128) << "a selected cell shows inverted";
  EXPECT_GT(shown.pixelColor(100, 140).lightness(), 128) << "an unselected cell stays white";
  dragTo(200, 190);  // back inside the open cell: the others drop out
  EXPECT_EQ(selected(w), (std::vector<std::int32_t>{4}));
  release(200, 190);
  EXPECT_TRUE(selected(w).empty()) << "the open cell alone is no block";
  EXPECT_EQ(w.blockSelected, 0);

  // Up and to the left: the block covers the open cell whole.
  press(180, 180);
  dragTo(100, 130);
  release(100, 130);
  EXPECT_EQ(selected(w), (std::vector<std::int32_t>{0, 1, 3, 4}));
  EXPECT_EQ(w.blockSelected, 1);
  // Up and to the right keeps the open cell's row.
  press(180, 180);
  // The old block is gone as soon as the press comes, before any drag.
  EXPECT_TRUE(selected(w).empty()) << "a new press clears the old block";
  dragTo(250, 130);
  release(250, 130);
  EXPECT_EQ(selected(w), (std::vector<std::int32_t>{1, 2, 4, 5}));
  EXPECT_SOUND(w);
}

// Once a cell is open its editor lies under the pointer: a press there
// places the caret and starts the block selection from the open cell, and
// hovering over it is hovering inside the cell.
TEST_F(LayoutMouse, ThePressInTheOpenCellsEditorSelectsABlock) {
  press(180, 180);
  release(180, 180);
  ASSERT_EQ(w.activeCell, 4);
  // The open cell's editor, not the control, receives events at this point.
  ASSERT_EQ(mouse.under({150, 170}), w.editor);
  bx typed;
  typed.text = "abcdef";
  typed.align = alignLeft | alignVCentre;
  w.editor->SetEditText(typed);

  press(150, 170);
  EXPECT_EQ(w.editor->core.caretPos, 1) << "the caret goes where the editor was pressed";
  EXPECT_EQ(w.hitState, 4);
  ASSERT_TRUE(w.timer);
  EXPECT_TRUE(w.timer->isActive());
  dragTo(250, 220);
  EXPECT_EQ(selected(w), (std::vector<std::int32_t>{4, 5, 7, 8}));
  EXPECT_LT(shot("block_from_editor.png").pixelColor(250, 220).lightness(), 128) << "the block shows";
  release(250, 220);
  EXPECT_EQ(selected(w), (std::vector<std::int32_t>{4, 5, 7, 8}));
  EXPECT_EQ(w.blockSelected, 1);
  EXPECT_EQ(w.activeCell, 4);
  EXPECT_FALSE(w.timer->isActive());
  EXPECT_EQ(w.hitState, 0);

  // From the right edge's hover zone into the editor: the press inside the
  // cell selects, it does not drag the edge.
  hover(216, 180);
  ASSERT_EQ(w.hitState, 2);
  hover(200, 180);
  EXPECT_EQ(w.hitState, 0);
  press(200, 180);
  EXPECT_EQ(w.dragging, 0);
  EXPECT_FALSE(w.dragFeedback());
  dragTo(100, 130);
  release(100, 130);
  EXPECT_EQ(selected(w), (std::vector<std::int32_t>{0, 1, 3, 4}));
  EXPECT_EQ(rectOf(w, 4), (LayoutRect{136, 160, 216, 200}));

  // A click in the editor selects nothing and keeps what was typed.
  QTest::keyClicks(w.editor, "X");
  press(160, 180);
  release(160, 180);
  EXPECT_TRUE(selected(w).empty());
  EXPECT_EQ(w.activeCell, 4);
  EXPECT_TRUE(w.editor->GetText().find('X') != std::string::npos);
  EXPECT_SOUND(w);
}

TEST_F(LayoutMouse, AutoScrollWhileTheBlockIsHeldOutside) {
  // A second control, 260 x 150, with eight rows reaching y 440, is made current in place of w.
  // GetRect runs before it is shown.
  TCBETAB small(nullptr, false);
  small.resize(260, 150);
  small.init();
  grid(small, 8, 3, 80, 40);  // rows 120 .. 440, far below the window
  small.GetRect();
  small.show();
  CurCBETAB = &small;
  testsupport::Pointer pointer(small);
  const QRect c = small.clientArea();
  const QPoint below(100, c.bottom() + 20);
  pointer.press({100, 130});  // cell 0
  ASSERT_EQ(small.activeCell, 0);
  // Moving 20 pixels below the client area sets the down bit, 2. One TimerBorder call scrolls 50,
  // so vPos becomes 50 and originY becomes -50.
  pointer.move(below);
  EXPECT_EQ(small.autoScroll, 2);
  const std::size_t before = selectedCells(small).size();
  small.TimerBorder();
  EXPECT_EQ(small.vPos, 50);
  EXPECT_EQ(small.originY, -50);
  EXPECT_GT(selectedCells(small).size(), before) << "the cells scrolled in join the block";
  // The timer itself keeps scrolling while the button is held.
  QTRY_VERIFY(small.vPos >= 150);
  pointer.release(below);
  EXPECT_FALSE(small.timer->isActive());
  EXPECT_EQ(small.autoScroll, 0);
  const int stopped = small.vPos;
  small.TimerBorder();
  EXPECT_EQ(small.vPos, stopped) << "no scrolling once the selection is over";

  // Closing the window stops the timer in the middle of a selection.
  pointer.press({100, 60});
  ASSERT_EQ(small.hitState, 4);
  pointer.move(below);
  ASSERT_TRUE(small.timer->isActive());
  small.close();
  EXPECT_FALSE(small.timer->isActive());
  EXPECT_EQ(small.autoScroll, 0);
  EXPECT_EQ(small.hitState, 0) << "the selection ends with the window";
  EXPECT_SOUND(small);
}

TEST_F(LayoutMouse, VerticalLineTool) {
  open(0);
  bx typed;
  typed.text = "kept";
  w.editor->SetEditText(typed);
  // Choosing the vertical line tool closes the open cell, which keeps its typed text and hides the
  // editor.
  w.SetMsg(5);
  EXPECT_EQ(w.editMode, 5);
  EXPECT_EQ(w.activeCell, -1);
  EXPECT_TRUE(w.editor->isHidden());
  EXPECT_EQ(w.pool().at(0)->text, "kept");

  // The feedback is a vertical line at the pointer's x spanning the height of the cell under it:
  // cell 0 spans 120..160 and cell 4 spans 160..200. Over a border the last line stays.
  press(100, 140);
  EXPECT_EQ(w.dragging, 1);
  EXPECT_EQ(w.dragFeedback(), QLine(100, 120, 100, 160));
  dragTo(180, 180);
  EXPECT_EQ(w.dragFeedback(), QLine(180, 160, 180, 200));
  const QImage shown = shot("line_drag.png");
  EXPECT_EQ(shown.pixelColor(180, 180), QColor(255, 0, 0)) << "cyan in exclusive-or shows red over white";
  dragTo(136, 180);  // on a border: the feedback stays where it was
  EXPECT_EQ(w.dragFeedback(), QLine(180, 160, 180, 200));
  // The release splits cell 4 at x 180: slot 4 keeps 136..180, the new part is slot 9 at 180..216,
  // and the tool is put down.
  release(180, 185);
  EXPECT_FALSE(w.dragFeedback());
  EXPECT_EQ(w.editMode, 0);
  EXPECT_EQ(w.dragging, 0);
  EXPECT_EQ(rectOf(w, 4), (LayoutRect{136, 160, 180, 200}));
  EXPECT_EQ(rectOf(w, 9), (LayoutRect{180, 160, 216, 200}));
  EXPECT_SOUND(w);

  // A drag that starts and ends on border lines shows nothing and changes
  // nothing, and the tool is put down.
  const std::string before = layoutedit::picture(w);
  w.SetMsg(5);
  press(136, 180);
  EXPECT_FALSE(w.dragFeedback());
  release(136, 180);
  EXPECT_FALSE(w.dragFeedback());
  EXPECT_EQ(w.editMode, 0);
  EXPECT_EQ(layoutedit::picture(w), before);
}

TEST_F(LayoutMouse, HorizontalLineTool) {
  // The horizontal feedback spans the width of the cell under the pointer at the pointer's y.
  // Releasing at y 215 in cell 8 leaves it 200..215, with new slot 9 at 215..240.
  w.SetMsg(6);
  press(100, 140);
  EXPECT_EQ(w.dragFeedback(), QLine(56, 140, 136, 140));
  dragTo(250, 215);
  EXPECT_EQ(w.dragFeedback(), QLine(216, 215, 296, 215));
  release(250, 215);
  EXPECT_EQ(w.editMode, 0);
  EXPECT_FALSE(w.dragFeedback());
  EXPECT_EQ(rectOf(w, 8), (LayoutRect{216, 200, 296, 215}));
  EXPECT_EQ(rectOf(w, 9), (LayoutRect{216, 215, 296, 240}));
  EXPECT_SOUND(w);
}

TEST_F(LayoutMouse, MovingTheTable) {
  w.SetMsg(7);
  // The grab offset from the table's corner is kept: at pointer (80, 110) the outline starts at 80
  // - 44 = 36 and 110 - 20 = 90. At x 30 it would start at 30 - 44 = -14, so the move is refused
  // and the release applies the last outline.
  press(100, 140);
  EXPECT_EQ(w.dragging, 1);
  EXPECT_EQ(w.xorOutlines(), (std::vector<QRect>{QRect(QPoint(56, 120), QPoint(296, 240))}));
  dragTo(80, 110);  // grabbed 44 right of and 20 below the corner
  EXPECT_EQ(w.moveRect, (LayoutRect{36, 90, 276, 210}));
  EXPECT_EQ(w.xorOutlines(), (std::vector<QRect>{QRect(QPoint(36, 90), QPoint(276, 210))}));
  dragTo(30, 140);  // would put the table left of 0: the outline stays
  EXPECT_EQ(w.moveRect, (LayoutRect{36, 90, 276, 210}));
  EXPECT_EQ(w.xorOutlines().size(), 1u);
  release(30, 140);
  EXPECT_TRUE(w.xorOutlines().empty());
  EXPECT_EQ(lines(w), gridLines({36, 116, 196, 276}, {90, 130, 170, 210}));
  EXPECT_EQ(w.tableRect, (LayoutRect{36, 90, 276, 210}));
  EXPECT_EQ(w.editMode, 0);
  EXPECT_EQ(w.dragging, 0);
  EXPECT_SOUND(w);
}

TEST_F(LayoutMouse, DraggingTheOpenCellsEdges) {
  open(4);
  // Hovering one pixel outside the edge sets hitState 2, shows the horizontal split cursor and
  // snaps mousePos onto 216.
  hover(217, 180);
  EXPECT_EQ(w.hitState, 2);
  EXPECT_EQ(w.cursor().shape(), Qt::SplitHCursor);
  EXPECT_EQ(w.mousePos, (LayoutPoint{216, 180})) << "the pointer is put onto the edge";
  press(216, 180);
  EXPECT_EQ(w.dragging, 1);
  EXPECT_EQ(w.dragFeedback(), QLine(216, 160, 216, 200));
  dragTo(240, 185);
  EXPECT_EQ(w.dragFeedback(), QLine(240, 160, 240, 200));
  // The release moves the whole border line from 216 to 240, and the column beyond shifts with it,
  // from 296 to 320.
  release(240, 185);
  EXPECT_FALSE(w.dragFeedback());
  EXPECT_EQ(w.hitState, 0);
  EXPECT_EQ(w.dragging, 0);
  EXPECT_EQ(lines(w), gridLines({56, 136, 240, 320}, {120, 160, 200, 240}));
  EXPECT_EQ(rectOf(w, 4), (LayoutRect{136, 160, 240, 200}));
  EXPECT_SOUND(w);

  // The bottom edge drag works the same way. Cell 4 grows to 225 and cell 7 below keeps its
  // 40-pixel height, moving to 225..265.
  hover(180, 201);
  EXPECT_EQ(w.hitState, 3);
  EXPECT_EQ(w.cursor().shape(), Qt::SplitVCursor);
  press(180, 200);
  EXPECT_EQ(w.dragFeedback(), QLine(136, 200, 240, 200));
  dragTo(180, 225);
  release(180, 225);
  EXPECT_EQ(rectOf(w, 4), (LayoutRect{136, 160, 240, 225}));
  EXPECT_EQ(rectOf(w, 7), (LayoutRect{136, 225, 240, 265}));
  EXPECT_SOUND(w);

  // Dragged past the cell's left edge the move is refused with a beep.
  hover(240, 180);
  press(240, 180);
  dragTo(100, 180);
  // The seam counts beeps, so the refusal can be seen as exactly one more.
  const int beeps = seam.beeps;
  release(100, 180);
  EXPECT_EQ(seam.beeps, beeps + 1);
  EXPECT_EQ(rectOf(w, 4), (LayoutRect{136, 160, 240, 225}));

  // Away from the edges the cursor is the default again.
  hover(180, 180);
  EXPECT_EQ(w.hitState, 0);
  EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
  // (180, 226) is one pixel below the new bottom edge at 225, so LocateBorder reports 1 and sets
  // hitState 3. The centre of the cell gives 0.
  EXPECT_EQ(w.LocateBorder(180, 226), 1);
  EXPECT_EQ(w.hitState, 3);
  EXPECT_EQ(w.LocateBorder(180, 180), 0);
  EXPECT_EQ(w.hitState, 0);

  // A release lost (the pointer comes back with no button held) applies
  // nothing and removes the feedback.
  hover(240, 180);
  press(240, 180);
  dragTo(270, 180);
  // The button goes up without the control hearing it. The next move with no button held drops the
  // drag and applies nothing.
  mouse.releaseUnheard();
  hover(270, 180);
  EXPECT_FALSE(w.dragFeedback());
  EXPECT_EQ(w.dragging, 0);
  EXPECT_EQ(rectOf(w, 4), (LayoutRect{136, 160, 240, 225}));
  w.SetMsg(7);
  hover(100, 130);
  EXPECT_EQ(w.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(LayoutMouse, BoxesOpenOnAClick) {
  // Only the rectangle and the text are set in these boxes.
  auto box = [](LayoutRect r, const char* text) {
    auto b = std::make_unique<bx>();
    b->left = r.left, b->top = r.top, b->right = r.right, b->bottom = r.bottom;
    b->text = text;
    return b;
  };
  w.textBoxes.push_back(box({60, 20, 200, 50}, "title"));
  w.itemBoxes.push_back(box({60, 260, 200, 290}, "item"));
  open(4);
  // A text box opens without sizing handles and closes the open cell. An item box opens with
  // handles. A click on a cell closes the box and opens the cell.
  press(100, 30);
  release(100, 30);
  EXPECT_EQ(w.textBoxes[0]->active, 1);
  EXPECT_EQ(w.activeCell, -1);
  EXPECT_FALSE(w.stretchHandle->Attached());
  press(100, 270);
  release(100, 270);
  EXPECT_EQ(w.textBoxes[0]->active, 0);
  EXPECT_EQ(w.itemBoxes[0]->active, 1);
  EXPECT_TRUE(w.stretchHandle->Attached()) << "an item box opens with its sizing handles";
  press(180, 180);  // a cell: the box closes
  release(180, 180);
  EXPECT_EQ(w.itemBoxes[0]->active, 0);
  EXPECT_FALSE(w.stretchHandle->Attached());
  EXPECT_EQ(w.activeCell, 4);
}

TEST(LayoutMouseDisplay, OnlyAnItemBoxClickCounts) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  // Built with true as its second argument, this control shows no mouse tracking and answers only
  // item-box clicks.
  TCBETAB w(nullptr, true);
  w.resize(400, 300);
  w.init();
  nine(w);
  auto b = std::make_unique<bx>();
  b->left = 60, b->top = 250, b->right = 200, b->bottom = 280;
  w.itemBoxes.push_back(std::move(b));
  w.show();
  CurCBETAB = &w;
  testsupport::Pointer mouse(w);
  EXPECT_FALSE(w.hasMouseTracking());

  // Without onItemClick a click on the item box does nothing. With it, each click on the box calls
  // it once, while clicks on a cell or beside the box do not, and no timer is ever created.
  mouse.click({100, 260});  // no onItemClick: nothing
  int clicks = 0;
  w.onItemClick = [&] { ++clicks; };
  mouse.click({100, 260});
  EXPECT_EQ(clicks, 1);
  mouse.click({100, 140});  // a cell
  mouse.click({300, 260});  // beside the box
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(w.activeCell, -1);
  EXPECT_EQ(w.hitState, 0);
  EXPECT_FALSE(w.timer);
  EXPECT_EQ(w.itemBoxes[0]->active, 0);

  // A cell opened from the keyboard: a press and a drag in its editor
  // place the caret and select nothing.
  w.activeCell = 4;
  w.ActiveCell(4);
  ASSERT_EQ(mouse.under({180, 180}), w.editor);
  // Dragging from the editor to (250, 220) selects nothing here, and the cell stays open.
  mouse.press({180, 180});
  mouse.move({250, 220});
  mouse.release({250, 220});
  EXPECT_EQ(w.activeCell, 4);
  EXPECT_EQ(w.hitState, 0);
  EXPECT_EQ(w.blockSelected, 0);
  EXPECT_TRUE(selectedCells(w).empty());
  EXPECT_FALSE(w.timer);
  EXPECT_EQ(clicks, 1);
}
