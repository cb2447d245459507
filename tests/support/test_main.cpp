// Test main: every test program runs with a QApplication on the offscreen
// platform, so widgets can be built, shown and driven without a display.
//
// A test that expects a message box installs its own scripted seam. Under
// it lies one that fails the running test on any box or question instead
// of opening a real one, which on the offscreen platform would wait forever.
#include "support/scripted_seam.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

class NoBoxSeam final : public ui::MessageSeam {
 public:
  void beep() override { quiet_.beep(); }
  void information(const QString& caption, const QString& text) override { unexpected("box", caption, text); }
  bool question(const QString& caption, const QString& text, const QString&, const QString&) override {
    unexpected("question", caption, text);
    return false;
  }
  void systemError(const QString& caption, const QString& text) override { unexpected("error box", caption, text); }
  std::unique_ptr<ui::Progress> openProgress(const QString& caption, long long maximum) override {
    return quiet_.openProgress(caption, maximum);
  }

 private:
  static void unexpected(const char* what, const QString& caption, const QString& text) {
    ADD_FAILURE() << "unexpected " << what << " (the test installed no seam): " << caption.toStdString() << ": "
                  << text.toStdString();
  }
  testsupport::ScriptedSeam quiet_;
};

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  NoBoxSeam noBoxes;
  ui::installSeam(&noBoxes);
  const int rc = RUN_ALL_TESTS();
  ui::installSeam(nullptr);
  return rc;
}
