#pragma once
// The desktop's keyboard rules that hold in every window of a program:
// Return and Enter on the keypad press the push or tool button that has the
// focus, in dialogs and plain windows alike. A dialog's default button is its
// confirming button (confirming_button.h), made so when the dialog is shown;
// Qt's implicit default, the first "auto-default" push button of a dialog, is
// off, so in a window with no confirming button Return from a list, an edit,
// a combo or a check box presses nothing by surprise. (The default takes
// Return whenever no push button has the focus.)
// A modal dialog that closes leaves the keyboard with the window below it
// (modal_focus_return.h).
namespace ui {

// Installs the rules on the application (needs the application object).
// Installing again, also from another module in the same process, changes
// nothing.
void installKeyboardConventions();

}  // namespace ui
