// The grid base's keyboard and mouse: key moves, typed characters, input
// methods, selecting, sizing and moving with the mouse, the drag timer and
// the feedback lines drawn while sizing and moving.
#include "data/grid/qz_custom_grid.h"

#include "data/grid/grid_key_moves.h"
#include "data/grid/grid_scroll_codes.h"
#include "data/grid/inplace_edit.h"
#include "data/grid/edit_refusals.h"
#include "data/grid/key_chars.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "platform/ui/one_line.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

// ---------------------------------------------------------------------------
// Keyboard

void TQZ_CustomGrid::KeyDown(int& Key, Qt::KeyboardModifiers Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
  // OnKeyDown and GridAcceptsKey can set Key to 0, and a zero key moves nothing and opens nothing.
  if (Key && !GridAcceptsKey(Key, Shift)) Key = 0;
  if (!Key) return;
  // One layout gives GridKeyMove everything it reads, so the move is worked out from a single
  // snapshot of the grid.
  const GridLayout l = ComputeLayout();
  KeyMoveInput in;
  in.Cur = curCell_;
  in.TopLeft = topLeft_;
  in.ColCount = colCount_;
  in.RowCount = rowCount_;
  in.FixedCols = fixedCols_;
  in.FixedRows = fixedRows_;
  in.LastFullVisibleCol = l.Horz.LastFullVisibleCell;
  in.LastFullVisibleRow = l.Vert.LastFullVisibleCell;
  in.MaxTopLeft = {LastTopLeftFor(l.Horz, colCount_ - 1), LastTopLeftFor(l.Vert, rowCount_ - 1)};
  in.Options = options_;
  if (colTabStops_.Present()) in.ColTabStop = [this](int32_t c) { return GetColTabStop(c); };
  const bool shift = Shift & Qt::ShiftModifier;
  const KeyMoveResult r =
      GridKeyMove(in, Key, Shift & Qt::ControlModifier, shift, Shift & Qt::AltModifier);
  if (r.OpenEditor) SetEditorActive(true);
  if (r.TopLeft != topLeft_) SetTopLeft(r.TopLeft.X, r.TopLeft.Y);
  // The third argument is true without Shift, or when GridKeyMove reports Shift released.
  if (r.Cur != curCell_) FocusCellAt(r.Cur.X, r.Cur.Y, !shift || r.ShiftReleased);
}

void TQZ_CustomGrid::KeyPress(unsigned char& Key) {
  // Without goAlwaysShowEditor, Enter (13) toggles the editor and is consumed by zeroing Key; with
  // it, Enter passes through untouched.
  if (!(options_ & goAlwaysShowEditor) && Key == 13) {
    if (editorActive_)
      CloseEditor();
    else
      OpenEditor();
    Key = 0;
  }
}

void TQZ_CustomGrid::WMChar(const std::string& chars) {
  if (chars.empty()) return;
  const unsigned char first = static_cast<unsigned char>(chars[0]);
  // Backspace (8) or any byte from 32 up, which takes in GB2312 lead bytes, opens the editor with
  // the whole decoded string.
  if ((options_ & goEditing) && (first == 8 || first >= 32)) {
    OpenEditorWithChar(text::decode(chars));
    return;
  }
  // Otherwise each byte goes to KeyPress on its own, so a carriage return (13) reaches the Enter
  // toggle.
  for (char c : chars) {
    unsigned char k = static_cast<unsigned char>(c);
    KeyPress(k);
  }
}

bool TQZ_CustomGrid::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Tab and Backtab are taken here, before the base class would use them to move focus away, so
    // they reach KeyDown as cell moves; without goTabs, or with goRowSelect, they leave the grid.
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && (options_ & goTabs) &&
        !(options_ & goRowSelect)) {
      keyPressEvent(k);
      return true;
    }
  }
  return QAbstractScrollArea::event(e);
}

void TQZ_CustomGrid::keyPressEvent(QKeyEvent* e) {
  const int key0 = e->key();
  const bool passOn = key0 == Qt::Key_Escape ||
                      ((key0 == Qt::Key_Return || key0 == Qt::Key_Enter) && !(options_ & goEditing));
  Guarded([&] {
    int key = key0;
    // KeyDown runs first; the characters of the same event are then read from the event itself and
    // go to WMChar, or are reported when they are not GB2312.
    KeyDown(key, e->modifiers());
    std::string chars;
    QString bad;
    switch (KeyEventChars(e, chars, &bad)) {
      case KeyChars::Typed: WMChar(chars); break;
      case KeyChars::Refused: tellNotGb2312(bad); break;
      case KeyChars::None: break;
    }
  });
  // Escape, and Enter when the grid does not edit, also reach the window.
  if (passOn)
    e->ignore();
  else
    e->accept();
}

