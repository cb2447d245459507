// The layout control's mouse: the cursor over the open cell's edges and the
// table, the line tools' drags, moving the whole table, dragging the open
// cell's right or bottom edge, block selection with auto-scrolling, and the
// click on a supplementary-item box in data entry. What a press or a hover
// means is decided in layout_hit_test.cpp; here it is applied and shown.
#include "tables/control/cbetab.h"

#include "data/grid/grid_scroll_codes.h"
#include "platform/ui/stretch_handle.h"
#include "tables/control/layout_hit_test.h"
#include "tables/control/qz_edit.h"

#include <QCursor>
#include <QMouseEvent>
#include <QTimer>

using namespace layoutmouse;

// Both scroll positions go to 0 with a range of 400 each, and the origin goes to 0. The scroll
// rectangle takes one past the client area's right and bottom, because QRect's right() and
// bottom() name the last pixel inside.
int TCBETAB::init() {
  hPos = 0;
  hMax = 400;
  vPos = 0;
  vMax = 400;
  originX = originY = 0;
  const QRect c = clientArea();
  scrollRect = {c.left(), c.top(), c.right() + 1, c.bottom() + 1};
  canvasFont_ = {"Fixedsys", 16};
  scrollBarsChanged();
  return 1;
}

void TCBETAB::wireEditorMouse() {
  // The editor passes the mouse messages it gets to pointerEvent, so a press over the editor takes
  // the same path as a press on the control.
  editor->onParentMouse = [this](int message, QPoint p, Qt::MouseButtons held) { pointerEvent(message, p, held); };
}

// Choosing a tool closes the open cell. MouseMove and MouseUp read mode 5 as inserting a vertical
// line, 6 as inserting a horizontal line and 7 as moving the table.
void TCBETAB::SetMsg(int mode) {
  editMode = mode;
  if (activeCell != noSlot) UnActiveCell(activeCell);
  activeCell = noSlot;
}

// The hit is kept in curSlot as well as returned.
std::int32_t TCBETAB::isLocate(int x, int y) {
  curSlot = cellAt(*this, x, y, true);
  return curSlot;
}

// Pressing the open cell again keeps it open. Any other cell closes the old one and opens the new
// one. A point on no cell closes the open cell and returns 0.
int TCBETAB::Locate(int x, int y) {
  if (!firstLine) return 0;
  const std::int32_t slot = cellAt(*this, x, y, false);
  if (slot == noSlot) {
    if (activeCell != noSlot) UnActiveCell(activeCell);
    return 0;
  }
  if (slot != activeCell) {
    if (activeCell != noSlot) UnActiveCell(activeCell);
    activeCell = slot;
    ActiveCell(slot);
  }
  clearBlock();
  // State 4 makes later moves grow a block from this cell, and MouseUp ends it.
  hitState = 4;
  return 1;
}

int TCBETAB::LocateBorder(int x, int y) {
  const Hover h = hoverAt(*this, x, y);
  // State 2 is the right edge (horizontal split cursor) and 3 is the bottom edge (vertical split
  // cursor). Any other hover clears the state.
  if (h.hitState == 2 || h.hitState == 3) {
    setCursor(h.hitState == 2 ? Qt::SplitHCursor : Qt::SplitVCursor);
    hitState = h.hitState;
    return 1;
  }
  unsetCursor();
  hitState = 0;
  return 0;
}

void TCBETAB::WMSetCursor() {
  // In display mode the cursor and state stay as they are.
  if (displayMode) return;
  // The state starts from 0 on each hover. The hand and default zones leave it there, and only the
  // two edge zones carry the hover's state to the next press.
  hitState = 0;
  const Hover h = hoverAt(*this, mousePos.x, mousePos.y);
  switch (h.zone) {
    case CursorZone::Hand: setCursor(Qt::PointingHandCursor); return;
    case CursorZone::RightEdge: setCursor(Qt::SplitHCursor); break;
    case CursorZone::BottomEdge: setCursor(Qt::SplitVCursor); break;
    case CursorZone::Default: unsetCursor(); return;
  }
  hitState = h.hitState;
  // The pointer is put exactly onto the edge, so a press there drags the
  // edge from where it is.
  if (h.snapX != mousePos.x || h.snapY != mousePos.y) {
    QCursor::setPos(mapToGlobal(QPoint(h.snapX, h.snapY)));
    mousePos = {h.snapX, h.snapY};
  }
}

