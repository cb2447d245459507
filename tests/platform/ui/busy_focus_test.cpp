// Widgets held off while work runs give the keyboard focus back when they
// come back, unless the operator has moved it meanwhile.
#include "platform/ui/busy_focus.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct Window {
  QWidget w;
  QPushButton* fetch = new QPushButton(QStringLiteral("&G.提取数据"), &w);
  QPushButton* view = new QPushButton(QStringLiteral("&V.结果浏览"), &w);
  QPushButton* close = new QPushButton(QStringLiteral("&O.关闭"), &w);
  QLineEdit* edit = new QLineEdit(&w);
  Window() {
    auto* l = new QVBoxLayout(&w);
    for (QWidget* c : std::initializer_list<QWidget*>{fetch, view, close, edit}) l->addWidget(c);
    w.show();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
  }
};

TEST(BusyFocus, TheFocusComesBackOnlyWhenItLeftBecauseOfTheDisabling) {
  {
    SCOPED_TRACE("left because of the disabling");
    Window win;
    ui::BusyFocus busy;
    win.fetch->setFocus();
    busy.disable({win.fetch, win.view});
    EXPECT_FALSE(win.fetch->isEnabled());
    EXPECT_EQ(win.w.focusWidget(), win.close);  // where Qt put it
    busy.enable({win.fetch, win.view});
    EXPECT_TRUE(win.view->isEnabled());
    EXPECT_EQ(win.w.focusWidget(), win.fetch);
    EXPECT_TRUE(win.fetch->hasFocus());
  }
  {
    SCOPED_TRACE("moved by the operator meanwhile");
    Window win;
    ui::BusyFocus busy;
    win.fetch->setFocus();
    busy.disable({win.fetch, win.view});
    win.edit->setFocus();
    busy.enable({win.fetch, win.view});
    EXPECT_EQ(win.w.focusWidget(), win.edit);
  }
  {
    SCOPED_TRACE("elsewhere from the start");
    Window win;
    ui::BusyFocus busy;
    win.edit->setFocus();
    busy.disable({win.fetch, win.view});
    busy.enable({win.fetch, win.view});
    EXPECT_EQ(win.w.focusWidget(), win.edit);
  }
  {
    SCOPED_TRACE("its widget stays disabled");
    Window win;
    ui::BusyFocus busy;
    win.fetch->setFocus();
    busy.disable({win.fetch, win.view});
    busy.enable({win.view});
    EXPECT_EQ(win.w.focusWidget(), win.close);
    EXPECT_FALSE(win.fetch->isEnabled());
  }
}

// The focus is given back once, by the enabling that follows the disabling
// that moved it. A window may enable its controls again when nothing of its
// own was waiting (an answer to no request of its own); the focus the
// operator has put somewhere meanwhile stays there, whether the first
// enabling gave it back or not.
TEST(BusyFocus, AnEnablingWithoutADisablingBeforeItMovesNoFocus) {
  const struct {
    const char* name;
    // What happens between the disabling and the second enabling, the
    // focus starting on fetch.
    std::function<void(Window&, ui::BusyFocus&)> between;
  } cases[] = {
      {"given back, then the operator goes to close",
       [](Window& win, ui::BusyFocus& busy) {
         busy.enable({win.fetch, win.view});
         ASSERT_EQ(win.w.focusWidget(), win.fetch);
         win.close->setFocus();
       }},
      {"moved by the operator before the enabling, then back on close",
       [](Window& win, ui::BusyFocus& busy) {
         win.edit->setFocus();
         busy.enable({win.fetch, win.view});
         ASSERT_EQ(win.w.focusWidget(), win.edit);
         win.close->setFocus();
       }},
      {"its widget enabled only later",
       [](Window& win, ui::BusyFocus& busy) {
         busy.enable({win.view});
         ASSERT_EQ(win.w.focusWidget(), win.close);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window win;
    ui::BusyFocus busy;
    win.fetch->setFocus();
    busy.disable({win.fetch, win.view});
    ASSERT_EQ(win.w.focusWidget(), win.close);
    c.between(win, busy);
    busy.enable({win.fetch, win.view});
    EXPECT_TRUE(win.fetch->isEnabled());
    EXPECT_EQ(win.w.focusWidget(), win.close);
  }
}

}  // namespace
