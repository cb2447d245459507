/*
 * Tests drive a TStretchHandle over a 400x300 parent whose target starts at (100, 80), 60x30, by
 * pressing, moving and releasing the left button on a grip or on the body. Attach sizes and shows
 * the handle around the target by its frame margins. Drags then move or resize only the handle,
 * within the parent or a confine rectangle and above a minimum size, while the target stays put
 * and OnMouseUp reports the button released. Each case re-attaches, since a drag leaves the handle
 * where it ended.
 */
#include "platform/ui/stretch_handle.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class StretchHandleTest : public ::testing::Test {
 protected:
  // Each released button is recorded in ups, so a test can check that one drag gives exactly one
  // left-button release.
  void SetUp() override {
    parent.resize(400, 300);
    target = new QWidget(&parent);
    target->setGeometry(100, 80, 60, 30);
    handle = new TStretchHandle(&parent);
    handle->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
      ups.push_back(b);
    };
    parent.show();
  }
  // Presses at a point of the handle, moves the mouse by `travel` and
  // releases it there (points follow the handle as it moves).
  void drag(QPoint from, QPoint travel) {
    // The start is kept in parent coordinates because the handle moves under the mouse, so every
    // later point is mapped back from the parent at the moment it is sent.
    const QPoint start = handle->mapToParent(from);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
    // The halfway move gives the handle a motion event before the final one, as a real drag would.
    QTest::mouseMove(handle, handle->mapFromParent(start + travel / 2));
    QTest::mouseMove(handle, handle->mapFromParent(start + travel));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, handle->mapFromParent(start + travel));
  }
  QPoint grip(TStretchHandle::Grip g) const {
    // The point sits half a grip in from the edges so it lands inside the grip; None falls to the
    // default and hits the body at the centre.
    const int w = handle->width(), h = handle->height(), s = TStretchHandle::gripSize / 2;
    switch (g) {
      case TStretchHandle::TopLeft: return {s, s};
      case TStretchHandle::BottomRight: return {w - 1 - s, h - 1 - s};
      case TStretchHandle::Right: return {w - 1 - s, h / 2};
      case TStretchHandle::Top: return {w / 2, s};
      case TStretchHandle::Left: return {s, h / 2};
      default: return {w / 2, h / 2};
    }
  }

  QWidget parent;
  QWidget* target = nullptr;
  TStretchHandle* handle = nullptr;
  std::vector<Qt::MouseButton> ups;
};

TEST_F(StretchHandleTest, AttachFramesTheTargetAndDetachLetsItGo) {
  EXPECT_FALSE(handle->Attached());
  EXPECT_FALSE(handle->isVisible());
  handle->setFrameMargins({3, 3, 2, 2});
  handle->Attach(target);
  EXPECT_TRUE(handle->Attached());
  EXPECT_TRUE(handle->isVisible());
  EXPECT_EQ(handle->target(), target);
  // Margins are left, top, right, bottom: x 100-3=97, y 80-3=77, width 60+3+2=65, height
  // 30+3+2=35.
  EXPECT_EQ(handle->geometry(), QRect(97, 77, 65, 35));
  handle->Detach();
  EXPECT_FALSE(handle->Attached());
  EXPECT_FALSE(handle->isVisible());
  handle->Attach(target);
  delete target;
  // Deleting the target detaches the handle without a Detach call.
  EXPECT_FALSE(handle->Attached()) << "a target that is gone is not framed";
}

TEST_F(StretchHandleTest, GripsAndBodyAreHitWhereTheyAreDrawn) {
  handle->setFrameMargins({0, 0, 0, 0});
  handle->Attach(target);  // 60 x 30
  EXPECT_EQ(handle->gripAt({0, 0}), TStretchHandle::TopLeft);
  EXPECT_EQ(handle->gripAt({59, 29}), TStretchHandle::BottomRight);
  EXPECT_EQ(handle->gripAt({30, 0}), TStretchHandle::Top);
  EXPECT_EQ(handle->gripAt({0, 15}), TStretchHandle::Left);
  EXPECT_EQ(handle->gripAt({30, 15}), TStretchHandle::None);
  // (15, 8) lies off every edge, so it is body, not grip.
  EXPECT_EQ(handle->gripAt({15, 8}), TStretchHandle::None);
}

