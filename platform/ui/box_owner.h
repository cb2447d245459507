#pragma once
// Where a message box stands: in front of every window of the program, the
// always-on-top ones (the check viewer, the print dialog, progress windows)
// included, and owned by the window the operator was working in. A box is
// modal and takes the keyboard; under another window the operator would
// see nothing and the keys would do nothing visible.
class QWidget;

namespace ui {

// The window a box opened now belongs to: the active window. When none is
// active (a dialog has just closed and the window manager has not yet
// handed the keyboard on), the visible window the operator worked in last
// that no modal window blocks; else the topmost modal window; else a
// visible window no modal window blocks, always-on-top ones first. Never a
// hidden window (a progress window put aside for the box); null when no
// window is visible.
QWidget* boxOwner();

// Keeps box (a window not yet shown) in front of every window of the
// program, always-on-top ones included.
void standInFront(QWidget* box);

}  // namespace ui
