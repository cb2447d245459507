// A box showing a text a GBK code page wrote (喆 86 B4, 镕 E9 46), or taking
// a text for a request, refuses a character GB2312 lacks as it comes in,
// however it comes in, names it once and keeps its text; a stored
// character put back where it was keeps its bytes.
#include "data/system/typed_text.h"
#include "support/scripted_seam.h"
#include "support/typing.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

namespace {

const std::string kZheRongAb = "\x86\xB4\xE9\x46" "ab";
const QString kShown = QString::fromUtf8("喆镕ab");

struct Quiet {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
};

TEST(TypedTextBoxes, ACharacterGb2312LacksIsRefusedHoweverItComesIn) {
  const struct {
    const char* name;
    std::function<void(QLineEdit&)> bring;
  } ways[] = {
      {"a key", [](QLineEdit& box) { testsupport::typeText(&box, QString::fromUtf8("堃")); }},
      {"an input-method commit",
       [](QLineEdit& box) {
         QInputMethodEvent commit;
         commit.setCommitString(QString::fromUtf8("x堃"));
         QApplication::sendEvent(&box, &commit);
       }},
      {"a paste",
       [](QLineEdit& box) {
         QApplication::clipboard()->setText(QString::fromUtf8("x堃"));
         box.paste();
       }},
      {"a paste over the text selected",
       [](QLineEdit& box) {
         QApplication::clipboard()->setText(QString::fromUtf8("堃"));
         box.selectAll();
         box.paste();
       }},
  };
  const struct {
    const char* name;
    TypedFor use;
    const char* message;
  } uses[] = {{"a stored text", TypedFor::File, "字符“堃”不能保存，请改用其他字符!"},
              {"a text for the server", TypedFor::Request, "字符“堃”不能使用!"}};
  for (const auto& use : uses)
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(use.name) + ", " + way.name);
      Quiet q;
      QLineEdit box;
      if (use.use == TypedFor::File) {
        showStored(&box, kZheRongAb);
      } else {
        refuseAsTyped(&box, TypedFor::Request);
        box.setText(kShown.right(2));
      }
      const QString before = box.text();
      box.end(false);
      testsupport::typeText(&box, QStringLiteral("c"));
      way.bring(box);
      EXPECT_EQ(box.text(), before + "c");
      QApplication::processEvents();
      EXPECT_EQ(q.seam.shownTexts(), QStringList{QString::fromUtf8(use.message)});
      EXPECT_EQ(q.seam.beeps, 1);
      // The box goes on as it was: the "c" typed before is undone by itself.
      box.undo();
      EXPECT_EQ(box.text(), before);
      if (use.use == TypedFor::File) {
        EXPECT_EQ(boxText(&box), std::optional<std::string>(kZheRongAb));
      }
      EXPECT_EQ(q.seam.beeps, 1);
    }
}

TEST(TypedTextBoxes, AStoredCharacterPutBackKeepsItsBytes) {
  Quiet q;
  QLineEdit box;
  showStored(&box, kZheRongAb);
  // 镕 cut and pasted where it was.
  box.setSelection(1, 1);
  box.cut();
  EXPECT_EQ(box.text(), QString::fromUtf8("喆ab"));
  box.paste();
  EXPECT_TRUE(showsStored(&box));
  // 喆 removed and brought back by an undo, a "c" typed after it.
  box.setCursorPosition(1);
  QTest::keyClick(&box, Qt::Key_Backspace);
  box.undo();
  box.end(false);
  testsupport::typeText(&box, QStringLiteral("c"));
  EXPECT_EQ(box.text(), kShown + "c");
  EXPECT_EQ(boxText(&box), std::optional<std::string>(kZheRongAb + "c"));
  // 喆 cut and pasted after 镕: out of the stored order, it would be a
  // character typed.
  box.setSelection(0, 1);
  box.cut();
  box.end(false);
  box.paste();
  EXPECT_EQ(box.text(), QString::fromUtf8("镕abc"));
  QApplication::processEvents();
  EXPECT_EQ(q.seam.shownTexts(), QStringList{QString::fromUtf8("字符“喆”不能保存，请改用其他字符!")});
}

// What the program itself puts in a box is not refused as typed: the
// operator may type on and mend it, and it is refused where it is taken.
TEST(TypedTextBoxes, ATextTheProgramSetsIsJudgedWhereItIsTaken) {
  Quiet q;
  QLineEdit box;
  showStored(&box, kZheRongAb);
  box.setText(QString::fromUtf8("a堃"));
  testsupport::typeText(&box, QStringLiteral("b"));
  QApplication::processEvents();
  EXPECT_EQ(box.text(), QString::fromUtf8("a堃b"));
  EXPECT_TRUE(q.seam.shownTexts().isEmpty());
  EXPECT_FALSE(boxText(&box).has_value());
  EXPECT_EQ(q.seam.shownTexts(), QStringList{QString::fromUtf8("字符“堃”不能保存，请改用其他字符!")});
  EXPECT_EQ(q.seam.beeps, 1);
}

// A refusal not told yet when the box's text is taken (the key that takes
// it came in the same batch of events) is told first, and once.
TEST(TypedTextBoxes, ARefusalIsToldBeforeTheTextIsTaken) {
  Quiet q;
  QLineEdit box;
  showStored(&box, kZheRongAb);
  box.end(false);
  testsupport::typeText(&box, QString::fromUtf8("c堃"));
  EXPECT_EQ(boxText(&box), std::optional<std::string>(kZheRongAb + "c"));
  QApplication::processEvents();
  EXPECT_EQ(q.seam.shownTexts(), QStringList{QString::fromUtf8("字符“堃”不能保存，请改用其他字符!")});
  EXPECT_EQ(q.seam.beeps, 1);
}

}  // namespace
