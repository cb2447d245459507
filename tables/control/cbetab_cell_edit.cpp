// Editing the text of one cell, free text box or supplementary-item box at a
// time with the one in-cell editor, storing it back, and moving and sizing
// an open box with the sizing handles.
#include "tables/control/cbetab.h"

#include "platform/ui/font_faces.h"
#include "platform/ui/stretch_handle.h"
#include "tables/control/edited_text.h"
#include "tables/control/qz_edit.h"
#include "tables/control/qz_edit_info.h"

#include <QFont>

namespace {
// The sizing handles frame the box the editor lies on: the editor sits 3
// pixels inside the box's left and top and 2 inside its right and bottom
// (MoveEdit), so a frame this much larger than the editor is the box itself.
const QMargins boxAroundEditor{3, 3, 2, 2};
// The smallest box the handles leave: wide and high enough for the editor
// and for a text to be drawn (more than 9 by 7 pixels).
const QSize smallestBox{12, 10};

// A record's rectangle in client coordinates, grown by `by` on every side.
QRect clientRectOf(const bx& r, int originX, int originY, int by) {
  return QRect(QPoint(r.left + originX - by, r.top + originY - by),
               QPoint(r.right + originX + by - 1, r.bottom + originY + by - 1));
}
}  // namespace

void TCBETAB::wireCellEditing() {
  editor->onDoubleClick = [this] { OnEditDblClick(); };
  stretchHandle = new TStretchHandle(this);
  stretchHandle->setFrameMargins(boxAroundEditor);
  stretchHandle->setMinimumFrame(smallestBox);
  stretchHandle->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
    OnStretchMouseUp(b, m, x, y);
  };
}

void TCBETAB::endEditing() {
  if (stretchHandle) stretchHandle->Detach();
  if (editor) editor->hide();
  editorCell_ = noSlot;
  editorBox_ = nullptr;
  editorLoaded_.clear();
  activeCell = noSlot;
}

std::string TCBETAB::textFromEditor(const std::string& original) const {
  return editedText(editor->core, original, editorLoaded_);
}

void TCBETAB::openEditorOver(const bx& record) {
  MoveEdit(record);
  editor->SetEditText(record, originX, originY);
  editorLoaded_ = editor->GetText();
  editor->show();
  editor->raise();
  editor->update();
  editor->setFocus(Qt::OtherFocusReason);
}

bx* TCBETAB::openBox() const {
  for (const auto& b : textBoxes)
    if (b->active) return b.get();
  for (const auto& b : itemBoxes)
    if (b->active) return b.get();
  return nullptr;
}

void TCBETAB::ActiveCell(std::int32_t slot) {
  if (slot == noSlot) return;
  bx cell;
  if (!readVMMCell(slot, cell) || pool().isFree(slot)) return;
  // Whatever the editor holds goes back first, so nothing typed is lost
  // and no text lands in the wrong record.
  if (openBox()) UnActiveEditBox();
  if (editorCell_ != noSlot) {
    bx held;
    if (readVMMCell(editorCell_, held) && !pool().isFree(editorCell_)) {
      held.text = textFromEditor(held.text);
      saveVMMCell(editorCell_, held);
      if (editorCell_ == slot) cell = held;
    }
    editorCell_ = noSlot;
  }
  curSlot = slot;
  curCell = cell;
  openEditorOver(cell);
  editorCell_ = slot;
  editorBox_ = nullptr;
  update();
}

void TCBETAB::UnActiveCell(std::int32_t slot) {
  if (slot == noSlot) return;
  bx cell;
  if (editorCell_ == slot && readVMMCell(slot, cell) && !pool().isFree(slot)) {
    cell.text = textFromEditor(cell.text);
    saveVMMCell(slot, cell);
  }
  if (editorCell_ == slot) editorCell_ = noSlot;
  activeCell = noSlot;
  // An open box keeps the editor (it holds the box's text, not this cell's).
  if (!editorBox_) editor->hide();
  update();
}

