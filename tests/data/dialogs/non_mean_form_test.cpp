/*
 * Tests askNonMeanText, which shows TNonMeanForm modally and, only when OK is pressed and the text
 * converts to GB2312, copies the bytes into the buffer and returns 1; otherwise it returns 0 and
 * leaves the buffer alone. The modal call blocks, so each test queues its clicks with whenModal
 * before making the call. The edit's input is capped at twenty GB2312 bytes, and nonMeanTextFrom
 * does the conversion.
 */
#include "data/dialogs/non_mean_form.h"

#include "support/scripted_seam.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Queues act on a zero timer so it runs inside the modal loop that the next askNonMeanText call
// starts; it must be queued before that call, because the call returns only when the form closes.
void whenModal(std::function<void(TNonMeanForm*)> act) {
  QTimer::singleShot(0, [act] {
    auto* form = qobject_cast<TNonMeanForm*>(QApplication::activeModalWidget());
    // ASSERT_NE in a lambda returns only from the lambda; a null here means no modal form was open
    // when the timer fired.
    ASSERT_NE(form, nullptr);
    act(form);
  });
}

TEST(NonMeanText, OkCopiesTheTextCancelLeavesTheBuffer) {
  std::string buffer = "old";
  whenModal([](TNonMeanForm* f) {
    f->Edit->insert(QStringLiteral("无"));
    f->CancelButton->click();
  });
  EXPECT_EQ(askNonMeanText(buffer), 0);
  EXPECT_EQ(buffer, "old");

  whenModal([](TNonMeanForm* f) {
    f->Edit->insert(QStringLiteral("不适用"));
    f->OkButton->click();
  });
  EXPECT_EQ(askNonMeanText(buffer), 1);
  EXPECT_EQ(buffer, "\xb2\xbb\xca\xca\xd3\xc3");  // 不适用 in GB2312

  whenModal([](TNonMeanForm* f) { f->close(); });  // closed without a button: not accepted
  EXPECT_EQ(askNonMeanText(buffer), 0);
  EXPECT_EQ(buffer, "\xb2\xbb\xca\xca\xd3\xc3");
}

TEST(NonMeanText, TypingStopsAtTwentyBytesWithoutSplittingACharacter) {
  TNonMeanForm form(nullptr);
  // 19 ASCII bytes, then a Han character that would need bytes 20 and 21.
  form.Edit->insert(QString(19, 'x'));
  // The Han character needs two bytes but only one is left, so the whole insert is refused rather
  // than cut.
  form.Edit->insert(QStringLiteral("无"));
  EXPECT_EQ(form.Edit->text(), QString(19, 'x'));
  // A one-byte character still fits as byte twenty.
  form.Edit->insert(QStringLiteral("y"));
  EXPECT_EQ(form.Edit->text().size(), 20);

  // Eleven Han characters (22 bytes) go in not at all; ten fill the text.
  form.Edit->setText(QString());
  form.Edit->insert(QString(11, QChar(0x65e0)));
  EXPECT_EQ(form.Edit->text(), QString());
  form.Edit->insert(QString(10, QChar(0x65e0)));
  EXPECT_EQ(form.Edit->text(), QString(10, QChar(0x65e0)));
  std::string out;
  ASSERT_TRUE(nonMeanTextFrom(form.Edit->text(), out));
  EXPECT_EQ(out.size(), 20u);
}

TEST(NonMeanText, ACharacterWithoutGb2312FormIsRefused) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scope(seam);
  std::string buffer = "keep";
  whenModal([](TNonMeanForm* f) {
    // 'A' converts but the emoji has no GB2312 form, so the whole text is refused with one
    // information message.
    f->Edit->insert(QStringLiteral("A\U0001F600"));
    f->OkButton->click();
  });
  EXPECT_EQ(askNonMeanText(buffer), 0);
  EXPECT_EQ(buffer, "keep");
  EXPECT_EQ(seam.count(testsupport::SeamEvent::Information), 1);
}

}  // namespace
