#pragma once
// Return from a dialog's first field, for a table of dialogs: in a dialog
// with a confirming button (确定/OK, 开始, 设 置...) it presses that button
// once; in a window without one it presses nothing and the window stays
// open. The button's own work is taken off it first (its click is only
// counted), so a row needs no more scene than the dialog's constructor does.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace testsupport {

struct ConfirmRow {
  std::string name;
  std::function<std::unique_ptr<QDialog>()> make;  // built, and prepared where it must be
  // Its confirming button; an empty function: the window has none.
  std::function<QPushButton*(QDialog*)> confirm;
};

// A row's dialog of class W, built with args; and its button member.
template <class W, class... Args>
std::function<std::unique_ptr<QDialog>()> make(Args... args) {
  return [=] { return std::unique_ptr<QDialog>(new W(args...)); };
}
template <class W>
std::function<QPushButton*(QDialog*)> button(QPushButton* W::*member) {
  return [member](QDialog* d) { return qobject_cast<W*>(d)->*member; };
}

// The field the focus is in when the dialog opens, else the first field in
// its Tab order (anything that takes the focus but a push or tool button).
inline QWidget* firstField(QDialog* d) {
  auto isField = [d](QWidget* w) {
    return w && w->window() == d && w != d && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
           w->isEnabled() && !qobject_cast<QPushButton*>(w) && !qobject_cast<QToolButton*>(w);
  };
  if (isField(QApplication::focusWidget())) return QApplication::focusWidget();
  for (QWidget* w = d->nextInFocusChain(); w && w != d; w = w->nextInFocusChain())
    if (isField(w)) return w;
  return nullptr;
}

// Return, and Enter on the keypad, from the row's first field.
inline void expectReturnFromTheFirstField(const ConfirmRow& row) {
  SCOPED_TRACE(row.name);
  std::unique_ptr<QDialog> d = row.make();
  ASSERT_TRUE(d);
  d->show();
  d->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
  QWidget* field = firstField(d.get());
  ASSERT_TRUE(field) << "no field";
  int pressed = 0;
  QPushButton* confirm = row.confirm ? row.confirm(d.get()) : nullptr;
  for (QPushButton* b : d->findChildren<QPushButton*>()) {
    QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(b, &QAbstractButton::clicked, [&pressed, b, confirm, &row] {
      ++pressed;
      EXPECT_EQ(b, confirm) << row.name << ": pressed " << b->text().toStdString();
    });
  }
  for (auto [key, modifier] : {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
    field->setFocus();
    QTest::keyClick(field, key, modifier);
  }
  EXPECT_EQ(pressed, confirm ? 2 : 0) << "from " << field->metaObject()->className();
  EXPECT_TRUE(d->isVisible());
}

}  // namespace testsupport
