#pragma once
// When modal dialogs close, the window below them is active again and has
// the keyboard. The window manager sees to that when one dialog closes; when
// two close in one go (a dialog whose OK also closes the dialog that opened
// it), it may read the second closing only after it has handed the keyboard
// on, and leave it with a window the remaining dialog blocks, or with none.
// So after such a closing the window that should hold the keyboard (the
// topmost modal dialog still open, else the window the dialogs belonged to)
// is activated, unless it or a window it owns is active already.
namespace ui {

// Installs the rule on the application (needs the application object).
// Installing again, also from another module in the same process, changes
// nothing.
void installModalFocusReturn();

}  // namespace ui