TEST_F(StretchHandleTest, DragsMoveOrSizeTheFrameWithinItsLimits) {
  struct Case {
    const char* what;
    TStretchHandle::Grip grip;
    QPoint travel;
    QRect expected;
  } cases[] = {
      {"body moves", TStretchHandle::None, {30, 20}, {130, 100, 60, 30}},
      {"bottom-right grows", TStretchHandle::BottomRight, {40, 10}, {100, 80, 100, 40}},
      {"right edge shrinks to the minimum, not below", TStretchHandle::Right, {-200, 0}, {100, 80, 12, 30}},
      {"top-left stays on the left side", TStretchHandle::TopLeft, {100, 100}, {148, 100, 12, 10}},
      {"top edge stops at the parent", TStretchHandle::Top, {0, -500}, {100, 0, 60, 110}},
      {"body stops at the parent's right and bottom", TStretchHandle::None, {900, 900}, {340, 270, 60, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Target, margins and attachment are reset because the previous case left the handle moved or
    // resized.
    target->setGeometry(100, 80, 60, 30);
    handle->setFrameMargins({0, 0, 0, 0});
    handle->Attach(target);
    ups.clear();
    drag(grip(c.grip), c.travel);
    EXPECT_EQ(handle->geometry(), c.expected);
    EXPECT_EQ(target->geometry(), QRect(100, 80, 60, 30)) << "the owner moves the target";
    EXPECT_EQ(ups, std::vector<Qt::MouseButton>{Qt::LeftButton});
  }
}

TEST_F(StretchHandleTest, ConfinedToAGivenRectangle) {
  handle->setFrameMargins({0, 0, 0, 0});
  handle->setConfine(QRect(50, 50, 200, 100));
  handle->Attach(target);
  drag(grip(TStretchHandle::None), {-300, -300});
  // The body stops at the confine's top-left (50, 50); the grown frame then stops at its right and
  // bottom, 250 and 150, giving 200x100.
  EXPECT_EQ(handle->geometry(), QRect(50, 50, 60, 30));
  drag(grip(TStretchHandle::BottomRight), {500, 500});
  EXPECT_EQ(handle->geometry(), QRect(50, 50, 200, 100));
}

TEST_F(StretchHandleTest, AFramePartlyOutsideIsNotPulledIn) {
  handle->setFrameMargins({0, 0, 0, 0});
  target->setGeometry(370, 80, 60, 30);  // 30 pixels beyond the parent's right
  handle->Attach(target);
  drag(grip(TStretchHandle::None), {0, 0});
  EXPECT_EQ(handle->geometry(), QRect(370, 80, 60, 30)) << "a click changes nothing";
  drag(grip(TStretchHandle::None), {10, 5});
  // Moving right would take it further out, so x stays at 370 while y still follows by 5.
  EXPECT_EQ(handle->geometry(), QRect(370, 85, 60, 30)) << "no further out";
  drag(grip(TStretchHandle::None), {-50, 0});
  EXPECT_EQ(handle->geometry(), QRect(320, 85, 60, 30));
  target->setGeometry(370, 80, 60, 30);
  handle->Attach(target);
  drag(grip(TStretchHandle::Left), {-20, 0});
  EXPECT_EQ(handle->geometry(), QRect(350, 80, 80, 30)) << "the far edge stays where it was";
  target->setGeometry(100, 80, 8, 30);  // smaller than the minimum
  handle->Attach(target);
  drag(grip(TStretchHandle::None), {0, 0});
  // A frame already below the minimum is not grown by a click.
  EXPECT_EQ(handle->geometry(), QRect(100, 80, 8, 30));
}

TEST_F(StretchHandleTest, NothingHappensWhileDetached) {
  QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(25, 25));
  EXPECT_TRUE(ups.empty());
}

}  // namespace
