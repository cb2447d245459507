#pragma once
// A field's leave step: the check of what the field holds and what leaving it
// does when the check passes (a name rebuilt, a code's text shown, a typed
// value stored). A field (an edit, a box, a grid) declares its step once; it
// then runs once whenever the field is left, however that happens:
// - the focus moving to another control (Tab, a key that moves, a click, a
//   mnemonic, a call of setFocus);
// - a mnemonic of another control, before that control acts;
// - the confirming key (Return, Enter) that presses the dialog's default
//   button, before the button acts (a field that keeps Return for itself, as
//   a grid does, is left by Return its own way);
// - the window's close, from whatever way: its close button, Esc, the title
//   bar, close(), and accept(), reject() and done() of a dialog;
// - a control of the window that acts without taking the focus, before it
//   acts: a click on a button that takes no focus (a tool bar's), the key of
//   an action or of a shortcut, the wheel on a drop-down, a spin box or a
//   slider, an item chosen from a menu (by the mouse or by Return).
// A step that refuses has told the operator why: the field keeps the focus
// with what was typed, the click or key that would have left it does nothing
// (a button is not left drawn pressed, a menu closes, the double click that
// follows a refused click is dropped untold), and the window stays open. A
// dialog whose close was refused keeps its result and sends none of
// accepted(), rejected() and finished().
//
// A click on a label or an empty part of a window leaves no field: nothing
// acts there. An Alt chord that reaches a widget was no mnemonic: it types
// nothing anywhere (Ctrl+Alt, AltGr on some layouts, still types).
// A window whose close is always allowed and stores nothing closes by every
// way out without asking its fields.
//
// Switching to another window, or a pop-up of the field's own (a menu, a
// completion list, a dialog opened by the step itself), does not leave the
// field.
#include <functional>

class QAbstractButton;
class QWidget;

namespace ui {

// Returns true when the field may be left, false when it refused.
using LeaveStep = std::function<bool()>;

enum class ReturnKey {
  Confirms,  // Return from the field presses the dialog's default button
  Kept,      // the field uses Return itself (a grid moves between its cells)
};

// Declares (or replaces) the field's leave step; it lives as long as the
// field. An empty step removes it (a field going away drops its step first).
void setLeaveStep(QWidget* field, LeaveStep step, ReturnKey returnKey = ReturnKey::Confirms);

enum class LeaveFor {
  Work,   // a button's own work that moves no focus (a save by a key)
  Close,  // the window is being left (nothing to do where it closes freely)
};

// Runs the leave step of the field that holds the window's focus, for a way
// of leaving it that moves no focus. True when no field is held, when its
// step passed, or when it already passed for the event being handled now.
bool leaveFocusedField(QWidget* window, LeaveFor why = LeaveFor::Work);

// The window closes by every way out without asking its fields; a click on
// closeButton, or its mnemonic, leaves no field either.
void setCloseAlwaysAllowed(QWidget* window, QAbstractButton* closeButton = nullptr);

}  // namespace ui
