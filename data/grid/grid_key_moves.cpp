#include "data/grid/grid_key_moves.h"

#include <QtCore/qnamespace.h>

#include <algorithm>

namespace {

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::max(lo, std::min(v, hi)); }

// One Tab step forwards or backwards, wrapping at the row ends and at the
// last and first scrolling row.
void TabStep(const KeyMoveInput& in, CellCoord& c, bool back) {
  if (!back) {
    if (c.X < in.ColCount - 1) {
      ++c.X;
    } else {
      c.X = in.FixedCols;
      c.Y = c.Y < in.RowCount - 1 ? c.Y + 1 : in.FixedRows;
    }
  } else {
    if (c.X > in.FixedCols) {
      --c.X;
    } else {
      c.X = in.ColCount - 1;
      c.Y = c.Y > in.FixedRows ? c.Y - 1 : in.RowCount - 1;
    }
  }
}

}  // namespace

KeyMoveResult GridKeyMove(const KeyMoveInput& in, int key, bool ctrl, bool shift, bool alt) {
  KeyMoveResult r;
  CellCoord cur = in.Cur;
  CellCoord tl = in.TopLeft;
  const bool rowSelect = in.Options & goRowSelect;
  const int32_t pageWidth = std::max(1, in.LastFullVisibleCol - in.TopLeft.X);
  const int32_t pageHeight = std::max(1, in.LastFullVisibleRow - in.TopLeft.Y);
  if (ctrl) {
    switch (key) {
      case Qt::Key_Up: --tl.Y; break;
      case Qt::Key_Down: ++tl.Y; break;
      case Qt::Key_Left:
        if (!rowSelect) {
          cur.X -= pageWidth;
          tl.X -= pageWidth;
        }
        break;
      case Qt::Key_Right:
        if (!rowSelect) {
          cur.X += pageWidth;
          tl.X += pageWidth;
        }
        break;
      case Qt::Key_PageUp: cur.Y = in.TopLeft.Y; break;
      case Qt::Key_PageDown: cur.Y = in.LastFullVisibleRow; break;
      case Qt::Key_Home: cur = {in.FixedCols, in.FixedRows}; break;
      case Qt::Key_End: cur = {in.ColCount - 1, in.RowCount - 1}; break;
      default: break;
    }
  } else {
    switch (key) {
      case Qt::Key_Up: --cur.Y; break;
      case Qt::Key_Down: ++cur.Y; break;
      case Qt::Key_Left:
        if (rowSelect) --cur.Y;
        else --cur.X;
        break;
      case Qt::Key_Right:
        if (rowSelect) ++cur.Y;
        else ++cur.X;
        break;
      case Qt::Key_PageUp:
        cur.Y -= pageHeight;
        tl.Y -= pageHeight;
        break;
      case Qt::Key_PageDown:
        cur.Y += pageHeight;
        tl.Y += pageHeight;
        break;
      case Qt::Key_Home:
        if (rowSelect) cur.Y = in.FixedRows;
        else cur.X = in.FixedCols;
        break;
      case Qt::Key_End:
        if (rowSelect) cur.Y = in.RowCount - 1;
        else cur.X = in.ColCount - 1;
        break;
      case Qt::Key_Tab:
      case Qt::Key_Backtab: {
        if (alt) break;
        const bool back = key == Qt::Key_Backtab || shift;
        const int32_t startCol = cur.X;
        // The first step goes the asked way; Shift then counts as released,
        // so the steps past columns that are no Tab stop always go forwards
        // (a Shift+Tab onto such a column thus comes back to where it
        // started). The starting column ends the walk after a full round.
        bool stepBack = back;
        for (int32_t guard = 0; guard <= in.ColCount; ++guard) {
          TabStep(in, cur, stepBack);
          stepBack = false;
          if (!in.ColTabStop || in.ColTabStop(cur.X) || cur.X == startCol) break;
        }
        if (back) r.ShiftReleased = true;
        break;
      }
      case Qt::Key_F2: r.OpenEditor = true; break;
      default: break;
    }
  }
  r.TopLeft = {Clamp(tl.X, in.FixedCols, std::max(in.FixedCols, in.MaxTopLeft.X)),
               Clamp(tl.Y, in.FixedRows, std::max(in.FixedRows, in.MaxTopLeft.Y))};
  r.Cur = {Clamp(cur.X, in.FixedCols, in.ColCount - 1), Clamp(cur.Y, in.FixedRows, in.RowCount - 1)};
  return r;
}
