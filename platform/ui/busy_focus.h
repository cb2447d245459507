#pragma once
// Widgets disabled while a request or long work runs. Qt moves the keyboard
// focus on from a widget it disables, so without help the focus would stay
// wherever it landed (often a window's close button, which the next Return
// then presses). BusyFocus notes where the focus was and where the disabling
// put it; when the widgets are enabled again the focus goes back, unless the
// operator moved it meanwhile.
#include <QPointer>
#include <QWidget>

#include <vector>

namespace ui {

class BusyFocus {
 public:
  // Disables the widgets, noting the window's focus widget before and after.
  void disable(const std::vector<QWidget*>& widgets);
  // Enables the widgets; the focus goes back to the widget that had it when
  // it left only because of the disabling (the window's focus is still where
  // the disabling put it) and that widget can take it again. Only the first
  // enabling after such a disabling moves the focus; any later one, with no
  // disabling between, leaves it where it is.
  void enable(const std::vector<QWidget*>& widgets);

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> had_;    // the focus widget before the disabling
  QPointer<QWidget> put_;    // where the disabling put the focus (may be none)
  bool moved_ = false;       // the last disabling moved the focus and no enabling followed yet
};

}  // namespace ui
