/*
 * Exercises TQZEDIT as a widget. The fixture places it inside a parent, records what it passes to
 * onParentMessage and onParentMouse, and loads a left-aligned cell holding "ab". Keys and clicks
 * go through QTest or sendEvent, and results are read from GetText, the core fields and the
 * recorded lists. ScriptedSeam records message boxes and beeps so the tests can count them and
 * read their text.
 */
#include "tables/control/qz_edit.h"

#include "tables/layout/layout_model.h"

#include "support/scripted_seam.h"
#include "support/tables/layout_builders.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::gb;

namespace {

class EditorWindow : public ::testing::Test {
 protected:
  // The edit's origin at (50, 40) in the parent is what the mouse test adds when it checks the
  // points handed on.
  void SetUp() override {
    parent.resize(400, 300);
    edit = new TQZEDIT(&parent);
    edit->setGeometry(50, 40, 200, 80);
    edit->onParentMessage = [this](int m) { messages.push_back(m); };
    edit->onParentMouse = [this](int m, QPoint p, Qt::MouseButtons) { mouse.emplace_back(m, p); };
    bx cell;
    cell.text = "ab";
    cell.align = alignLeft;
    cell.fontName = "Fixedsys";
    cell.fontHeight = 16;
    edit->SetEditText(cell);
  }
  // Keeps only codes of 2026 and above, the ones the move test expects, dropping any other
  // messages sent to the parent.
  std::vector<int> parentMoves() const {
    std::vector<int> out;
    for (int m : messages)
      if (m >= 2026) out.push_back(m);
    return out;
  }

  // seam is declared before scoped so that it exists when scoped takes it and outlives it on
  // destruction.
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  QWidget parent;
  TQZEDIT* edit = nullptr;
  std::vector<int> messages;
  std::vector<std::pair<int, QPoint>> mouse;
};

// Two Rights put the caret after "ab"; 大 arrives as event text and is stored as its GB bytes; Left
// goes back before 大 at (1, 0), and Up keeps x 0, reaching (0, 0).
TEST_F(EditorWindow, TypingArrowsAndEnterEditTheText) {
  QTest::keyClick(edit, Qt::Key_Right);
  QTest::keyClick(edit, Qt::Key_Right);
  QTest::keyClicks(edit, "cd");
  QTest::keyClick(edit, Qt::Key_Return);
  QKeyEvent han(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("大"));
  QApplication::sendEvent(edit, &han);
  EXPECT_EQ(edit->GetText(), "abcd\r\n" + gb("大"));
  QTest::keyClick(edit, Qt::Key_Left);  // before 大
  QTest::keyClick(edit, Qt::Key_Up);    // straight up: before a
  EXPECT_EQ(std::make_pair(edit->core.line, edit->core.caretPos), std::make_pair(0, 0));
  QTest::keyClick(edit, Qt::Key_Right);
  QTest::keyClick(edit, Qt::Key_Delete);
  EXPECT_EQ(edit->GetText(), "acd\r\n" + gb("大"));
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->GetText(), "cd\r\n" + gb("大"));
  EXPECT_FALSE(edit->isEmpty());
}

// Home, End, Tab, Escape and Ctrl+A each leave the caret at 1 and the text unchanged.
TEST_F(EditorWindow, HomeEndAndControlKeysChangeNothing) {
  QTest::keyClick(edit, Qt::Key_Right);
  for (auto key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Tab, Qt::Key_Escape}) QTest::keyClick(edit, key);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(edit->core.caretPos, 1);
  EXPECT_EQ(edit->GetText(), "ab");
}

// From byte 0, Left gives 2028, Up 2026 and Down 2027 on the only line; End does nothing, two
// Rights pass a and b, and the third gives 2029.
TEST_F(EditorWindow, MovesOutOfTheTextGoToTheParent) {
  QTest::keyClick(edit, Qt::Key_Left);
  QTest::keyClick(edit, Qt::Key_Up);
  QTest::keyClick(edit, Qt::Key_Down);
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClick(edit, Qt::Key_Right);
  QTest::keyClick(edit, Qt::Key_Right);
  QTest::keyClick(edit, Qt::Key_Right);
  EXPECT_EQ(parentMoves(), (std::vector<int>{2028, 2026, 2027, 2029}));
}

// 😀 has no GB2312 bytes, so nothing is inserted; one Information box and one beep follow.
TEST_F(EditorWindow, ACharacterWithoutGb2312FormIsRefusedWithAMessage) {
  QKeyEvent euro(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("😀"));
  QApplication::sendEvent(edit, &euro);
  EXPECT_EQ(edit->GetText(), "ab");
  EXPECT_EQ(seam.count(testsupport::SeamEvent::Information), 1);
  EXPECT_EQ(seam.beeps, 1);
}

// The text starts as one line, so 49 Returns reach 50; the next Return is refused and raises a
// Question box.
TEST_F(EditorWindow, TheFiftyFirstLineIsRefusedWithAMessage) {
  for (int i = 0; i < 49; ++i) QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(edit->core.info->count, 50);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(edit->core.info->count, 50);
  ASSERT_EQ(seam.count(testsupport::SeamEvent::Question), 1);
  EXPECT_EQ(seam.lastText(), QStringLiteral("行数太多"));
}

// Clicks reach the parent only while CurCBETAB is set and has an active cell; they arrive as press
// 0x0201 then release 0x0202, in parent coordinates. CurCBETAB is global, so it is cleared at the
// end.
TEST_F(EditorWindow, AClickPlacesTheCaretAndIsHandedToTheParentWhileACellIsActive) {
  QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(mouse.empty()) << "no current layout";
  TCBETABModel layout;
  layout.activeCell = 0;
  CurCBETAB = &layout;
  int x = 0, y = 0;
  edit->core.info->CaretPoint(0, 1, &x, &y);  // left edge of "b", client coordinates
  QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(x + 2, y + 3));
  EXPECT_EQ(edit->core.caretPos, 1);
  ASSERT_EQ(mouse.size(), 2u);
  EXPECT_EQ(mouse[0].first, 0x0201);
  EXPECT_EQ(mouse[1].first, 0x0202);
  EXPECT_EQ(mouse[0].second, QPoint(50 + x + 2, 40 + y + 3));
  layout.activeCell = noSlot;
  QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(mouse.size(), 2u) << "no active cell";
  CurCBETAB = nullptr;
}

TEST_F(EditorWindow, PaintsTheTextInsideItsBorder) {
  QImage img(edit->size(), QImage::Format_RGB32);
  edit->render(&img);
  EXPECT_EQ(img.pixelColor(0, 40), QColor(Qt::black));    // border
  EXPECT_EQ(img.pixelColor(100, 40), QColor(Qt::white));  // right of the text
  int dark = 0;
  for (int yy = 1; yy < img.height() - 1; ++yy)
    for (int xx = 1; xx < 30; ++xx) dark += img.pixelColor(xx, yy).lightness() < 128;
  EXPECT_GT(dark, 10);  // "ab" is drawn at the left
}

// An edit never given a cell ignores typing, Enter and clicks.
TEST(EditorWithoutText, IgnoresKeysAndTheMouse) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  TQZEDIT edit;
  edit.resize(100, 40);
  int calls = 0;
  edit.onParentMouse = [&](int, QPoint, Qt::MouseButtons) { ++calls; };
  QTest::keyClicks(&edit, "abc");
  QTest::keyClick(&edit, Qt::Key_Return);
  QTest::mouseClick(&edit, Qt::LeftButton);
  EXPECT_TRUE(edit.isEmpty());
  EXPECT_EQ(calls, 0);
}

}  // namespace
