// Every way a text comes into a one-line box whole takes its first line,
// other control characters as blanks: Ctrl+V, Shift+Insert, the context
// menu's paste, the middle button's paste of the selection (which needs the
// X display), a drop and an input method's commit. A text with no line
// pastes nothing.
#include "platform/ui/message_seam.h"
#include "platform/ui/one_line.h"
#include "support/scripted_seam.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <functional>

namespace {

// Every way a text comes into a box whole.
void pasteByCtrlV(QLineEdit* box, const QString& text) {
  QApplication::clipboard()->setText(text);
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}
void pasteByShiftInsert(QLineEdit* box, const QString& text) {
  QApplication::clipboard()->setText(text);
  QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
}
void pasteByContextMenu(QLineEdit* box, const QString& text) {
  QApplication::clipboard()->setText(text);
  const QPoint at = box->rect().center();
  QContextMenuEvent open(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
  QApplication::sendEvent(box, &open);
  auto* menu = box->findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  QAction* paste = nullptr;
  for (QAction* a : menu->actions())
    if (a->text().startsWith(QStringLiteral("&Paste"))) paste = a;
  ASSERT_NE(paste, nullptr);
  // It offers to paste only what would go in.
  EXPECT_EQ(paste->isEnabled(), !ui::oneLine(text).isEmpty());
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
  delete menu;
}
void pasteByMiddleButton(QLineEdit* box, const QString& text) {
  QApplication::clipboard()->setText(text, QClipboard::Selection);
  QTest::mouseClick(box, Qt::MiddleButton, {}, QPoint(box->width() - 2, box->height() / 2));
}
void dropText(QLineEdit* box, const QString& text) {
  QMimeData data;
  data.setText(text);
  const QPoint at(box->width() - 2, box->height() / 2);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(box, &enter);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(box, &drop);
}
void commitText(QLineEdit* box, const QString& text) {
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(box, &commit);
}

TEST(OneLineWays, EveryWayOfPastingTakesTheFirstLine) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  ui::installOneLineBoxes();
  const struct {
    const char* name;
    std::function<void(QLineEdit*, const QString&)> put;
  } ways[] = {
      {"Ctrl+V", pasteByCtrlV},
      {"Shift+Insert", pasteByShiftInsert},
      {"the context menu's paste", pasteByContextMenu},
      {"the middle button", pasteByMiddleButton},
      {"a drop", dropText},
      {"an input method's commit", commitText},
  };
  const struct {
    const char16_t* text;
    const char16_t* expected;  // after "x"
  } texts[] = {
      {u"a\nb", u"xa"}, {u"a\r\nb", u"xa"}, {u"a\tb\r\n", u"xa b"}, {u"\na", u"x"}, {u"统计\u2028表", u"x统计"},
  };
  ASSERT_TRUE(QApplication::clipboard()->supportsSelection()) << "no selection for the middle button";
  for (const auto& way : ways) {
    for (const auto& t : texts) {
      const QString text = QString::fromUtf16(t.text);
      SCOPED_TRACE(std::string(way.name) + ": " + text.toStdString());
      QLineEdit box;
      box.resize(200, 24);
      box.show();
      box.setText(QStringLiteral("x"));
      box.end(false);
      way.put(&box, text);
      EXPECT_EQ(box.text(), QString::fromUtf16(t.expected));
      // A text with no line pastes nothing: there is nothing to undo.
      EXPECT_EQ(box.isUndoAvailable(), box.text() != QStringLiteral("x"));
    }
  }
  EXPECT_EQ(seam.beeps, 0);
}

}  // namespace