bx* TCBETAB::ActiveEditBox(bx* box) {
  if (!box) return nullptr;
  if (box->active) return box;
  if (activeCell != noSlot) UnActiveCell(activeCell);
  if (editorCell_ != noSlot) UnActiveCell(editorCell_);
  if (openBox()) UnActiveEditBox();
  openEditorOver(*box);
  editorBox_ = box;
  box->active = 1;
  update();
  return box;
}

void TCBETAB::UnActiveEditBox() {
  // Handles around a closed box would frame nothing.
  if (stretchHandle && stretchHandle->Attached()) stretchHandle->Detach();
  bool closed = false;
  auto close = [&](bx& box, bool takesText) {
    if (!box.active) return;
    if (takesText && editorBox_ == &box) box.text = textFromEditor(box.text);
    box.active = 0;
    closed = true;
    update(clientRectOf(box, originX, originY, 6));
  };
  for (auto& b : textBoxes) close(*b, true);
  for (auto& b : itemBoxes) close(*b, false);
  if (closed || editorBox_) {
    editor->hide();
    editorBox_ = nullptr;
  }
}

bx* TCBETAB::CreateEditBox(const LayoutRect& r, std::string_view text, int fontHeight) {
  if (r.right <= r.left || r.bottom <= r.top) return nullptr;
  auto box = std::make_unique<bx>();  // the defaults of a new cell
  box->left = r.left - originX;
  box->top = r.top - originY;
  box->right = r.right - originX;
  box->bottom = r.bottom - originY;
  box->fontHeight = fontHeight != 0 ? fontHeight : 16;  // a font has a height
  box->font = std::make_shared<QFont>(ui::makeFont({box->fontName, box->fontHeight}));
  // The box shows and edits the text it was made with.
  box->text = std::string(text);
  PutCellText(*box, text);
  bx* made = box.get();
  textBoxes.push_back(std::move(box));
  return ActiveEditBox(made);
}

void TCBETAB::PutCellText(bx& record, std::string_view text) {
  if (record.editInfo) return;
  const ui::FontSpec cellFont{record.fontName, record.fontHeight};
  if (!record.font) record.font = std::make_shared<QFont>(ui::makeFont(cellFont));
  auto info = std::make_shared<TQZ_EDITINFO>();
  info->InitInfo(nullptr, {record.left + 3, record.top + 3, record.right - 2, record.bottom - 2});
  info->flags = static_cast<std::uint8_t>(record.align);
  info->SetText(text);
  info->SetFont(cellFont, &metricsFor(cellFont));
  record.editInfo = std::move(info);
  update(clientRectOf(record, originX, originY, 0));
}

void TCBETAB::PutCellText(std::int32_t slot, std::string_view text) {
  bx cell;
  if (!readVMMCell(slot, cell)) return;
  PutCellText(cell, text);
  saveVMMCell(slot, cell);
}

void TCBETAB::OnEditDblClick() {
  if (activeCell != noSlot || !openBox() || !editor->isVisible()) return;
  attachHandlesToEditor();
}

void TCBETAB::attachHandlesToEditor() {
  if (stretchHandle->Attached()) stretchHandle->Detach();
  stretchHandle->setConfine(clientArea());
  stretchHandle->Attach(editor);
}

void TCBETAB::OnStretchMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  bx* box = openBox();
  if (!box) return;
  QRect frame = stretchHandle->geometry();
  if (stretchHandle->parentWidget() != this)
    frame.moveTopLeft(stretchHandle->parentWidget()->mapTo(this, frame.topLeft()));
  // The handles never make an empty frame; a box never gets one either.
  if (frame.width() < 1 || frame.height() < 1) return;
  box->left = frame.left() - originX;
  box->top = frame.top() - originY;
  box->right = box->left + frame.width();
  box->bottom = box->top + frame.height();
  if (box->editInfo) {
    box->editInfo->SetCanvasRect(nullptr, {box->left + 3, box->top + 3, box->right - 2, box->bottom - 2});
    box->editInfo->WrapAll();
  }
  MoveEdit(*box);
  editor->core.resize(editor->clientRect());
  editor->update();
  update();
}
