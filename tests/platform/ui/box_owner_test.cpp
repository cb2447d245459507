// A box belongs to the window the operator was working in: the active one;
// with none active (a dialog has just closed), the window worked in last
// that is still on the screen and that no modal window blocks.
#include "platform/ui/box_owner.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

namespace {

bool activate(QWidget& w) {
  w.show();
  w.activateWindow();
  return QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }, 2000);
}

// No window active: the one active is closed.
bool noneActive(QWidget& active) {
  active.hide();
  return QTest::qWaitFor([] { return !QApplication::activeWindow(); }, 2000);
}

TEST(BoxOwner, TheWindowWorkedInLastThatIsStillThere) {
  QWidget main;
  QWidget other;
  QWidget viewer(&main, Qt::Window | Qt::WindowStaysOnTopHint);
  ASSERT_TRUE(activate(main));
  EXPECT_EQ(ui::boxOwner(), &main);
  ASSERT_TRUE(activate(viewer));
  ASSERT_TRUE(activate(other));
  ASSERT_TRUE(activate(viewer));

  QDialog print(&viewer);
  ASSERT_TRUE(activate(print));
  EXPECT_EQ(ui::boxOwner(), &print);
  ASSERT_TRUE(noneActive(print));
  EXPECT_EQ(ui::boxOwner(), &viewer) << "not the window worked in last";
  viewer.hide();
  EXPECT_EQ(ui::boxOwner(), &other) << "a hidden window or one worked in earlier";
  other.hide();
  EXPECT_EQ(ui::boxOwner(), &main);
  main.hide();
  EXPECT_EQ(ui::boxOwner(), nullptr);
}

// A modal window blocks the windows it does not own: a box opened with
// none active goes to it (or to a window it owns) and not to a window the
// operator worked in before it came up.
TEST(BoxOwner, NeverAWindowTheModalWindowBlocks) {
  QWidget main;
  QWidget other;
  ASSERT_TRUE(activate(main));
  QDialog input(&main);
  input.setModal(true);
  ASSERT_TRUE(activate(input));
  QWidget viewer(&input, Qt::Window | Qt::WindowStaysOnTopHint);
  ASSERT_TRUE(activate(viewer));
  other.show();  // shown later, yet blocked
  QDialog print(&viewer);
  ASSERT_TRUE(activate(print));
  ASSERT_TRUE(noneActive(print));
  EXPECT_EQ(ui::boxOwner(), &viewer);
  viewer.hide();
  EXPECT_EQ(ui::boxOwner(), &input);
}

}  // namespace