void TQZ_CustomGrid::keyReleaseEvent(QKeyEvent* e) {
  Guarded([&] {
    int key = e->key();
    KeyUp(key, e->modifiers());
  });
  e->accept();
}

void TQZ_CustomGrid::inputMethodEvent(QInputMethodEvent* e) {
  // What an input method commits opens the editor with it: one line.
  const QString commit = ui::oneLine(e->commitString());
  if (!commit.isEmpty()) {
    Guarded([&] {
      std::string chars;
      QString bad;
      if (TextChars(commit, chars, &bad))
        WMChar(chars);
      else
        tellNotGb2312(bad);
    });
  }
  e->accept();
}

QVariant TQZ_CustomGrid::inputMethodQuery(Qt::InputMethodQuery q) const {
  // Input methods are enabled only when the grid edits, since only then does committed text open
  // the editor.
  if (q == Qt::ImEnabled) return (options_ & goEditing) != 0;
  return QAbstractScrollArea::inputMethodQuery(q);
}

// ---------------------------------------------------------------------------
// Mouse

namespace {

TQZ_CustomGrid::MouseButton ButtonOf(Qt::MouseButton b) {
  return b == Qt::RightButton ? TQZ_CustomGrid::mbRight
         : b == Qt::MiddleButton ? TQZ_CustomGrid::mbMiddle
                                 : TQZ_CustomGrid::mbLeft;
}

}  // namespace

void TQZ_CustomGrid::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  lastMousePos_ = p;
  Guarded([&] { MouseDown(ButtonOf(e->button()), e->modifiers(), p.x(), p.y(), false); });
  // Stored after MouseDown, which may have created or reloaded the editor, so the editor holds
  // this press's time.
  if (inplaceEditor_ && e->button() == Qt::LeftButton)
    inplaceEditor_->ClickTime = static_cast<qint64>(e->timestamp());
  UpdateCursor(p);
}

void TQZ_CustomGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  lastMousePos_ = p;
  Guarded([&] { MouseDown(ButtonOf(e->button()), e->modifiers(), p.x(), p.y(), true); });
}

void TQZ_CustomGrid::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  lastMousePos_ = p;
  Guarded([&] { MouseMove(e->modifiers(), p.x(), p.y()); });
  UpdateCursor(p);
}

void TQZ_CustomGrid::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  lastMousePos_ = p;
  Guarded([&] { MouseUp(ButtonOf(e->button()), e->modifiers(), p.x(), p.y()); });
  UpdateCursor(p);
}

void TQZ_CustomGrid::UpdateCursor(QPoint pos) {
  // Outside a drag the pointer is hit-tested, so the split cursor shows over a line that can be
  // sized; during a drag the drag's state decides.
  uint8_t state = mouseState_;
  if (state == msNormal) state = SizingHitTest(ComputeLayout(), options_, pos.x(), pos.y()).State;
  if (state == msRowSizing)
    viewport()->setCursor(Qt::SplitVCursor);
  else if (state == msColSizing)
    viewport()->setCursor(Qt::SplitHCursor);
  else
    viewport()->unsetCursor();
}

void TQZ_CustomGrid::MouseDown(MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y, bool Double) {
  // Any press first hides the editor, writing its text back, even for right and middle buttons or
  // when focus is then refused.
  HideInplace();
  if (focusPolicy() != Qt::NoFocus && !HasActiveFocus()) setFocus(Qt::MouseFocusReason);
  if (!HasActiveFocus()) return;
  if (Button != mbLeft) return;
  if (Double) {
    DblClick();
    return;
  }
  const GridLayout l = ComputeLayout();
  const SizingHit hit = SizingHitTest(l, options_, X, Y);
  // A hit on a sizing line starts sizing and draws the line (kind 1) at once; no cell is selected.
  mouseState_ = hit.State;
  sizingIndex_ = hit.Index;
  sizingPos_ = hit.LinePos;
  sizingOffset_ = hit.Offset;
  if (mouseState_ != msNormal) {
    SetFeedbackLine(1);
    return;
  }
  const CellCoord c{LocateCell(l.Horz, X), LocateCell(l.Vert, Y)};
  if (c.X >= fixedCols_ && c.Y >= fixedRows_) {
    if (options_ & goEditing) {
      // A press on the current cell opens the editor; on another cell it moves there and
      // SyncEditor loads that cell.
      if (c == curCell_) {
        OpenEditor();
      } else {
        SetCurrent(c.X, c.Y, true, true);
        SyncEditor();
      }
      Click();
    } else {
      // Without editing the press starts a selection drag, which TimerTick keeps extending while
      // the pointer is held past an edge; Shift moves only the anchor.
      mouseState_ = msSelecting;
      dragTimer_.start();
      if (Shift & Qt::ShiftModifier)
        SetAnchor(c);
      else
        SetCurrent(c.X, c.Y, true, true);
    }
  } else if ((options_ & goRowMoving) && c.X >= 0 && c.X < fixedCols_ && c.Y >= fixedRows_) {
    mouseState_ = msRowMoving;
    dragFrom_ = dragTo_ = c.Y;
    SetFeedbackLine(2);
    dragTimer_.start();
  } else if ((options_ & goColMoving) && c.Y >= 0 && c.Y < fixedRows_ && c.X >= fixedCols_) {
    mouseState_ = msColMoving;
    dragFrom_ = dragTo_ = c.X;
    SetFeedbackLine(2);
    dragTimer_.start();
  }
}

