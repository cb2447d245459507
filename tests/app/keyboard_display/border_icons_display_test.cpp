// The forms without border icons on a real display (Xvfb with openbox):
// their Motif hints ask the window manager for no minimise, maximise or
// close function and no window menu, and, being of one size, they are
// granted neither resizing nor maximising (_NET_WM_ALLOWED_ACTIONS).
// Openbox itself keeps its close and minimise icons on every dialog,
// whatever the hints ask.
#include "../keyboard/borderless_forms.h"
#include "../keyboard/demo_scene.h"
#include "support/x_display.h"

#include <QTest>

#include <algorithm>
#include <cstdint>

namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations.
constexpr std::uint32_t kHintsFunctions = 1, kHintsDecorations = 2;
constexpr std::uint32_t kFunctionAll = 1, kFunctionMinimise = 8, kFunctionMaximise = 16, kFunctionClose = 32;
constexpr std::uint32_t kDecorationAll = 1, kDecorationMenu = 16, kDecorationMinimise = 32, kDecorationMaximise = 64;

TEST(BorderIconsOnDisplay, TheFormsAskTheWindowManagerForNoIconsAndCannotBeResizedOrMaximised) {
  keyboardtest::Demo d("C10101");
  for (const testsupport::BorderlessRow& row : keyboardtest::borderlessForms(d.tableList)) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<QWidget> w = row.make();
    w->show();
    // The window manager has taken the window on once it says what it allows.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !support::windowProperty(w.get(), "_NET_WM_ALLOWED_ACTIONS").empty(); }, 3000));
    const auto hints = support::windowProperty(w.get(), "_MOTIF_WM_HINTS");
    ASSERT_GE(hints.size(), 3u);
    EXPECT_TRUE(hints[0] & kHintsFunctions) << "no functions named: every one allowed";
    EXPECT_EQ(hints[1] & (kFunctionAll | kFunctionMinimise | kFunctionMaximise | kFunctionClose), 0u)
        << "functions " << hints[1];
    if (hints[0] & kHintsDecorations) {
      EXPECT_EQ(hints[2] & (kDecorationAll | kDecorationMenu | kDecorationMinimise | kDecorationMaximise), 0u)
          << "decorations " << hints[2];
    }
    const auto allowed = support::windowProperty(w.get(), "_NET_WM_ALLOWED_ACTIONS");
    for (const char* action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
      EXPECT_EQ(std::count(allowed.begin(), allowed.end(), support::atomNamed(action)), 0) << action;
  }
}

}  // namespace
