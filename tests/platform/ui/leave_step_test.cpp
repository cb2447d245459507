// A field's leave step runs once, the same whatever leaves the field: Tab, a
// click on another control, a mnemonic, the confirming key, Esc, the close,
// and accept(), reject() and done() of a plain dialog. A refusal keeps the
// window open on the field with its text, and what would have left the field
// does nothing.
#include "platform/ui/close_path_dialog.h"
#include "platform/ui/leave_step.h"
#include "support/pointer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// A dialog with the field `a` whose step refuses "no", a second field `b`, a
// button that acts, an OK and (for a window that closes freely) an exit.
struct Form {
  std::unique_ptr<QDialog> window;
  QLineEdit* a = nullptr;
  QLineEdit* b = nullptr;
  QPushButton* act = nullptr;
  QPushButton* ok = nullptr;
  QPushButton* exit = nullptr;
  int aSteps = 0, aLeft = 0, bSteps = 0, acted = 0;

  Form(bool closePath, bool freeClose) {
    window.reset(closePath ? new ui::ClosePathDialog : new QDialog);
    a = new QLineEdit(window.get());
    b = new QLineEdit(window.get());
    act = new QPushButton(QStringLiteral("&A.动作"), window.get());
    ok = new QPushButton(QStringLiteral("确定"), window.get());
    exit = new QPushButton(QStringLiteral("&X.退出"), window.get());
    auto* l = new QVBoxLayout(window.get());
    for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(act),
                       static_cast<QWidget*>(ok), static_cast<QWidget*>(exit)})
      l->addWidget(w);
    ok->setDefault(true);
    QObject::connect(act, &QPushButton::clicked, [this] { ++acted; });
    QObject::connect(ok, &QPushButton::clicked, window.get(), &QDialog::accept);
    QObject::connect(exit, &QPushButton::clicked, window.get(), &QWidget::close);
    ui::setLeaveStep(a, [this] {
      ++aSteps;
      if (a->text() == QLatin1String("no")) return false;
      ++aLeft;
      return true;
    });
    ui::setLeaveStep(b, [this] {
      ++bSteps;
      return true;
    });
    if (freeClose) ui::setCloseAlwaysAllowed(window.get(), exit);
    window->resize(300, 240);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    a->setFocus();
    a->setText(QString());
    QTest::keyClicks(a, QStringLiteral("no"));
  }

  void click(QWidget* w) {
    testsupport::Pointer pointer(*window);
    pointer.click(w->mapTo(window.get(), w->rect().center()));
  }
};

enum class Way { Tab, ClickButton, ClickField, Mnemonic, Return, KeypadEnter, Esc, Close, Accept, Reject, Done };

struct WayCase {
  const char* name;
  Way way;
};

const WayCase kWays[] = {
    {"Tab", Way::Tab},
    {"click on a button", Way::ClickButton},
    {"click on another field", Way::ClickField},
    {"mnemonic of a button", Way::Mnemonic},
    {"Return (the dialog's OK)", Way::Return},
    {"keypad Enter (the dialog's OK)", Way::KeypadEnter},
    {"Esc", Way::Esc},
    {"close()", Way::Close},
    {"accept()", Way::Accept},
    {"reject()", Way::Reject},
    {"done()", Way::Done},
};

void leave(Form& f, Way way) {
  switch (way) {
    case Way::Tab: QTest::keyClick(f.a, Qt::Key_Tab); break;
    case Way::ClickButton: f.click(f.act); break;
    case Way::ClickField: f.click(f.b); break;
    case Way::Mnemonic: QTest::keyClick(f.a, Qt::Key_A, Qt::AltModifier); break;
    case Way::Return: QTest::keyClick(f.a, Qt::Key_Return); break;
    case Way::KeypadEnter: QTest::keyClick(f.a, Qt::Key_Enter, Qt::KeypadModifier); break;
    case Way::Esc: QTest::keyClick(f.a, Qt::Key_Escape); break;
    case Way::Close: f.window->close(); break;
    case Way::Accept: f.window->accept(); break;
    case Way::Reject: f.window->reject(); break;
    case Way::Done: f.window->done(3); break;
  }
  // A mnemonic clicks its button a moment after it is pressed.
  QTest::qWait(way == Way::Mnemonic ? 250 : 0);
}

bool closes(Way way) { return way >= Way::Return; }

TEST(LeaveStep, ARefusalKeepsTheFieldWhateverLeavesIt) {
  for (const bool closePath : {false, true}) {
    for (const WayCase& w : kWays) {
      SCOPED_TRACE(std::string(closePath ? "close-path dialog, " : "dialog, ") + w.name);
      Form f(closePath, false);
      for (int attempt = 1; attempt <= 2; ++attempt) {
        leave(f, w.way);
        EXPECT_EQ(f.aSteps, attempt) << "the step runs once per leave, and again on the next";
        EXPECT_TRUE(f.window->isVisible());
        EXPECT_TRUE(f.a->hasFocus());
        EXPECT_EQ(f.a->text(), QStringLiteral("no"));
        EXPECT_EQ(f.acted, 0);
        EXPECT_FALSE(f.act->isDown());
        EXPECT_FALSE(f.ok->isDown());
        EXPECT_EQ(f.bSteps, 0);
      }
      // Keys go on working in the field.
      QTest::keyClick(f.a, Qt::Key_Backspace);
      QTest::keyClicks(f.a, QStringLiteral("k"));
      EXPECT_EQ(f.a->text(), QStringLiteral("nk"));
    }
  }
}