void TCBETAB::SearchBlock(int x0, int y0, int x1, int y1) {
  // The control is repainted only when the search finds cells.
  if (!searchBlock(*this, x0, y0, x1, y1).empty()) update();
}

void TCBETAB::clearBlock() {
  if (!blockSelected) return;
  ClearBlock();
  update();
}

// The line feedback is shown or not; removing it draws nothing when none
// shows, so a drag that found no cell leaves no stray line behind.
void TCBETAB::showDragLine() {
  dragShown_ = QLine(dragLine[0], dragLine[1], dragLine[2], dragLine[3]);
  update();
}

void TCBETAB::hideDragLine() {
  if (!dragShown_) return;
  dragShown_.reset();
  update();
}

void TCBETAB::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
  const Press p = pressAt(*this, x, y);
  // In display mode the only press that acts is a click on an item box, and only when a handler is
  // set.
  if (displayMode) {
    if (p.action == PressAction::ItemClick && onItemClick) {
      onItemClick();
      update();
    }
    return;
  }
  auto lineOver = [&](std::int32_t slot, bool vertical) {
    bx c;
    if (!readVMMCell(slot, c)) return;
    const LayoutRect r = clientRect(*this, c.rect(), true);
    dragLine = vertical ? std::array<std::int32_t, 4>{x, r.top, x, r.bottom}
                        : std::array<std::int32_t, 4>{r.left, y, r.right, y};
    showDragLine();
  };
  switch (p.action) {
    case PressAction::MoveTable:
      // The outline starts at the table's rectangle. grabOffset keeps the pointer's place inside
      // it: a press at (120,80) on a table whose corner is at (100,50) gives (20,30).
      moveRect = tableRect;
      grabPoint = {x, y};
      grabOffset = {x - moveRect.left, y - moveRect.top};
      lastPoint = {x, y};
      moveSize = {moveRect.right - moveRect.left, moveRect.bottom - moveRect.top};
      // The outline is drawn with XOR, so drawing it again at the same place removes it.
      DrawXORRect(moveRect.left, moveRect.top, moveRect.right, moveRect.bottom);
      dragging = 1;
      return;
    case PressAction::InsertVerticalLine:
    case PressAction::InsertHorizontalLine:
      dragging = 1;
      // A press on no cell starts the drag with no line. MouseMove shows one once the pointer is
      // over a cell.
      if (p.cell != noSlot) lineOver(p.cell, p.action == PressAction::InsertVerticalLine);
      return;
    default: break;
  }
  // Moving the table and inserting lines get this far only past the first switch, so they leave
  // the handles and the open box alone.
  if (stretchHandle && stretchHandle->Attached()) stretchHandle->Detach();
  UnActiveEditBox();
  switch (p.action) {
    case PressAction::EditTextBox: ActiveEditBox(textBoxes[static_cast<std::size_t>(p.box)].get()); return;
    case PressAction::EditItemBox:
      if (activeCell != noSlot) UnActiveCell(activeCell);
      ActiveEditBox(itemBoxes[static_cast<std::size_t>(p.box)].get());
      attachHandlesToEditor();
      return;
    case PressAction::SelectBlock: {
      // A block starts only on a cell. The timer is made once and then reused; each tick it calls
      // TimerBorder.
      if (!Locate(x, y)) return;
      if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { TimerBorder(); });
      }
      timer->setInterval(timerInterval);
      timer->start();
      bx a;
      readVMMCell(activeCell, a);
      anchorRect = a.rect();
      // Both block corners start one pixel inside the anchor cell's top-left corner.
      blockFrom = blockTo = {anchorRect.left + 1, anchorRect.top + 1};
      return;
    }
    case PressAction::DragRightEdge:
    case PressAction::DragBottomEdge: {
      // dragging is set even when no cell is open. No line then shows, and MouseUp's edge case
      // changes nothing.
      dragging = 1;
      bx a;
      if (activeCell == noSlot || !readVMMCell(activeCell, a)) return;
      const LayoutRect r = clientRect(*this, a.rect(), false);
      // The right edge gives a vertical line at the cell's right spanning its height; the bottom
      // edge gives a horizontal line along its bottom.
      dragLine = p.action == PressAction::DragRightEdge
                     ? std::array<std::int32_t, 4>{r.right, r.top, r.right, r.bottom}
                     : std::array<std::int32_t, 4>{r.left, r.bottom, r.right, r.bottom};
      showDragLine();
      return;
    }
    default: return;
  }
}