void TQZ_CustomGrid::MouseMove(Qt::KeyboardModifiers, int X, int Y) {
  GridLayout l = ComputeLayout();
  switch (mouseState_) {
    case msSelecting:
    case msRowMoving:
    case msColMoving: {
      const CellCoord c{LocateCell(l.Horz, X), LocateCell(l.Vert, Y)};
      // The tracked cell may be one past the last fully visible cell, so a partly shown cell at
      // the edge can be reached.
      if (c.X >= fixedCols_ && c.Y >= fixedRows_ && c.X <= l.Horz.LastFullVisibleCell + 1 &&
          c.Y <= l.Vert.LastFullVisibleCell + 1) {
        if (mouseState_ == msSelecting) {
          if (c != anchorCell_) SetAnchor(c);
        } else if (mouseState_ == msColMoving) {
          DragStep(X, c.X, true, l);
        } else {
          DragStep(Y, c.Y, false, l);
        }
      }
      break;
    }
    case msColSizing:
    case msRowSizing:
      // The old line is erased before sizingPos_ changes, since FeedbackRect reads it;
      // sizingOffset_ from the hit test is added back to the pointer position.
      SetFeedbackLine(0);
      sizingPos_ = (mouseState_ == msColSizing ? X : Y) + sizingOffset_;
      SetFeedbackLine(1);
      break;
    default: break;
  }
}

void TQZ_CustomGrid::DragStep(int32_t mouse, int32_t cell, bool horizontal, GridLayout& l) {
  const AxisLayout& a = horizontal ? l.Horz : l.Vert;
  // At the first grid cell with the pointer over the title area, or at the last cell with it past
  // the grid, there is nowhere to go, so the marker stays.
  if (cell == dragTo_) return;
  if (dragTo_ == a.FirstGridCell && mouse < a.FixedBoundary) return;
  if (dragTo_ == a.GridCellCount - 1 && mouse > a.GridBoundary) return;
  // Erased before dragTo_ changes, since FeedbackRect places the marker from dragTo_.
  SetFeedbackLine(0);
  const int bar = horizontal ? 0 : 1;
  if (mouse < a.FixedBoundary) {
    // Over the title area the grid scrolls back one line unless already at the first grid cell,
    // and the target becomes that cell; l is recomputed so the caller sees the new layout.
    if (dragTo_ > a.FirstGridCell) {
      ApplyScrollCode(bar, scLineUp, 0);
      l = ComputeLayout();
    }
    cell = a.FirstGridCell;
  } else if (mouse >= a.FullVisBoundary) {
    // Past the fully visible cells it scrolls on one line only once the target is the last fully
    // visible cell and more cells remain.
    if (dragTo_ == a.LastFullVisibleCell && dragTo_ < a.GridCellCount - 1) {
      ApplyScrollCode(bar, scLineDown, 0);
      l = ComputeLayout();
    }
    cell = a.LastFullVisibleCell;
  } else if (cell < 0) {
    cell = dragTo_;
  }
  dragTo_ = cell;
  SetFeedbackLine(2);
}

