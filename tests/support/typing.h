#pragma once
// Typing a text as a keyboard with an input method does: one key press per
// character, carrying the character, so Chinese characters arrive as typed
// ones (QTest's key clicks carry Latin-1 only).
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace testsupport {

inline void typeText(QWidget* w, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

// The text as one input method's commit.
inline void commitText(QWidget* w, const QString& text) {
  QInputMethodEvent commit(QString(), {});
  commit.setCommitString(text);
  QApplication::sendEvent(w, &commit);
}

// Key by key (keys no layout names, as a character an input method or a
// remapped key gives), or as one commit; then the events it caused are run.
inline void typeOrCommit(QWidget* w, const QString& text, bool composed) {
  if (composed) {
    commitText(w, text);
  } else {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w, &release);
    }
  }
  QApplication::processEvents();
}

}  // namespace testsupport