void TCBETAB::extendBlock(int x, int y) {
  const QRect c = clientArea();
  // TimerBorder reads these bits: 1 scrolls right, 2 down, 4 left and 8 up.
  autoScroll = autoScrollBits(x - c.left(), y - c.top(), c.width(), c.height());
  // The pointer is taken into table coordinates by removing the scroll origin.
  const Block b = blockFor(anchorRect, {x - originX, y - originY});
  blockFrom = b.from;
  blockTo = b.to;
  SearchBlock(blockFrom.x, blockFrom.y, blockTo.x, blockTo.y);
}

void TCBETAB::MouseMove(Qt::KeyboardModifiers, int x, int y) {
  if (displayMode) return;
  if (editMode == 7 && dragging) {
    // The table cannot be moved left of or above table position 0.
    if (x - grabOffset.x < 0 || y - grabOffset.y < 0) return;
    // The old outline is removed and the new one drawn at the same size, placed by the grab
    // offset.
    DrawXORRect(moveRect.left, moveRect.top, moveRect.right, moveRect.bottom);
    lastPoint = {x, y};
    moveRect = {x - grabOffset.x, y - grabOffset.y, x - grabOffset.x + moveSize.x, y - grabOffset.y + moveSize.y};
    DrawXORRect(moveRect.left, moveRect.top, moveRect.right, moveRect.bottom);
  } else if ((editMode == 5 || editMode == 6) && dragging) {
    // Over no cell, the last line shown stays where it was.
    const std::int32_t slot = isLocate(x, y);
    bx c;
    if (slot == noSlot || !readVMMCell(slot, c)) return;
    hideDragLine();
    const LayoutRect r = clientRect(*this, c.rect(), true);
    dragLine = editMode == 5 ? std::array<std::int32_t, 4>{x, r.top, x, r.bottom}
                             : std::array<std::int32_t, 4>{r.left, y, r.right, y};
    showDragLine();
  } else if (dragging && (hitState == 2 || hitState == 3) && activeCell != noSlot) {
    hideDragLine();
    // An edge drag moves only the line's x for the right edge, or only its y for the bottom edge.
    if (hitState == 2) dragLine[0] = dragLine[2] = x;
    else dragLine[1] = dragLine[3] = y;
    showDragLine();
  } else if (hitState == 4) {
    extendBlock(x, y);
  }
}

void TCBETAB::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
  if (displayMode) return;
  if (editMode == 7 && dragging) {
    DrawXORRect(moveRect.left, moveRect.top, moveRect.right, moveRect.bottom);
    if (firstLine) {
      // The layout shifts by the distance from the first line's corner to the outline's new
      // corner. The mode then returns to 0, so each move needs the tool chosen again.
      LocateChange(moveRect.left - firstLine->left, moveRect.top - firstLine->y);
      GetRect();
    }
    update();
    editMode = 0;
    dragging = 0;
    return;
  }
  if ((editMode == 5 || editMode == 6) && dragging) {
    const std::int32_t slot = isLocate(x, y);
    hideDragLine();
    // A release on no cell inserts nothing but still ends the tool. The cell found is read into
    // curCell before the insert.
    if (slot != noSlot && readVMMCell(slot, curCell)) {
      if (editMode == 5) bInsertShortVolLine(x);
      else bInsertShorthx(y);
      update();
    }
    editMode = 0;
    dragging = 0;
    return;
  }
  switch (hitState) {
    case 2:
    case 3:
      hideDragLine();
      if (activeCell != noSlot) {
        // The release point gives the new right edge or bottom edge of the open cell.
        if (hitState == 2) rightExtend(x, activeCell);
        else downExtend(y, activeCell);
      }
      break;
    case 4: {
      const std::vector<std::int32_t> chosen = selectedCells(*this);
      if (!chosen.empty()) blockSelected = 1;
      // A click without moving leaves the open cell alone, not selected.
      if (chosen.size() == 1 && chosen.front() == activeCell) {
        pool().at(activeCell)->selected = 0;
        blockSelected = 0;
        update();
      }
      break;
    }
    default: break;
  }
  hitState = 0;
  dragging = 0;
  if (timer) timer->stop();
  autoScroll = 0;
}

