#include "platform/ui/busy_focus.h"

#include <utility>

namespace ui {

void BusyFocus::disable(const std::vector<QWidget*>& widgets) {
  window_ = widgets.empty() || !widgets.front() ? nullptr : widgets.front()->window();
  had_ = window_ ? window_->focusWidget() : nullptr;
  for (QWidget* w : widgets)
    if (w) w->setEnabled(false);
  put_ = window_ ? window_->focusWidget() : nullptr;
  moved_ = had_ && put_ != had_;
}

void BusyFocus::enable(const std::vector<QWidget*>& widgets) {
  for (QWidget* w : widgets)
    if (w) w->setEnabled(true);
  // The focus is given back by the first enabling after the disabling that
  // moved it, or not at all: an enabling without a disabling before it (a
  // window that enables its controls when nothing of its own was waiting)
  // must not take the focus from where the operator has put it since.
  const bool moved = std::exchange(moved_, false);
  if (!moved) return;
  if (!window_ || !had_ || window_->focusWidget() != put_) return;  // the operator moved it since
  if (!had_->isEnabled() || !had_->isVisible() || had_->window() != window_) return;
  had_->setFocus(Qt::OtherFocusReason);
}

}  // namespace ui
