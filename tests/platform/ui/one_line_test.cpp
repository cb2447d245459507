// A one-line box takes a pasted, dropped or composed text up to its first
// line break, other control characters as blanks (each way of pasting, the
// middle button's among them, is tried on the display: one_line_ways_test);
// the paste is an undo step of its own and meets the box's own checks; a
// multi-line editor keeps its lines.
#include "platform/ui/byte_limit.h"
#include "platform/ui/message_seam.h"
#include "platform/ui/one_line.h"
#include "support/scripted_seam.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

namespace {

using testsupport::ScriptedSeam;

TEST(OneLine, TheLineIsTakenUpToItsFirstBreakWithOtherControlsAsBlanks) {
  const struct {
    const char16_t* text;
    const char16_t* line;
  } cases[] = {
      {u"a\nb", u"a"},         {u"a\r\nb", u"a"},          {u"123\r\n", u"123"},
      {u"\nab", u""},          {u"a\tb\tc", u"a b c"},      {u"a\u0001b\u007f", u"a b "},
      {u"\u0080x\u009f", u" x "}, {u"a\vb", u"a"},        {u"a\fb", u"a"},
      {u"a\u0085b", u"a"},     {u"a\u2028b", u"a"},        {u"a\u2029b", u"a"},
      {u"统计·报表—", u"统计·报表—"},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(ui::oneLine(text), QString::fromUtf16(c.line)) << text.toStdString();
  }
}

class OneLineBoxes : public ::testing::Test {
 protected:
  OneLineBoxes() : scoped_(seam_) { ui::installOneLineBoxes(); }
  static void setClipboard(const QString& text, QClipboard::Mode mode = QClipboard::Clipboard) {
    QApplication::clipboard()->setText(text, mode);
  }
  ScriptedSeam seam_;
  ui::ScopedSeam scoped_;
};

void pasteByCtrlV(QLineEdit* box, const QString& text) {
  QApplication::clipboard()->setText(text);
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

TEST_F(OneLineBoxes, APasteIsOneUndoStepAndReplacesTheSelection) {
  QLineEdit box;
  box.show();
  box.setFocus();
  QTest::keyClicks(&box, QStringLiteral("abc"));
  box.setSelection(1, 1);
  pasteByCtrlV(&box, QStringLiteral("XY\nZ"));
  EXPECT_EQ(box.text(), QStringLiteral("aXYc"));
  EXPECT_EQ(box.cursorPosition(), 3);
  QTest::keyClicks(&box, QStringLiteral("d"));
  EXPECT_EQ(box.text(), QStringLiteral("aXYdc"));
  QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(box.text(), QStringLiteral("aXYc"));  // the typing after it
  QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(box.text(), QStringLiteral("abc"));  // the paste, and the selection is back
  EXPECT_EQ(box.selectedText(), QStringLiteral("b"));
  box.redo();
  EXPECT_EQ(box.text(), QStringLiteral("aXYc"));
  EXPECT_TRUE(box.isModified());
}

// The line goes on through the box's own checks as a paste does: a byte
// limit refuses it whole with the beep.
TEST_F(OneLineBoxes, TheLineMeetsTheBoxsOwnChecks) {
  QLineEdit box;
  ui::limitBytes(&box, 4);
  box.show();
  pasteByCtrlV(&box, QString::fromUtf8("统计\nabc"));
  EXPECT_EQ(box.text(), QString::fromUtf8("统计"));
  box.clear();
  pasteByCtrlV(&box, QString::fromUtf8("统计a\n"));
  EXPECT_EQ(box.text(), QString());
  EXPECT_EQ(seam_.beeps, 1);
}

TEST_F(OneLineBoxes, ComboAndSpinBoxEditsTakeOneLineAndATextEditKeepsItsLines) {
  QComboBox combo;
  combo.setEditable(true);
  combo.show();
  combo.setFocus();
  pasteByCtrlV(combo.lineEdit(), QStringLiteral("a\r\nb"));
  setClipboard(QStringLiteral("c\nd"));
  QTest::keyClick(&combo, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(combo.currentText(), QStringLiteral("ac"));

  QSpinBox spin;
  spin.setRange(0, 9999);
  spin.show();
  auto* spinEdit = spin.findChild<QLineEdit*>();
  ASSERT_NE(spinEdit, nullptr);
  spinEdit->selectAll();
  setClipboard(QStringLiteral("12\r\n34\r\n"));
  QTest::keyClick(&spin, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(spinEdit->text(), QStringLiteral("12"));
  spinEdit->selectAll();
  QTest::keyClick(spinEdit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(spinEdit->text(), QStringLiteral("12"));
  EXPECT_EQ(spin.value(), 12);

  QTextEdit lines;
  lines.show();
  setClipboard(QStringLiteral("a\nb"));
  QTest::keyClick(&lines, Qt::Key_V, Qt::ControlModifier);
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("\nc"));
  QApplication::sendEvent(&lines, &commit);
  EXPECT_EQ(lines.toPlainText(), QStringLiteral("a\nb\nc"));
}

// Keys carrying a control character type nothing into a box.
TEST_F(OneLineBoxes, KeysTypeNoControlCharacter) {
  QLineEdit box;
  box.show();
  for (const char* text : {"\t", "\r", "\n", "\x01", "\x7f"}) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(text));
    QApplication::sendEvent(&box, &press);
  }
  QTest::keyClick(&box, Qt::Key_Tab);
  QTest::keyClick(&box, Qt::Key_Return);
  QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(box.text(), QString());
}

}  // namespace
