#include "platform/ui/busy_focus.h"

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
  if (!moved_) return;
  if (!window_ || !had_ || window_->focusWidget() != put_) return;  // the operator moved it since
  if (!had_->isEnabled() || !had_->isVisible() || had_->window() != window_) return;
  moved_ = false;
  had_->setFocus(Qt::OtherFocusReason);
}

}  // namespace ui