void TQZ_CustomGrid::MouseUp(MouseButton, Qt::KeyboardModifiers Shift, int X, int Y) {
  // Reset's destructor ends the drag on every path, exceptions included: state back to normal,
  // timer stopped, marker kind cleared.
  struct Reset {
    TQZ_CustomGrid* g;
    ~Reset() {
      g->mouseState_ = msNormal;
      g->dragTimer_.stop();
      g->feedback_ = 0;
    }
  } reset{this};
  switch (mouseState_) {
    case msSelecting:
      MouseMove(Shift, X, Y);
      dragTimer_.stop();
      SyncEditor();
      Click();
      break;
    case msColSizing:
    case msRowSizing: {
      const GridLayout l = ComputeLayout();
      SetFeedbackLine(0);
      const bool cols = mouseState_ == msColSizing;
      const AxisLayout& a = cols ? l.Horz : l.Vert;
      int32_t start = a.FixedBoundary;
      // start is the sized cell's leading edge: FixedBoundary 50, FirstGridCell 1, sizingIndex_ 3,
      // extents 60 and 70 and line width 1 give 50+61+71 = 182, and sizingPos_ 250 then sets 68.
      for (int32_t i = a.FirstGridCell; i < sizingIndex_; ++i) start += a.Extent(i) + a.EffectiveLineWidth;
      const int32_t size = sizingPos_ - start;
      // A size of 1 or less, with the line dragged onto or before the cell's start, leaves the
      // cell as it was.
      if (size > 1) {
        if (cols)
          SetColWidths(sizingIndex_, size);
        else
          SetRowHeights(sizingIndex_, size);
      }
      break;
    }
    case msColMoving:
    case msRowMoving:
      SetFeedbackLine(0);
      dragTimer_.stop();
      if (dragFrom_ != dragTo_) {
        if (mouseState_ == msColMoving)
          RelocateColumn(dragFrom_, dragTo_);
        else
          RelocateRow(dragFrom_, dragTo_);
      }
      SyncEditor();
      break;
    default: SyncEditor(); break;
  }
}

void TQZ_CustomGrid::TimerTick() {
  // The timer carries no position, so the last pointer position stored by the mouse handlers is
  // used; only selecting and moving drags react.
  if (mouseState_ != msSelecting && mouseState_ != msColMoving && mouseState_ != msRowMoving) return;
  const QPoint pt = lastMousePos_;
  GridLayout l = ComputeLayout();
  const CellCoord c{LocateCell(l.Horz, pt.x()), LocateCell(l.Vert, pt.y())};
  if (mouseState_ == msColMoving) {
    DragStep(pt.x(), c.X, true, l);
  } else if (mouseState_ == msRowMoving) {
    DragStep(pt.y(), c.Y, false, l);
  } else {
    // Over the title area the selection steps back, beyond the fully visible cells it steps on,
    // and between the two it does nothing.
    int dirs = 0;
    if (pt.x() < l.Horz.FixedBoundary)
      dirs |= ScrollLeft;
    else if (pt.x() > l.Horz.FullVisBoundary)
      dirs |= ScrollRight;
    if (pt.y() < l.Vert.FixedBoundary)
      dirs |= ScrollUp;
    else if (pt.y() > l.Vert.FullVisBoundary)
      dirs |= ScrollDown;
    if (dirs) AutoScrollStep(dirs);
  }
}

void TQZ_CustomGrid::AutoScrollStep(int Directions) {
  CellCoord a = anchorCell_;
  // Each tick moves the anchor one cell per flagged direction within the non-fixed cells; an
  // anchor already at the limit stays and nothing is redrawn.
  if ((Directions & ScrollLeft) && a.X > fixedCols_) --a.X;
  if ((Directions & ScrollRight) && a.X < colCount_ - 1) ++a.X;
  if ((Directions & ScrollUp) && a.Y > fixedRows_) --a.Y;
  if ((Directions & ScrollDown) && a.Y < rowCount_ - 1) ++a.Y;
  if (a != anchorCell_) SetAnchor(a);
}

void TQZ_CustomGrid::Click() {
  if (OnClick) OnClick();
}

void TQZ_CustomGrid::DblClick() {
  if (OnDblClick) OnDblClick();
}

// ---------------------------------------------------------------------------
// Feedback lines: the sizing line and the move marker are state painted
// over the cells; changing them repaints the strip they cover.

QRect TQZ_CustomGrid::FeedbackRect() const {
  const QRect client = viewport()->rect();
  if (feedback_ == 1) {
    if (mouseState_ == msColSizing) return QRect(sizingPos_ - 1, 0, 3, client.height());
    return QRect(0, sizingPos_ - 1, client.width(), 3);
  }
  if (feedback_ == 2) {
    if (mouseState_ == msColMoving) {
      const QRect r = CellScreenRect(dragTo_, 0);
      // The marker stands at the target's far edge when moving forward and its near edge when
      // moving back: dragFrom_ 2, dragTo_ 5 and a target at left 300, width 80 give x 380 and a
      // strip from 377 to 383.
      const int x = dragFrom_ < dragTo_ ? r.left() + r.width() : r.left();
      return QRect(x - 3, 0, 7, client.height());
    }
    const QRect r = CellScreenRect(0, dragTo_);
    const int y = dragFrom_ < dragTo_ ? r.top() + r.height() : r.top();
    return QRect(0, y - 3, client.width(), 7);
  }
  return {};
}

void TQZ_CustomGrid::SetFeedbackLine(int kind) {
  // The strip is repainted before and after the kind changes, so the old marker is erased and the
  // new one drawn; callers pass 0 before changing the position it is drawn from.
  viewport()->update(FeedbackRect());
  feedback_ = kind;
  viewport()->update(FeedbackRect());
}
