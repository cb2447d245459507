// The layout editor driven by the keyboard on a real display: keys go where
// the display sends them (the open menu, the active dialog, else the focused
// widget of the active window), through the shortcuts and the menu bar's
// own keyboard handling. However the menus were used, the focus comes back
// to the layout (to the open cell when there is one) and Esc leaves the
// editor as "退出" does.
#include "../layout_editor/editor_fixture.h"

#include "support/fake_app_server.h"
#include "support/pointer.h"
#include "tables/control/qz_edit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace editortest;
using testsupport::Pointer;

// A key as the keyboard sends it, to the window that has the keyboard.
void press(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWindow* to = QGuiApplication::focusWindow();
  ASSERT_TRUE(to);
  QTest::keyClick(to, k, mods);
}

// Waits for the open menu, or for the active window to be of class W.
QWidget* waitForPopup() {
  testsupport::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 3000);
  return QApplication::activePopupWidget();
}
bool waitForActive(const char* className) {
  return testsupport::waitUntil(
      [className] {
        QWidget* w = QApplication::activeWindow();
        return w && w->inherits(className) && QGuiApplication::focusWindow() == w->windowHandle();
      },
      3000);
}

class EditorKeys : public LayoutEditor {
 protected:
  void SetUp() override {
    LayoutEditor::SetUp();
    oneTable("1");
  }
};

TEST_F(EditorKeys, EscLeavesAsExitAfterTheMenusAndTypingReachesTheOpenCell) {
  const struct {
    const char* name;
    bool openCell;
    std::function<void()> useMenus;
  } ways[] = {
      {"格式 opened and left with Esc", false,
       [] {
         press(Qt::Key_R, Qt::AltModifier);
         ASSERT_TRUE(waitForPopup());
         press(Qt::Key_Escape);  // the menu closes, its title stays lit
         press(Qt::Key_Escape);  // the menu bar lets go
       }},
      {"格式 -> 字体... cancelled with Esc", true,
       [] {
         press(Qt::Key_R, Qt::AltModifier);
         ASSERT_TRUE(waitForPopup());
         bool shown = false;
         QTimer::singleShot(0, [&shown] {
           shown = waitForActive("ui::FaceFontDialog");
           press(Qt::Key_Escape);
         });
         press(Qt::Key_Return);  // 字体...: its dialog runs until the Esc above
         EXPECT_TRUE(shown);
         ASSERT_TRUE(waitForActive("quelvora::TTableForm"));
       }},
      {"编辑, 表线 and 格式 walked with the arrows and left with Esc", true,
       [] {
         press(Qt::Key_E, Qt::AltModifier);
         ASSERT_TRUE(waitForPopup());
         press(Qt::Key_Right);
         press(Qt::Key_Right);
         press(Qt::Key_Escape);
         press(Qt::Key_Escape);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    fs::remove(formTab());
    bool left = false;
    std::string typed;
    withEditor([&](TTableForm* form) {
      ASSERT_TRUE(waitForActive("quelvora::TTableForm"));
      TCBETAB& tab = *form->tab;
      const std::int32_t cell = chainBelow(tab, tab.firstLine)[1];
      if (way.openCell) {
        const bx* c = tab.pool().at(cell);
        Pointer(tab).click({(c->left + c->right) / 2, (c->top + c->bottom) / 2});
        ASSERT_EQ(tab.activeCell, cell);
      }
      way.useMenus();
      EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
      EXPECT_EQ(QApplication::focusWidget(), way.openCell ? static_cast<QWidget*>(tab.editor) : &tab);
      if (way.openCell) {
        press(Qt::Key_7);
        press(Qt::Key_8);
        typed = tab.editor->GetText();
        EXPECT_NE(typed.find("78"), std::string::npos) << typed;
      }
      press(Qt::Key_Escape);
      left = !form->isVisible();
    });
    EXPECT_TRUE(left);
    // Left as "退出" leaves: the layout, with what was typed, is saved.
    TCBETABModel saved;
    readBack(saved);
    if (way.openCell) {
      EXPECT_EQ(textsBelow(saved, 0)[1], typed);
    }
  }
}

}  // namespace
