// Moving the open cell to a neighbouring cell when the editor's caret
// leaves its text, and the open cell's text to and from the system
// clipboard. Navigation reaches the layout's own cells; the rows of an
// embedded record grid are the grid's to move through.
#include "tables/control/cbetab.h"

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

void TCBETAB::moveActiveCell(std::int32_t to) {
  const std::int32_t from = activeCell;
  // The data-area cell holds the record grid, not a text of its own: it is
  // never opened in the editor, and a move towards it goes nowhere.
  if (to != noSlot && to == gridCell) to = noSlot;
  if (to == noSlot) {
    ui::errorBeep();
    return;
  }
  if (to == from) return;
  UnActiveCell(from);
  activeCell = to;
  ActiveCell(to);
}

void TCBETAB::TableItemUp() {
  bx old;
  if (activeCell == noSlot || !readVMMCell(activeCell, old)) return;
  std::int32_t r = GetUpCell(activeCell);
  if (r == noSlot && old.topLine && old.topLine->firstAbove != noSlot) {
    // No cell of the same width above: the first one at or right of this
    // cell's left edge, else the leftmost.
    walkBottomChain(old.topLine->firstAbove, [&](std::int32_t s) {
      bx n;
      if (r == noSlot && readVMMCell(s, n) && n.left >= old.left) r = s;
    });
    if (r == noSlot) r = old.topLine->firstAbove;
  }
  moveActiveCell(r);
}

void TCBETAB::TableItemDown() {
  bx old;
  if (activeCell == noSlot || !readVMMCell(activeCell, old)) return;
  std::int32_t r = GetDownCell(activeCell);
  if (r == noSlot && old.bottomLine && old.bottomLine->firstBelow != noSlot) {
    walkTopChain(old.bottomLine->firstBelow, [&](std::int32_t s) {
      bx n;
      if (r == noSlot && readVMMCell(s, n) && n.left >= old.left) r = s;
    });
    if (r == noSlot) r = old.bottomLine->firstBelow;
  }
  moveActiveCell(r);
}

void TCBETAB::TableSHIFTTAB() {
  bx old;
  if (activeCell == noSlot || !readVMMCell(activeCell, old)) return;
  std::int32_t r = old.prevTop;
  if (r == noSlot) {
    // The last cell hanging from the line before this cell's top line.
    for (hx* l = firstLine; l; l = l->next) {
      if (l->next != old.topLine) continue;
      walkTopChain(l->firstBelow, [&](std::int32_t s) { r = s; });
      break;
    }
  }
  moveActiveCell(r);
}

void TCBETAB::TableTAB() {
  bx old;
  if (activeCell == noSlot || !readVMMCell(activeCell, old)) return;
  std::int32_t r = old.nextTop;
  if (r == noSlot && old.bottomLine) r = old.bottomLine->firstBelow;
  moveActiveCell(r);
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
  QZEditCore& core = editor->core;
  core.info->SetText(*gb);
  core.info->WrapAll();
  // The caret stays where it was, as far as the new text reaches.
  core.line = std::min(core.line, core.info->count - 1);
  const std::string& line = core.info->lines[static_cast<std::size_t>(core.line)];
  core.caretPos = static_cast<std::int32_t>(
      text::boundaryAtOrBefore(line, std::min<std::size_t>(static_cast<std::size_t>(core.caretPos), line.size())));
  core.leadPending = 0;
  editor->SetCursorPos();
  editor->draw();
}
