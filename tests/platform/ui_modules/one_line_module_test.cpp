// A box of a loaded module that pastes by the one-line rule itself, in a
// program whose own copy of the rule watches every window: the program's
// copy leaves the box alone (it never takes the module's check for its
// own), and the box's paste runs the module's check once.
#include "platform/ui/one_line.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <dlfcn.h>

namespace {

TEST(OneLineAcrossModules, AModulesBoxPastesThroughItsOwnCheckOnce) {
  ui::installOneLineBoxes();
  void* module = dlopen(ONE_LINE_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(module) << dlerror();
  using Make = QLineEdit* (*)(QWidget*, int*);
  auto make = reinterpret_cast<Make>(dlsym(module, "makeCheckedBox"));
  ASSERT_TRUE(make);
  {
    QWidget window;
    int checks = 0;
    QLineEdit* box = make(&window, &checks);
    window.show();
    box->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("ab\ncd"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("AB"));
    EXPECT_EQ(checks, 1);
    QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(box->text(), QStringLiteral("ABAB"));
    EXPECT_EQ(checks, 2);
  }
  // The module's code is gone with it only after its widgets are.
  dlclose(module);
}

}  // namespace