TEST(LeaveStep, AnAcceptedValueIsLeftOnceAndTheWayGoesOn) {
  for (const bool closePath : {false, true}) {
    for (const WayCase& w : kWays) {
      SCOPED_TRACE(std::string(closePath ? "close-path dialog, " : "dialog, ") + w.name);
      Form f(closePath, false);
      f.a->setText(QStringLiteral("yes"));
      leave(f, w.way);
      EXPECT_EQ(f.aSteps, 1);
      EXPECT_EQ(f.aLeft, 1);
      EXPECT_EQ(f.window->isVisible(), !closes(w.way));
      if (w.way == Way::Return || w.way == Way::KeypadEnter) {
        EXPECT_EQ(f.window->result(), QDialog::Accepted);
      }
      EXPECT_EQ(f.acted, w.way == Way::ClickButton || w.way == Way::Mnemonic ? 1 : 0);
      if (w.way == Way::Tab || w.way == Way::ClickField) {
        EXPECT_TRUE(f.b->hasFocus());
      }
    }
  }
}

// A dialog's accept(), reject() or done() that its field refuses changes
// nothing: the dialog stays open with the result it had, and sends none of
// accepted(), rejected() and finished(). Once the field passes, the same
// call (at once, before the event loop runs again) closes it and sends them.
TEST(LeaveStep, ARefusedCloseOfADialogSendsNothingAndKeepsItsResult) {
  const struct {
    const char* name;
    std::function<void(QDialog&)> call;
    int result, accepted, rejected;
  } calls[] = {
      {"accept()", [](QDialog& d) { d.accept(); }, QDialog::Accepted, 1, 0},
      {"reject()", [](QDialog& d) { d.reject(); }, QDialog::Rejected, 0, 1},
      {"done(3)", [](QDialog& d) { d.done(3); }, 3, 0, 0},
  };
  for (const bool closePath : {false, true}) {
    for (const auto& c : calls) {
      SCOPED_TRACE(std::string(closePath ? "close-path dialog, " : "dialog, ") + c.name);
      Form f(closePath, false);
      int accepted = 0, rejected = 0, finished = 0, finishedWith = -1;
      QObject::connect(f.window.get(), &QDialog::accepted, [&] { ++accepted; });
      QObject::connect(f.window.get(), &QDialog::rejected, [&] { ++rejected; });
      QObject::connect(f.window.get(), &QDialog::finished, [&](int r) {
        ++finished;
        finishedWith = r;
      });
      c.call(*f.window);
      EXPECT_EQ(f.aSteps, 1);
      EXPECT_TRUE(f.window->isVisible());
      EXPECT_EQ(f.window->result(), 0);
      EXPECT_EQ(accepted + rejected + finished, 0);
      f.a->setText(QStringLiteral("yes"));
      c.call(*f.window);
      EXPECT_FALSE(f.window->isVisible());
      EXPECT_EQ(f.window->result(), c.result);
      EXPECT_EQ(accepted, c.accepted);
      EXPECT_EQ(rejected, c.rejected);
      EXPECT_EQ(finished, 1);
      EXPECT_EQ(finishedWith, c.result);
    }
  }
}

// Return from a field presses nothing where the window has no default
// button, so nothing leaves the field.
TEST(LeaveStep, ReturnWithoutADefaultButtonLeavesNothing) {
  Form f(false, false);
  f.ok->setDefault(false);
  QTest::keyClick(f.a, Qt::Key_Return);
  EXPECT_EQ(f.aSteps, 0);
  EXPECT_TRUE(f.window->isVisible());
}

// A window whose close is always allowed closes by every way out without
// asking its fields; moving inside it still asks them.
TEST(LeaveStep, AWindowThatClosesFreelyAsksNoFieldOnTheWayOut) {
  const struct {
    const char* name;
    std::function<void(Form&)> leave;
  } ways[] = {
      {"click on the exit", [](Form& f) { f.click(f.exit); }},
      {"mnemonic of the exit", [](Form& f) { QTest::keyClick(f.a, Qt::Key_X, Qt::AltModifier), QTest::qWait(250); }},
      {"Esc", [](Form& f) { QTest::keyClick(f.a, Qt::Key_Escape); }},
      {"close()", [](Form& f) { f.window->close(); }},
      {"reject()", [](Form& f) { f.window->reject(); }},
  };
  for (const bool closePath : {false, true}) {
    for (const auto& w : ways) {
      SCOPED_TRACE(std::string(closePath ? "close-path dialog, " : "dialog, ") + w.name);
      Form f(closePath, true);
      w.leave(f);
      EXPECT_FALSE(f.window->isVisible());
      EXPECT_EQ(f.aSteps, 0);
    }
  }
  Form f(false, true);
  QTest::keyClick(f.a, Qt::Key_Tab);
  EXPECT_EQ(f.aSteps, 1);
  EXPECT_TRUE(f.a->hasFocus());
  f.click(f.act);
  EXPECT_EQ(f.aSteps, 2);
  EXPECT_EQ(f.acted, 0);
}

// A button's own work that moves no focus leaves the field itself, once.
TEST(LeaveStep, LeavingTheFocusedFieldByCodeRunsTheStepOnce) {
  Form f(false, false);
  EXPECT_FALSE(ui::leaveFocusedField(f.window.get()));
  EXPECT_EQ(f.aSteps, 1);
  f.a->setText(QStringLiteral("yes"));
  EXPECT_TRUE(ui::leaveFocusedField(f.window.get()));
  EXPECT_TRUE(ui::leaveFocusedField(f.window.get())) << "passed already for this event";
  EXPECT_EQ(f.aSteps, 2);
  f.window->close();
  EXPECT_EQ(f.aSteps, 2);
  EXPECT_FALSE(f.window->isVisible());
}

}  // namespace
