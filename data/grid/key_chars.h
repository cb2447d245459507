#pragma once
// The character a key press types, as the grid and its editor see it: one
// control code (Enter 13, Tab 9, Escape 27, Backspace 8, Ctrl+letter 1..26)
// or the GB2312 bytes of the typed text.
#include <QString>
#include <string>

class QKeyEvent;

enum class KeyChars { None, Typed, Refused };

// Fills chars for a key press. Refused: the text has no GB2312 form; bad
// (when given) receives the character.
KeyChars KeyEventChars(const QKeyEvent* e, std::string& chars, QString* bad = nullptr);
// The GB2312 bytes of typed or composed text; false when it has no GB2312
// form, and bad (when given) receives the first character refused.
bool TextChars(const QString& text, std::string& chars, QString* bad = nullptr);
