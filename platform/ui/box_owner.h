#pragma once
// Where a message box stands: in front of every window of the program, the
// always-on-top ones (the check viewer, the print dialog, progress windows)
// included, and owned by the window the operator was working in. A box is
// modal and takes the keyboard; under another window of the program the
// operator would see nothing and the keys would do nothing visible. It is
// not above other programs: a window of another program the operator
// activates goes over it as over the program's other windows (unless the
// box stands on an always-on-top window of the program, which that window
// keeps above them all).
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

// A window on the screen the operator can work in now: a real window (no
// menu or tip), shown, not minimised, and not blocked by a modal window.
bool workableWindow(const QWidget* w);

// Makes box (a window not yet shown, owned by its owner) stand above every
// window of the program while it is up, and no higher: the window manager
// keeps a window above the one it is transient for and in that window's
// layer, so box is made transient for an always-on-top window of the
// program that is up, the one worked in last, when its owner is not one of
// them nor owned by one (else it stays transient for its owner). It never
// takes the always-on-top state itself.
void keepAboveProgramWindows(QWidget* box);

}  // namespace ui