void TCBETAB::TimerBorder() {
  if (hitState != 4) return;
  // The origin is kept so the code can tell whether any scroll really moved.
  const int wasX = originX, wasY = originY;
  // Each tick scrolls a page in every direction whose bit is set.
  if (autoScroll & 1) WMHScroll(scPageDown, 0);
  if (autoScroll & 2) WMVScroll(scPageDown, 0);
  if (autoScroll & 4) WMHScroll(scPageUp, 0);
  if (autoScroll & 8) WMVScroll(scPageUp, 0);
  // The cells that scrolled in under the held pointer join the block.
  if (originX != wasX || originY != wasY) extendBlock(mousePos.x, mousePos.y);
}

void TCBETAB::mousePressEvent(QMouseEvent* e) {
  // The press, move and release events all go through pointerEvent, the same way as messages from
  // the editor.
  pointerEvent(qzMouseDown, e->position().toPoint(), e->buttons());
}

void TCBETAB::mouseMoveEvent(QMouseEvent* e) { pointerEvent(qzMouseMove, e->position().toPoint(), e->buttons()); }

void TCBETAB::mouseReleaseEvent(QMouseEvent* e) {
  pointerEvent(qzMouseUp, e->position().toPoint(), e->buttons());
}

void TCBETAB::pointerEvent(int message, QPoint p, Qt::MouseButtons held) {
  // The position is stored first, because WMSetCursor, TimerBorder and cancelDrag's callers read
  // mousePos.
  mousePos = {p.x(), p.y()};
  switch (message) {
    // Every press and release is handled as the left button with no modifiers, whatever was really
    // pressed.
    case qzMouseDown: MouseDown(Qt::LeftButton, Qt::NoModifier, p.x(), p.y()); return;
    case qzMouseUp: MouseUp(Qt::LeftButton, Qt::NoModifier, p.x(), p.y()); return;
    case qzMouseMove:
      // On a move, any held button means a drag and no button means a hover.
      if (held != Qt::NoButton) {
        MouseMove(Qt::NoModifier, p.x(), p.y());
        return;
      }
      // A drag still under way with no button held lost its release: it
      // changes nothing.
      if (dragging || hitState == 4) cancelDrag();
      WMSetCursor();
      return;
    default: return;
  }
}

void TCBETAB::cancelDrag() {
  // Only a table move has an outline on screen; it is removed here because MouseUp will not remove
  // it.
  if (editMode == 7 && dragging)
    DrawXORRect(moveRect.left, moveRect.top, moveRect.right, moveRect.bottom);
  hideDragLine();
  // A block selection keeps the cells it reached.
  if (hitState == 4) blockSelected = selectedCells(*this).empty() ? 0 : 1;
  hitState = 0;
  dragging = 0;
  // Stopping the timer and clearing the bits ends auto-scrolling, so no tick grows the block after
  // the drag ends.
  if (timer) timer->stop();
  autoScroll = 0;
}

void TCBETAB::hideEvent(QHideEvent* e) {
  // A closed window scrolls no more and gets no release of a drag under
  // way: the drag ends without changing the layout.
  cancelDrag();
  QWidget::hideEvent(e);
}
