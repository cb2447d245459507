/*
 * Repaints the client area from a point down and right, and releases the editor from a cell that
 * is being removed.
 */
#include "tables/control/cbetab.h"

#include "tables/control/qz_edit.h"

#include <algorithm>

void TCBETAB::invalidateClient(int x, int y) {
  const QRect client = clientArea();
  // A point left of or above the client area starts the repaint at the area's edge.
  const QRect stale(QPoint(std::max(x, client.left()), std::max(y, client.top())), client.bottomRight());
  if (stale.isValid()) update(stale);
}

void TCBETAB::cellRemoved(std::int32_t slot) {
  if (editorCell_ != slot) return;
  editorCell_ = noSlot;
  editorLoaded_.clear();
  if (!editorBox_ && editor) editor->hide();
  update();
}
