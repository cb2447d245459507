// Moving the open cell to a neighbouring cell when the editor's caret
// leaves its text, and the open cell's text to and from the system
// clipboard. Navigation reaches the layout's own cells and crosses into an
// embedded record grid and out of it at the grid's edges; the grid's rows
// are its own to move through.
#include "tables/control/cbetab.h"

#include "data/grid/cb_grid.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/control/qz_edit.h"
#include "tables/control/qz_edit_core.h"
#include "tables/control/qz_edit_info.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void TCBETAB::wireNavigation() {
  editor->onParentMessage = [this](int message) {
    switch (message) {
      case qzMoveUp: CMCellMoveUp(); break;
      case qzMoveDown: CMCellMoveDown(); break;
      case qzMoveLeft: CMCellMoveLeft(); break;
      case qzMoveRight: CMCellMoveRight(); break;
      default: break;  // focus gained or lost: nothing to do
    }
  };
}

void TCBETAB::CMCellMoveUp() {
  if (activeCell != noSlot) TableItemUp();
}
void TCBETAB::CMCellMoveDown() {
  if (activeCell != noSlot) TableItemDown();
}
void TCBETAB::CMCellMoveLeft() {
  if (activeCell != noSlot) TableSHIFTTAB();
}
void TCBETAB::CMCellMoveRight() {
  if (activeCell != noSlot) TableTAB();
}

std::int32_t TCBETAB::GetDownCell(std::int32_t slot) const {
  bx c;
  if (!readVMMCell(slot, c) || !c.bottomLine) return noSlot;
  std::int32_t found = noSlot;
  walkTopChain(c.bottomLine->firstBelow, [&](std::int32_t s) {
    bx n;
    if (found == noSlot && readVMMCell(s, n) && n.left == c.left && n.right == c.right && n.top == c.bottom)
      found = s;
  });
  return found;
}

std::int32_t TCBETAB::GetUpCell(std::int32_t slot) const {
  bx c;
  if (!readVMMCell(slot, c) || !c.topLine) return noSlot;
  std::int32_t found = noSlot;
  walkBottomChain(c.topLine->firstAbove, [&](std::int32_t s) {
    bx n;
    if (found == noSlot && readVMMCell(s, n) && n.left == c.left && n.right == c.right && n.bottom == c.top)
      found = s;
  });
  return found;
}

void TCBETAB::moveActiveCell(std::int32_t to, int key) {
  const std::int32_t from = activeCell;
  if (to != noSlot && to == gridCell) {
    // The data-area cell holds the record grid, not a text of its own: the
    // grid takes the cursor, at the edge nearest the cell left.
    TCBGrid* grid = embeddedGrid();
    if (!grid) {
      ui::errorBeep();
      return;
    }
    UnActiveCell(from);
    activeCell = noSlot;
    switch (key) {
      case Qt::Key_Down: grid->First(); break;
      case Qt::Key_Up: grid->Last(); break;
      case Qt::Key_Right: grid->MoveCol(grid->firstDataCol); break;
      case Qt::Key_Left: grid->MoveCol(grid->ColCount() - 1); break;
      default: break;
    }
    grid->AcquireFocus();
    return;
  }
  if (to == noSlot) {
    ui::errorBeep();
    return;
  }
  if (to == from) return;
  UnActiveCell(from);
  activeCell = to;
  ActiveCell(to);
}

std::int32_t TCBETAB::neighbourCell(std::int32_t slot, int key) const {
  bx old;
  if (slot == noSlot || !readVMMCell(slot, old)) return noSlot;
  std::int32_t r = noSlot;
  switch (key) {
    case Qt::Key_Up:
      r = GetUpCell(slot);
      if (r == noSlot && old.topLine && old.topLine->firstAbove != noSlot) {
        // No cell of the same width above: the first one at or right of this
        // cell's left edge, else the leftmost.
        walkBottomChain(old.topLine->firstAbove, [&](std::int32_t s) {
          bx n;
          if (r == noSlot && readVMMCell(s, n) && n.left >= old.left) r = s;
        });
        if (r == noSlot) r = old.topLine->firstAbove;
      }
      break;
    case Qt::Key_Down:
      r = GetDownCell(slot);
      if (r == noSlot && old.bottomLine && old.bottomLine->firstBelow != noSlot) {
        walkTopChain(old.bottomLine->firstBelow, [&](std::int32_t s) {
          bx n;
          if (r == noSlot && readVMMCell(s, n) && n.left >= old.left) r = s;
        });
        if (r == noSlot) r = old.bottomLine->firstBelow;
      }
      break;
    case Qt::Key_Left:
      r = old.prevTop;
      if (r == noSlot) {
        // The last cell hanging from the line before this cell's top line.
        for (hx* l = firstLine; l; l = l->next) {
          if (l->next != old.topLine) continue;
          walkTopChain(l->firstBelow, [&](std::int32_t s) { r = s; });
          break;
        }
      }
      break;
    case Qt::Key_Right:
      r = old.nextTop;
      if (r == noSlot && old.bottomLine) r = old.bottomLine->firstBelow;
      break;
    default: break;
  }
  return r;
}

bool TCBETAB::leaveGrid(int key) {
  if (gridCell == noSlot) return false;
  const std::int32_t r = neighbourCell(gridCell, key);
  if (r == noSlot || r == gridCell) return false;
  activeCell = r;
  ActiveCell(r);
  return true;
}

void TCBETAB::TableItemUp() {
  if (activeCell != noSlot) moveActiveCell(neighbourCell(activeCell, Qt::Key_Up), Qt::Key_Up);
}

void TCBETAB::TableItemDown() {
  if (activeCell != noSlot) moveActiveCell(neighbourCell(activeCell, Qt::Key_Down), Qt::Key_Down);
}

void TCBETAB::TableSHIFTTAB() {
  if (activeCell != noSlot) moveActiveCell(neighbourCell(activeCell, Qt::Key_Left), Qt::Key_Left);
}

void TCBETAB::TableTAB() {
  if (activeCell != noSlot) moveActiveCell(neighbourCell(activeCell, Qt::Key_Right), Qt::Key_Right);
}

void TCBETAB::Copy() {
  if (activeCell == noSlot || !editor->core.info) return;
  // The whole text, however long (up to 50 lines of 255 bytes), its lines
  // ended the way this platform's clipboard ends them.
  QString t = text::decode(editor->GetText());
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QGuiApplication::clipboard()->setText(t);
}

void TCBETAB::Cut() {
  if (activeCell == noSlot || !editor->core.info) return;
  Copy();
  editor->core.info->Clear();
  editor->init();
  editor->core.info->WrapAll();
  editor->SetCursorPos();
  editor->draw();
}

void TCBETAB::Paste() {
  if (activeCell == noSlot || !editor->core.info) return;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return;
  QString typed = data->text();
  // Lines end in CR LF inside; the clipboard of this platform ends them in LF.
  typed.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  typed.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  QString bad;
  const auto gb = text::encode(typed, &bad);
  if (!gb) {
    ui::errorBeep();
    ui::seam().information(QStringLiteral("提示"),
                           QStringLiteral("字符“%1”不能保存，请改用其他字符!").arg(bad));
    return;
  }
  // A text the cell cannot hold whole is refused, not cut.
  editor->replaceText(*gb);
}
