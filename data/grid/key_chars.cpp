/*
 * Turns a key press or a text into the bytes the grid's filters judge: fixed control codes for
 * Enter, Tab, Escape and Backspace, 1 to 26 for Ctrl with a letter, or else the GB2312 bytes of
 * the text.
 */
#include "data/grid/key_chars.h"

#include "platform/text/gb2312.h"

#include <QKeyEvent>

bool TextChars(const QString& text, std::string& chars, QString* bad) {
  auto bytes = text::encode(text, bad);
  if (!bytes) return false;
  chars = std::move(*bytes);
  return true;
}

KeyChars KeyEventChars(const QKeyEvent* e, std::string& chars, QString* bad) {
  chars.clear();
  const auto mods = e->modifiers();
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: chars = "\r"; return KeyChars::Typed;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: chars = "\t"; return KeyChars::Typed;
    case Qt::Key_Escape: chars = "\x1b"; return KeyChars::Typed;
    case Qt::Key_Backspace: chars = "\b"; return KeyChars::Typed;
    default: break;
  }
  if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
    if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) {
      // Ctrl+A gives 1 and Ctrl+Z gives 26; Ctrl with any other key types nothing.
      chars = std::string(1, static_cast<char>(e->key() - Qt::Key_A + 1));
      return KeyChars::Typed;
    }
    return KeyChars::None;
  }
  const QString t = e->text();
  // Text that is empty or starts with a control character or DEL types nothing.
  if (t.isEmpty() || t.at(0).unicode() < 32 || t.at(0).unicode() == 127) return KeyChars::None;
  return TextChars(t, chars, bad) ? KeyChars::Typed : KeyChars::Refused;
}
