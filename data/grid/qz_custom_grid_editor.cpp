// The grid base's in-place editor: opening, closing, placing it over its
// cell and handing it the typed text.
#include "data/grid/qz_custom_grid.h"

#include "data/grid/inplace_edit.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

#include <QCoreApplication>
#include <QEvent>

// ---------------------------------------------------------------------------
// Editor

TInplaceEdit* TQZ_CustomGrid::CreateEditor() { return new TInplaceEdit(this); }

// Shown only when editing is on, rows are not selected whole, OpenEditor has set the flag and the
// handle exists; focus is needed too unless goAlwaysShowEditor is set.
bool TQZ_CustomGrid::CanEditShow() {
  return (options_ & goEditing) && !(options_ & goRowSelect) && editorActive_ && HandleAllocated() &&
         ((options_ & goAlwaysShowEditor) || HasActiveFocus());
}

// Defaults: any cell is selectable, the editor may always show, every key is accepted, cells give
// no text, mask or limit, and the move and resize notices do nothing.
bool TQZ_CustomGrid::CanSelectCell(int32_t, int32_t) { return true; }
bool TQZ_CustomGrid::CanShowEditor() { return true; }
bool TQZ_CustomGrid::CanEditAcceptKey(unsigned char) { return true; }
void TQZ_CustomGrid::EditKeyRefused() { ui::errorBeep(); }
bool TQZ_CustomGrid::GridAcceptsKey(int, Qt::KeyboardModifiers) { return true; }
// EditModifiable is set by SyncEditor from the editor's MaxLength after each load.
bool TQZ_CustomGrid::EditorMayModify() { return EditModifiable; }
std::string TQZ_CustomGrid::GetEditText(int32_t, int32_t) { return {}; }
bool TQZ_CustomGrid::KeepsTypedText() { return false; }
void TQZ_CustomGrid::SetEditText(int32_t, int32_t, const std::string&) {}
std::string TQZ_CustomGrid::CellEditMask(int32_t, int32_t) { return {}; }
int32_t TQZ_CustomGrid::CellEditLimit() { return 0; }
void TQZ_CustomGrid::ColumnMoved(int32_t, int32_t) {}
void TQZ_CustomGrid::RowRelocated(int32_t, int32_t) {}
void TQZ_CustomGrid::GridResized(int32_t, int32_t) {}
void TQZ_CustomGrid::CreateWnd() {}
void TQZ_CustomGrid::KeyUp(int&, Qt::KeyboardModifiers) {}

void TQZ_CustomGrid::TopLeftShifted() {
  if (editorActive_ && inplaceEditor_) inplaceEditor_->FollowCell(CellScreenRect(curCell_.X, curCell_.Y));
}

// The range is synced first, since it can clamp topLeft_, and the editor is then placed against
// the settled layout.
void TQZ_CustomGrid::ColWidthsUpdated() {
  SyncScrollRange();
  SyncEditor();
}

void TQZ_CustomGrid::RowHeightsUpdated() {
  SyncScrollRange();
  SyncEditor();
}

void TQZ_CustomGrid::OpenEditor() {
  // Set first, as SyncEditor returns at once while CanEditShow is false.
  editorActive_ = true;
  SyncEditor();
}

void TQZ_CustomGrid::CloseEditor() {
  editorActive_ = false;
  HideInplace();
}

void TQZ_CustomGrid::SetEditorActive(bool on) {
  if (on) {
    OpenEditor();
    if (inplaceEditor_) inplaceEditor_->DropSelection();
  } else {
    CloseEditor();
  }
}

namespace {

// Text typed on the grid, handed to the editor that it opened.
class EditorTextEvent : public QEvent {
 public:
  static QEvent::Type type() {
    // Registered once on first use, so every event of this kind and the check in customEvent share
    // one type.
    static const int t = QEvent::registerEventType();
    return static_cast<QEvent::Type>(t);
  }
  explicit EditorTextEvent(QString text) : QEvent(type()), text(std::move(text)) {}
  QString text;
};

}  // namespace

void TQZ_CustomGrid::OpenEditorWithChar(const QString& text) {
  // If the grid refuses the editor, or OpenEditor made none because CanEditShow was false, the
  // typed text is dropped.
  if (!CanShowEditor()) return;
  OpenEditor();
  // Posted, not sent: the event loop hands it to the editor later, and Qt deletes the event
  // afterwards.
  if (inplaceEditor_) QCoreApplication::postEvent(inplaceEditor_, new EditorTextEvent(text));
}

void TInplaceEdit::customEvent(QEvent* e) {
  if (e->type() == EditorTextEvent::type()) {
    const QString text = static_cast<EditorTextEvent*>(e)->text;
    if (Grid) Grid->Guarded([&] { TypeText(text); });
    return;
  }
  QLineEdit::customEvent(e);
}

void TQZ_CustomGrid::ResetEditorCell() {
  // With no cell marked, SyncEditor reloads even when the current cell is unchanged;
  // StoreEditorText skips cell -1, so the editor's text is not written back first.
  editorCell_ = {-1, -1};
  SyncEditor();
}

void TQZ_CustomGrid::SyncEditor() {
  if (!CanEditShow()) return;
  auto load = [this] {
    editorCell_ = curCell_;
    inplaceEditor_->LoadCellText();
    EditModifiable = inplaceEditor_->MaxLength != -1;
    if (!inplaceEditor_->KeptTypedText) inplaceEditor_->selectAll();
  };
  if (!inplaceEditor_) {
    inplaceEditor_ = CreateEditor();
    inplaceEditor_->AttachGrid(this);
    inplaceEditor_->setParent(viewport());
    // Made after the window's other controls, the editor would stand last in
    // its Tab order: Tab from the cell goes where Tab from the grid goes.
    QWidget::setTabOrder(this, inplaceEditor_);
    load();
  } else if (editorCell_ != curCell_) {
    // Hiding writes the text back to the old editorCell_ before load switches editorCell_ to the
    // new cell; in the other order the text would go to the wrong cell.
    HideInplace();
    load();
  }
  if (CanEditShow()) inplaceEditor_->MoveTo(CellScreenRect(curCell_.X, curCell_.Y));
}

void TQZ_CustomGrid::HideInplace() {
  if (!inplaceEditor_) return;
  // Whether or not storing throws, the mark is cleared and the editor hidden; an exception still
  // reaches the caller.
  try {
    StoreEditorText();
  } catch (...) {
    editorCell_ = {-1, -1};
    inplaceEditor_->HideWindow();
    throw;
  }
  editorCell_ = {-1, -1};
  inplaceEditor_->HideWindow();
}

void TQZ_CustomGrid::StoreEditorText() {
  if (!inplaceEditor_ || editorCell_.X == -1 || editorCell_.Y == -1) return;
  const auto bytes = inplaceEditor_->Bytes();
  if (!bytes) {
    // The editor admits only GB2312 text; should anything else slip in,
    // the cell keeps its text rather than take a damaged one.
    ui::errorBeep();
    return;
  }
  SetEditText(editorCell_.X, editorCell_.Y, *bytes);
}
