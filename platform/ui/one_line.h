#pragma once
// A one-line box holds one line. Every QLineEdit of a program (a plain box,
// the edit of an editable combo box or of a spin box, a grid's cell editor)
// takes a text that comes in whole, pasted (Ctrl+V, Shift+Insert, the
// context menu, the middle button's selection), dropped or committed by an
// input method, up to its first line break; every other control character
// left in it becomes a blank. A spreadsheet's cell copied as "123\r\n" so
// pastes as "123". A text that is empty after that pastes nothing. What is
// left goes on through the box's own checks as any paste does (a validator,
// a byte limit, the refusal of a character that cannot be stored) and is
// one undo step, as a paste is. Keys type no control character into a box
// anyway. Multi-line editors (QTextEdit, QPlainTextEdit) keep their lines.
#include <QClipboard>
#include <QString>

#include <functional>

class QKeyEvent;
class QMouseEvent;
class QLineEdit;

namespace ui {

// The line a one-line box takes from `text`: up to its first line break (LF,
// CR, VT, FF, NEL U+0085, U+2028, U+2029), every other control character
// (below U+0020, DEL, U+0080..U+009F) a blank.
QString oneLine(const QString& text);

// Installs the rule on the application (needs the application object).
// Installing again, also from another module in the same process, changes
// nothing.
void installOneLineBoxes();

// Pastes the clipboard's text (of `mode`) into the box by the rule, as the
// box's own paste would: it replaces the selection and is an undo step of
// its own. Nothing happens in a read-only box, or when no line is left.
void pasteOneLine(QLineEdit* box, QClipboard::Mode mode = QClipboard::Clipboard);

// When `key` is a paste key (QKeySequence::Paste; Ctrl+Shift+Insert pastes
// the selection where there is one), pastes by the rule, accepts the key and
// returns true; false for any other key.
bool pasteByKey(QLineEdit* box, QKeyEvent* key);

// When `e` is the release of the middle button over a box that may be
// typed into, where the windowing system keeps a selection: pastes the
// selection by the rule, lets the rest of the release happen as one that
// pastes nothing, and returns true; false for any other release.
bool pasteByMiddleButton(QLineEdit* box, QMouseEvent* e);

// Checks a line before it goes into the box; it may change the line, and
// returns false when the line is refused (having told the operator why).
using LineCheck = std::function<bool(QString& line)>;

// For a box whose own handling comes first (a grid's cell editor): every
// paste into it runs `check` on the line first, and the application's rule
// leaves the box's own events alone, so the box pastes by the rule itself:
// its keyPressEvent hands its paste keys to pasteByKey, its
// mouseReleaseEvent the middle button to pasteByMiddleButton, and its
// inputMethodEvent takes oneLine of a commit (it takes no drops and shows
// no menu). Called again, the check changes.
void checkPastedLines(QLineEdit* box, LineCheck check);

}  // namespace ui
