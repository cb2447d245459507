// A box limited to its field's bytes: what would go beyond is refused as it
// is typed or pasted, whole and with the beep; what the program shows in it
// is never refused.
#include "platform/ui/byte_limit.h"
#include "platform/ui/message_seam.h"
#include "support/byte_limit_probe.h"
#include "support/scripted_seam.h"
#include "support/typing.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QTest>

namespace {

using testsupport::ScriptedSeam;

class ByteLimit : public ::testing::Test {
 protected:
  ByteLimit() : scoped_(seam_) {}
  ScriptedSeam seam_;
  ui::ScopedSeam scoped_;
  QLineEdit box_;
};

TEST(FieldBytes, CountTheBytesTheTextTakesInAField) {
  const struct {
    const char* text;
    std::size_t bytes;
  } cases[] = {
      {"", 0},
      {"L1+L2", 5},
      {"统计局", 6},
      {"宝镕钢厂", 8},  // 镕 is GBK's only: a stored text keeps it as two bytes
      {"a\xEF\xBF\xBD" "b", 3},  // U+FFFD stands for one byte that did not decode
  };
  for (const auto& c : cases) EXPECT_EQ(ui::fieldBytes(QString::fromUtf8(c.text)), c.bytes) << c.text;
}

TEST_F(ByteLimit, TypedAndPastedTextBeyondTheWidthIsRefusedWholeWithTheBeep) {
  for (std::size_t width : {1u, 8u, 40u, 255u}) {
    SCOPED_TRACE(width);
    ui::limitBytes(&box_, width);
    box_.clear();
    EXPECT_TRUE(testsupport::probeByteLimit(&box_, width, seam_));
  }
  // The box's own character limit, which would cut a paste first, is gone.
  EXPECT_EQ(box_.maxLength(), 32767);
}

TEST_F(ByteLimit, ARefusedEditLeavesTextCaretAndSelectionAsTheyWere) {
  ui::limitBytes(&box_, 6);
  box_.setText(QString::fromUtf8("统计a"));
  box_.setSelection(1, 1);
  QApplication::clipboard()->setText(QString::fromUtf8("汇总"));
  QTest::keyClick(&box_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(box_.text(), QString::fromUtf8("统计a"));
  EXPECT_EQ(box_.selectedText(), QString::fromUtf8("计"));
  EXPECT_EQ(seam_.beeps, 1);
  // An input method's text is refused whole as well.
  box_.setCursorPosition(3);
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("表x"));
  QApplication::sendEvent(&box_, &commit);
  EXPECT_EQ(box_.text(), QString::fromUtf8("统计a"));
  EXPECT_EQ(box_.cursorPosition(), 3);
  EXPECT_EQ(seam_.beeps, 2);
  // What fits goes in, replacing the selection.
  box_.setSelection(0, 2);
  QApplication::clipboard()->setText(QString::fromUtf8("汇总"));
  QTest::keyClick(&box_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(box_.text(), QString::fromUtf8("汇总a"));
  EXPECT_EQ(seam_.beeps, 2);
}

TEST_F(ByteLimit, TextTheProgramShowsIsKeptAndMayOnlyBeShortened) {
  ui::limitBytes(&box_, 4);
  QSignalSpy entered(&box_, &QLineEdit::returnPressed);
  box_.setText(QString::fromUtf8("统计报表"));
  EXPECT_EQ(box_.text(), QString::fromUtf8("统计报表"));
  EXPECT_EQ(seam_.beeps, 0);
  // Return still confirms the box.
  QTest::keyClick(&box_, Qt::Key_Return);
  EXPECT_EQ(entered.count(), 1);
  testsupport::typeText(&box_, QStringLiteral("a"));
  EXPECT_EQ(box_.text(), QString::fromUtf8("统计报表"));
  EXPECT_EQ(seam_.beeps, 1);
  QTest::keyClick(&box_, Qt::Key_Backspace);
  EXPECT_EQ(box_.text(), QString::fromUtf8("统计报"));
  // Shortened but still beyond the limit: an edit that does not lengthen
  // it goes in.
  box_.setSelection(2, 1);
  testsupport::typeText(&box_, QStringLiteral("a"));
  EXPECT_EQ(box_.text(), QString::fromUtf8("统计a"));
  EXPECT_EQ(seam_.beeps, 1);
}

TEST_F(ByteLimit, ALimitSetAgainChangesAndAValidatorTheBoxHadStillDecides) {
  box_.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), &box_));
  ui::limitBytes(&box_, 3);
  ui::limitBytes(&box_, 4);
  testsupport::typeText(&box_, QStringLiteral("12a345"));
  EXPECT_EQ(box_.text(), QStringLiteral("1234"));
  EXPECT_EQ(seam_.beeps, 1);  // for the 5; the letter is the digit rule's
}

}  // namespace
