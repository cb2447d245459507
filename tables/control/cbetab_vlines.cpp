// The window's side of merging, head rows, moving the layout and fonts:
// editing ends with the typed text stored before the structure changes, and
// the editor shows a font chosen while a cell or box is open.
#include "tables/control/cbetab.h"

#include "platform/text/gb2312.h"
#include "platform/ui/font_faces.h"
#include "tables/control/qz_edit.h"
#include "tables/control/qz_edit_info.h"

#include <QFont>

void TCBETAB::finishEditing() {
  if (openBox()) UnActiveEditBox();
  if (activeCell != noSlot) UnActiveCell(activeCell);
  if (editorCell_ != noSlot) UnActiveCell(editorCell_);
  TCBETABModel::finishEditing();
}

void TCBETAB::fontApplied(const ui::FontSpec& font) {
  // What was typed is stored first, then shown again in the new font, so
  // closing the editor later keeps it.
  if (editorCell_ != noSlot && editorCell_ == activeCell) {
    bx cell;
    if (readVMMCell(editorCell_, cell) && !pool().isFree(editorCell_)) {
      cell.text = textFromEditor(cell.text);
      saveVMMCell(editorCell_, cell);
      editor->SetFont(font);
      editor->SetEditText(cell, originX, originY);
      editorLoaded_ = editor->GetText();
    }
  }
  for (auto& b : textBoxes) {
    if (!b->active) continue;
    const ui::FontSpec cellFont{b->fontName, b->fontHeight};
    b->font = std::make_shared<QFont>(ui::makeFont(cellFont));
    if (b->editInfo) b->editInfo->SetFont(cellFont, &metricsFor(cellFont));
    if (editorBox_ == b.get()) {
      b->text = textFromEditor(b->text);
      editor->SetFont(cellFont);
      editor->SetEditText(*b, originX, originY);
      editorLoaded_ = editor->GetText();
    }
  }
  update();
}

void TCBETAB::SetFont(const QFont& font) {
  ui::FontSpec chosen;
  chosen.face = ui::storedFace(font.family());
  chosen.pixelHeight = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * logicalDpiY() / 72.0);
  chosen.bold = font.bold();
  chosen.italic = font.italic();
  chosen.underline = font.underline();
  TCBETABModel::SetFont(chosen);
}
