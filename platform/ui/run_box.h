#pragma once
// Running a message box: one made on the heap, owned by the window the
// operator was working in (boxOwner), is kept above the program's windows
// (keepAboveProgramWindows), shown modally, read once it is closed and
// deleted. Once it has closed, the window the operator was working in as it
// opened has the keyboard again, with the widget that had the focus in it,
// whatever window the box stood on. A box may go with its owner while it is
// up (the window closed from elsewhere); it is then neither read nor
// deleted again.
#include <QDialog>
#include <functional>

namespace ui {

namespace detail {
bool runBox(QDialog* box, const std::function<bool(QDialog&)>& chosen);
}  // namespace detail

// Runs box (not shown yet) as above.
inline void runBox(QDialog* box) { detail::runBox(box, {}); }

// Runs box (not shown yet) as above; true when chosen, called on the closed
// box, says so (a question's first button was pressed), false when the box
// went with its owner while it was up.
template <class Box, class Chosen>
bool runBox(Box* box, Chosen chosen) {
  return detail::runBox(box, [&chosen](QDialog& closed) { return chosen(static_cast<Box&>(closed)); });
}

}  // namespace ui
