#pragma once
// A dialog's confirming button (its 确定/OK, or the button that plays that
// part, such as 开始) is its default: Return and Enter from an edit, a spin
// box, a list, a drop-down or a check box press it. The keyboard rules
// (keyboard_conventions.h) make it the default when the dialog is shown, so
// a form need not set a default of its own. One that does keeps it, and the
// rule leaves it alone: the message box, whose first button's caption its
// caller chooses, and the grid's print dialog "数据打印", whose default is
// its 确定 as the rule would choose. A window with no confirming button has
// no default, and Return there presses only the focused button.
class QDialog;
class QPushButton;

namespace ui {

// Marks a button whose caption is not 确定/OK as its dialog's confirming
// button (开始, 设 置, 申请...). Once, where the button is made.
void markConfirming(QPushButton* button);

// The dialog's confirming button, or none: the one marked, else a button
// with the accept role of a button box, else the one captioned 确定 or OK
// (mnemonic and spaces aside). Only the dialog's own buttons count, not those
// of a dialog it owns; a hidden button does not count.
QPushButton* confirmingButton(const QDialog* dialog);

// Makes the confirming button the dialog's default, unless the dialog has a
// default already (Qt's own dialogs and message boxes choose theirs).
void defaultToConfirming(QDialog* dialog);

}  // namespace ui
