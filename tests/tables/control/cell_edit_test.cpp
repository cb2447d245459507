#include "tables/control/cbetab.h"

#include "data/grid/grid_scroll_codes.h"
#include "platform/ui/stretch_handle.h"
#include "support/scripted_seam.h"
#include "support/tables/layout_builders.h"
#include "support/tables/layout_invariants.h"
#include "tables/control/edited_text.h"
#include "tables/control/qz_edit.h"
#include "tables/control/qz_edit_info.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::gb;

namespace {

// The editor's text as typed, with a dummy editor layout (no window).
QZEditCore loaded(std::string_view text) {
  QZEditCore core;
  ui::FixedMetrics m;
  core.load({0, 0, 400, 200}, alignLeft, text, {"Fixedsys", 16}, &m);
  return core;
}

TEST(EditedText, DecidesWhatARecordKeeps) {
  const std::string longLine(300, 'x');  // longer than an editor line
  std::string many;
  for (int i = 0; i < 60; ++i) many += (i ? "\r\n" : "") + std::to_string(i);

  // Left as loaded: the record's own text, whole.
  for (const std::string& original : {longLine, many, std::string("a\rb"), std::string()}) {
    QZEditCore c = loaded(original);
    EXPECT_EQ(editedText(c, original, c.GetText()), original);
  }
  // Emptied: none.
  QZEditCore c = loaded("ab");
  c.OnKeyRight();
  c.OnKeyRight();
  c.backChar();
  c.backChar();
  EXPECT_EQ(editedText(c, "ab", "ab"), "");
  // Three lines: two CR LF pairs, none after the last.
  c.insertChar('a');
  c.OnKeyEnter();
  c.insertChar('b');
  c.OnKeyEnter();
  c.insertChar('c');
  EXPECT_EQ(editedText(c, "ab", "ab"), "a\r\nb\r\nc");
  // A lead byte whose trail byte never came is not stored.
  c.insertChar(0xB4);
  EXPECT_EQ(editedText(c, "ab", "ab"), "a\r\nb\r\nc");

  EXPECT_EQ(withoutBrokenPairs(gb("大") + "\xB4" + "0" + gb("小") + "\xB4"), gb("大") + "0" + gb("小"));
  // A pair written on a GBK code page stays whole, its second byte an ASCII
  // letter (镕 E9 46) or its first below 160 (喆 86 B4).
  EXPECT_EQ(withoutBrokenPairs("\xE9\x46" "a\x86\xB4\r\n"), "\xE9\x46" "a\x86\xB4\r\n");
}

class CellEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    tab.resize(640, 480);
    tab.show();
    ASSERT_TRUE(tab.initTable(2, 2, 80, 40));  // slots 0 1 / 2 3 at (56, 120), 80 x 40
    CurCBETAB = &tab;
  }
  void TearDown() override { CurCBETAB = nullptr; }

  bx cell(std::int32_t slot) {
    bx c;
    tab.readVMMCell(slot, c);
    return c;
  }
  void setText(std::int32_t slot, const std::string& t) {
    bx c = cell(slot);
    c.text = t;
    tab.saveVMMCell(slot, c);
  }
  // Opens a cell as a click on it does.
  void open(std::int32_t slot) {
    tab.activeCell = slot;
    tab.ActiveCell(slot);
  }
  void expectSound() { EXPECT_EQ(testsupport::layoutInvariantProblems(tab), std::vector<std::string>{}); }
  bx* addBox(std::vector<std::unique_ptr<bx>>& list, LayoutRect r, const std::string& text) {
    auto b = std::make_unique<bx>();
    b->left = r.left;
    b->top = r.top;
    b->right = r.right;
    b->bottom = r.bottom;
    b->text = text;
    list.push_back(std::move(b));
    return list.back().get();
  }
  void doubleClickEditor() { QTest::mouseDClick(tab.editor, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }
  // Drags the sizing handles from a point of theirs by `travel`.
  void dragHandles(QPoint from, QPoint travel) {
    TStretchHandle* h = tab.stretchHandle;
    const QPoint start = h->mapToParent(from);
    QTest::mousePress(h, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(h, h->mapFromParent(start + travel));
    QTest::mouseRelease(h, Qt::LeftButton, Qt::NoModifier, h->mapFromParent(start + travel));
  }
  QPoint bodyOfHandles() const { return {tab.stretchHandle->width() / 2, tab.stretchHandle->height() / 2}; }
  QPoint bottomRightGrip() const {
    return {tab.stretchHandle->width() - 2, tab.stretchHandle->height() - 2};
  }

  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  TCBETAB tab{nullptr, false};
};

TEST_F(CellEditing, TypedLinesAreStoredBackWhenTheCellCloses) {
  setText(0, "ab");
  open(0);
  EXPECT_TRUE(tab.editor->isVisible());
  EXPECT_EQ(tab.editor->geometry(), QRect(59, 123, 75, 35)) << "3 inside, 5 smaller";
  EXPECT_EQ(tab.curSlot, 0);
  EXPECT_EQ(tab.editor->GetText(), "ab");
  QTest::keyClick(tab.editor, Qt::Key_Right);
  QTest::keyClick(tab.editor, Qt::Key_Right);
  QTest::keyClicks(tab.editor, "cd");
  QTest::keyClick(tab.editor, Qt::Key_Return);
  QKeyEvent han(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("表"));
  QApplication::sendEvent(tab.editor, &han);
  QTest::keyClick(tab.editor, Qt::Key_Return);
  QTest::keyClicks(tab.editor, "e");
  EXPECT_EQ(cell(0).text, "ab") << "the record changes only when the cell closes";
  tab.UnActiveCell(0);
  EXPECT_EQ(cell(0).text, "abcd\r\n" + gb("表") + "\r\ne");
  EXPECT_EQ(tab.activeCell, noSlot);
  EXPECT_FALSE(tab.editor->isVisible());
  expectSound();
}

TEST_F(CellEditing, AnEmptiedCellKeepsNoText) {
  setText(1, "xy");
  open(1);
  QTest::keyClick(tab.editor, Qt::Key_Delete);
  QTest::keyClick(tab.editor, Qt::Key_Delete);
  tab.UnActiveCell(1);
  EXPECT_TRUE(cell(1).text.empty());
  // -1 changes nothing.
  tab.ActiveCell(noSlot);
  tab.UnActiveCell(noSlot);
  EXPECT_FALSE(tab.editor->isVisible());
}

TEST_F(CellEditing, LongTextsAreStoredWhole) {
  // 50 lines of 40 Chinese characters: over 4000 bytes, more than any
  // fixed working buffer of the editor would take.
  std::string line;
  for (int i = 0; i < 40; ++i) line += gb("数");
  std::string text;
  for (int i = 0; i < 50; ++i) text += (i ? "\r\n" : "") + line;
  ASSERT_GT(text.size(), 4096u);
  setText(2, text);
  open(2);
  QTest::keyClicks(tab.editor, "x");
  tab.UnActiveCell(2);
  EXPECT_EQ(cell(2).text, "x" + text);

  // A text the editor cannot hold (60 lines, a line of 300 bytes) comes back
  // unchanged when it was only opened.
  std::string odd = std::string(300, 'z');
  for (int i = 0; i < 60; ++i) odd += "\r\nL" + std::to_string(i);
  setText(3, odd);
  open(3);
  QTest::keyClick(tab.editor, Qt::Key_Right);
  tab.UnActiveCell(3);
  EXPECT_EQ(cell(3).text, odd);
}

TEST_F(CellEditing, OneObjectIsOpenAtATimeAndEachKeepsItsText) {
  bx* box = addBox(tab.textBoxes, {300, 300, 420, 340}, "box");
  open(0);
  QTest::keyClicks(tab.editor, "c0");
  // Opening a box closes the active cell and stores its text.
  EXPECT_EQ(tab.ActiveEditBox(box), box);
  EXPECT_EQ(tab.activeCell, noSlot);
  EXPECT_EQ(cell(0).text, "c0");
  EXPECT_EQ(box->active, 1);
  EXPECT_EQ(tab.editor->GetText(), "box");
  QTest::keyClicks(tab.editor, "B");
  // Opening the open box again changes nothing: the editor keeps its text.
  tab.ActiveEditBox(box);
  EXPECT_EQ(tab.editor->GetText(), "Bbox");
  // Opening a cell while the box is open stores the box first.
  open(1);
  EXPECT_EQ(box->active, 0);
  EXPECT_EQ(box->text, "Bbox");
  QTest::keyClicks(tab.editor, "c1");
  // A cell opened while another is still open: the first keeps what was typed.
  open(3);
  EXPECT_EQ(cell(1).text, "c1");
  QTest::keyClicks(tab.editor, "c3");
  tab.UnActiveCell(3);
  EXPECT_EQ(cell(3).text, "c3");
  EXPECT_EQ(cell(0).text, "c0");
  EXPECT_EQ(box->text, "Bbox");
  expectSound();
}

TEST_F(CellEditing, TextBoxesTakeTheEditorsTextItemBoxesDoNot) {
  tab.WMVScroll(scPageDown, 0);
  ASSERT_EQ(tab.originY, -50);
  bx* made = tab.CreateEditBox({100, 60, 260, 100}, gb("标题"), 20);
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(tab.textBoxes.size(), 1u);
  EXPECT_EQ(made->rect(), (LayoutRect{100, 110, 260, 150})) << "table coordinates";
  EXPECT_EQ(made->fontHeight, 20);
  ASSERT_TRUE(made->font && made->editInfo);
  EXPECT_EQ(made->editInfo->lines[0], gb("标题"));
  EXPECT_EQ(made->active, 1);
  EXPECT_EQ(tab.editor->geometry(), QRect(103, 63, 155, 35));
  EXPECT_EQ(tab.editor->GetText(), gb("标题"));
  QTest::keyClick(tab.editor, Qt::Key_Right);
  QTest::keyClicks(tab.editor, "1");
  tab.UnActiveEditBox();
  EXPECT_EQ(made->text, gb("标") + "1" + gb("题"));
  EXPECT_EQ(made->active, 0);
  EXPECT_FALSE(tab.editor->isVisible());
  EXPECT_EQ(tab.CreateEditBox({100, 60, 100, 100}, "x", 16), nullptr) << "no empty box";
  EXPECT_EQ(tab.textBoxes.size(), 1u);

  bx* item = addBox(tab.itemBoxes, {300, 200, 420, 230}, "item");
  tab.ActiveEditBox(item);
  EXPECT_TRUE(tab.editor->isVisible());
  QTest::keyClicks(tab.editor, "zz");
  tab.UnActiveEditBox();
  EXPECT_EQ(item->text, "item");
  EXPECT_EQ(item->active, 0);
  EXPECT_FALSE(tab.editor->isVisible());
  expectSound();
}

TEST_F(CellEditing, HandlesMoveAndSizeTheOpenBox) {
  bx* box = addBox(tab.textBoxes, {200, 250, 320, 290}, "move me");
  // Not while a cell is active.
  open(0);
  doubleClickEditor();
  EXPECT_FALSE(tab.stretchHandle->Attached());
  tab.UnActiveCell(0);

  tab.WMHScroll(scPageDown, 0);
  ASSERT_EQ(tab.originX, -50);
  tab.ActiveEditBox(box);
  QTest::keyClicks(tab.editor, "!");
  doubleClickEditor();
  ASSERT_TRUE(tab.stretchHandle->Attached());
  EXPECT_EQ(tab.stretchHandle->geometry(), QRect(150, 250, 120, 40)) << "the box on screen";

  dragHandles(bodyOfHandles(), {30, -20});
  EXPECT_EQ(box->rect(), (LayoutRect{230, 230, 350, 270}));
  EXPECT_EQ(tab.editor->geometry(), QRect(183, 233, 115, 35));
  dragHandles(bottomRightGrip(), {40, 25});
  EXPECT_EQ(box->rect(), (LayoutRect{230, 230, 390, 295}));
  EXPECT_EQ(tab.editor->geometry(), QRect(183, 233, 155, 60));
  // However far it is dragged, a box keeps a size.
  dragHandles(bottomRightGrip(), {-500, -500});
  EXPECT_EQ(box->rect(), (LayoutRect{230, 230, 242, 240}));
  EXPECT_TRUE(tab.stretchHandle->Attached());
  EXPECT_EQ(tab.editor->GetText(), "!move me") << "moving keeps what was typed";

  // Scrolling detaches the handles and closes the box, text stored.
  tab.WMVScroll(scPageDown, 0);
  EXPECT_FALSE(tab.stretchHandle->Attached());
  EXPECT_EQ(box->active, 0);
  EXPECT_EQ(box->text, "!move me");
  EXPECT_FALSE(tab.editor->isVisible());
  // A release with no box open changes nothing.
  tab.OnStretchMouseUp(Qt::LeftButton, Qt::NoModifier, 0, 0);
  EXPECT_EQ(box->rect(), (LayoutRect{230, 230, 242, 240}));
  expectSound();
}

TEST_F(CellEditing, ItemBoxesMoveWithTheHandlesToo) {
  bx* item = addBox(tab.itemBoxes, {300, 300, 400, 330}, "item");
  tab.ActiveEditBox(item);
  doubleClickEditor();
  ASSERT_TRUE(tab.stretchHandle->Attached());
  dragHandles(bodyOfHandles(), {-100, 20});
  EXPECT_EQ(item->rect(), (LayoutRect{200, 320, 300, 350}));
  tab.UnActiveEditBox();
  EXPECT_FALSE(tab.stretchHandle->Attached()) << "no handles around a closed box";
}

TEST_F(CellEditing, PutCellTextGivesARecordItsOwnLayoutOnce) {
  tab.PutCellText(0, "a\r\nb");
  bx c = cell(0);
  ASSERT_TRUE(c.editInfo && c.font);
  EXPECT_EQ(c.editInfo->count, 2);
  EXPECT_EQ(c.editInfo->rect, (LayoutRect{59, 123, 134, 158}));
  EXPECT_TRUE(c.text.empty()) << "the record's text is not changed";
  tab.PutCellText(0, "other");
  EXPECT_EQ(cell(0).editInfo->lines[0], "a");
  expectSound();
}

TEST_F(CellEditing, EmptyingTheLayoutEndsEditing) {
  bx* box = addBox(tab.textBoxes, {200, 250, 320, 290}, "x");
  tab.ActiveEditBox(box);
  doubleClickEditor();
  tab.ClearAllTable();
  EXPECT_FALSE(tab.stretchHandle->Attached());
  EXPECT_FALSE(tab.editor->isVisible());
  ASSERT_TRUE(tab.initTable(1, 1, 80, 40));
  open(0);
  QTest::keyClicks(tab.editor, "n");
  tab.UnActiveCell(0);
  EXPECT_EQ(cell(0).text, "n");
}

}  // namespace
