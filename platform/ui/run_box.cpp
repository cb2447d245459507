#include "platform/ui/run_box.h"

#include "platform/ui/box_owner.h"

#include <QPointer>

namespace ui::detail {

bool runBox(QDialog* box, const std::function<bool(QDialog&)>& chosen) {
  QPointer<QDialog> up = box;
  keepAboveProgramWindows(box);
  box->exec();
  if (!up) return false;
  const bool first = chosen && chosen(*box);
  delete box;
  return first;
}

}  // namespace ui::detail
