#pragma once
// Forms with a single border and no border icons: a title bar holding the
// caption and nothing else (no system menu, no minimise, maximise or close
// box), and a size the operator cannot drag, so there is nothing to
// maximise either. Read from the window flags Qt hands the window system
// and from the form as it is shown.
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct BorderlessRow {
  std::string name;
  std::function<std::unique_ptr<QWidget>()> make;  // built, not shown
};

// A row's form of class W, built with args.
template <class W, class... Args>
std::function<std::unique_ptr<QWidget>()> makeForm(Args... args) {
  return [=] { return std::unique_ptr<QWidget>(new W(args...)); };
}

// The title bar icons the window asks for, by name ("" when none).
inline std::string borderIconsOf(Qt::WindowFlags flags) {
  const struct {
    Qt::WindowType hint;
    const char* name;
  } icons[] = {{Qt::WindowSystemMenuHint, "system menu"},    {Qt::WindowMinimizeButtonHint, "minimise"},
               {Qt::WindowMaximizeButtonHint, "maximise"},   {Qt::WindowCloseButtonHint, "close"},
               {Qt::WindowContextHelpButtonHint, "help"},    {Qt::WindowFullscreenButtonHint, "full screen"}};
  std::string out;
  for (const auto& icon : icons)
    if (flags.testFlag(icon.hint)) out += std::string(out.empty() ? "" : ", ") + icon.name;
  return out;
}

// The shown form w has a caption, no border icons and a fixed size.
inline ::testing::AssertionResult hasNoBorderIcons(const QWidget& w) {
  const Qt::WindowFlags flags = w.windowFlags();
  if (!flags.testFlag(Qt::CustomizeWindowHint) || !flags.testFlag(Qt::WindowTitleHint))
    return ::testing::AssertionFailure() << "the title bar is Qt's default, with every icon";
  if (const std::string icons = borderIconsOf(flags); !icons.empty())
    return ::testing::AssertionFailure() << "border icons: " << icons;
  if (w.minimumSize() != w.maximumSize())
    return ::testing::AssertionFailure() << "the size is not fixed (" << w.minimumWidth() << "x" << w.minimumHeight()
                                         << " to " << w.maximumWidth() << "x" << w.maximumHeight() << ")";
  return ::testing::AssertionSuccess();
}

// Shows every row's form and checks it.
inline void expectNoBorderIcons(const std::vector<BorderlessRow>& rows) {
  for (const BorderlessRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<QWidget> w = row.make();
    ASSERT_TRUE(w);
    w->show();
    EXPECT_TRUE(hasNoBorderIcons(*w));
    w->hide();
  }
}

}  // namespace testsupport
