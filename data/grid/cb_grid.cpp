#include "data/grid/cb_grid.h"

#include "data/grid/cb_cell_rules.h"
#include "data/grid/edit_refusals.h"
#include "data/grid/inplace_edit.h"
#include "data/kernel/input_knl.h"
#include "data/grid/print_grid_form.h"
#include "data/system/process_values.h"
#include "data/grid/grid_scroll_codes.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

namespace {

// Height of one data row of a layout with an embedded grid.
constexpr int kLayoutRowHeight = 36;

// A mark grid: a header row tall enough for column captions wrapped onto
// several lines, a wide first column for the row titles, which wrap onto at
// most kMarkTitleLines lines, and the inset of both texts in their cells.
constexpr int kMarkHeadHeight = 80;
constexpr int kMarkTitleWidth = 180;
constexpr int kMarkTitleLines = 4;
constexpr int kMarkInset = 2;

constexpr int kWrapFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

// Lines a text takes wrapped to width in the font.
int wrappedLines(const QFontMetrics& fm, const QString& text, int width) {
  if (text.isEmpty()) return 1;
  const int h = fm.boundingRect(QRect(0, 0, width, 1 << 20), kWrapFlags, text).height();
  return std::max(1, (h + fm.lineSpacing() - 1) / fm.lineSpacing());
}

}  // namespace

TCBGrid::TCBGrid(QWidget* owner) : TQZ_CustomGrid(owner) {
  SetColCount(2);
  SetRowCount(2);
  SetFixedCols(1);
  setFocusPolicy(Qt::StrongFocus);
}

TCBGrid::~TCBGrid() = default;

// --- Binding. ---------------------------------------------------------------------------

void TCBGrid::measureRows() {
  if (kernelMode()) {
    // Inside a report layout the rows are the layout's data rows and the
    // layout draws the column heads: no title row, whenever the window is
    // (re)created.
    SetDefRowHeight(kLayoutRowHeight - 1);
    SetRowHeights(0, 0);
  } else {
    const QFontMetrics fm(font());
    const int oneLine = fm.boundingRect(QStringLiteral("0123456789")).height() + 3 + LineWidth();
    if (matrixMode) {
      // Every row as high as the most wrapped row title needs. Setting the
      // default height resets every row, so the header row and the title
      // column are sized after it, whenever the rows are measured again.
      int lines = 1;
      for (const std::string& t : rowTitles)
        lines = std::max(lines, wrappedLines(fm, text::decode(t), kMarkTitleWidth - 2 * kMarkInset));
      SetDefRowHeight(oneLine + (std::min(lines, kMarkTitleLines) - 1) * fm.lineSpacing());
      SetRowHeights(0, kMarkHeadHeight);
      SetColWidths(0, kMarkTitleWidth);
    } else {
      SetDefRowHeight(oneLine);
    }
  }
  visibleRows = visibleRowsFor(viewport()->height(), GetRowHeights(0), DefRowHeight(), LineWidth());
}

void TCBGrid::SetDataFile(Data4* file) {
  SetScrollStyle(1);  // the grid keeps its own vertical bar
  bindFile(file);
  measureRows();
  windowRow = 0;
  recordPos = 1;
  SetOptions(Options() | goColSizing);
  UpdateRowCount();
  UpdateActive();
  UpdateScrollBar();
  repaintAll();
}

void TCBGrid::SetRowTitles(std::vector<std::string> titles) {
  rowTitles = std::move(titles);
  if (!matrixMode || kernelMode()) return;
  measureRows();
  UpdateRowCount();
  UpdateActive();
  UpdateScrollBar();
  repaintAll();
}

void TCBGrid::SetKnl(INPUTKnl* kernel) {
  SetScrollStyle(0);
  SetBorderStyle(0);
  bindKernel(kernel);
  measureRows();
  UpdateRowCount();
  SetDefRowHeight(kLayoutRowHeight - 1);
  SetColWidths(0, 0);
  SetRowHeights(0, 0);
}

void TCBGrid::SetActive(bool on) {
  if (on) {
    Open();
  } else {
    Close();
  }
}

int TCBGrid::Open() {
  if (TableName.empty()) return 0;
  Data4* file = d4open(code4, TableName.c_str());
  if (!file || code4.errorCode < 0) {
    error4set(&code4, 0);
    return 0;
  }
  SetDataFile(file);
  return 1;
}

void TCBGrid::SetRelation(bool on) {
  if (on) {
    if (Relationed) CloseRela();
    Relationed = true;
  } else if (Relationed) {
    CloseRela();
  }
}

void TCBGrid::CloseRela() {
  delete knl;
  knl = nullptr;
  Relationed = false;
}

// --- Columns. ------------------------------------------------------------------------------

void TCBGrid::columnsChanged() {
  if (!dataFile) return;
  SetColCount(std::max(2, columnCount() + 1));
  ComputeLocate();
}

int TCBGrid::GetDefaultWidth(int index) const {
  if (!dataFile || index < 0 || index >= columnCount()) return DefColWidth();
  const QFontMetrics fm(font());
  const int d = fm.horizontalAdvance(QLatin1Char('0'));
  const colInfo& c = *columns[static_cast<std::size_t>(index)];
  // Wide enough for the field, the caption and every text of its code table.
  std::size_t bytes = std::max<std::size_t>(static_cast<std::size_t>(std::max(c.len, 0)), c.caption.size());
  if (c.codeTable)
    for (const m_Code* e = c.codeTable; e->code; ++e)
      if (e->text) bytes = std::max(bytes, std::strlen(e->text));
  return d * static_cast<int>(bytes) + 4;
}

void TCBGrid::columnTextsChanged(int gridColumn) {
  if (gridColumn >= 1 && gridColumn < ColCount()) SetColWidths(gridColumn, GetDefaultWidth(gridColumn - 1));
}

void TCBGrid::ComputeLocate() {
  for (int c = 1; c < ColCount(); ++c) SetColWidths(c, GetDefaultWidth(c - 1));
}

// --- Row window on the screen. --------------------------------------------------------------

void TCBGrid::UpdateRowCount() { SetRowCount(rowCountFor(rowWindow(), bound())); }

void TCBGrid::UpdateActive() {
  if (!bound() || !HandleAllocated() || recordCount <= 0) return;
  if (Row() != 0 && Row() != windowRow + 1 && windowRow + 1 < RowCount()) {
    if (!(Options() & goAlwaysShowEditor)) CloseEditor();
    MoveCurCell(Col(), windowRow + 1, false, false);
    ResetEditorCell();
  }
  // The file changed under the cell (a computation): the editor shows the
  // new text, unless the operator is typing into that cell.
  if (!textTyped() && editTextFor(Col()) != editText) ResetEditorCell();
}

void TCBGrid::UpdateScrollBar() {
  if (kernelMode() || !bound() || !HandleAllocated()) return;
  QScrollBar* bar = verticalScrollBar();
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  const RowBar b = rowBarFor(rowWindow());
  // The bar's range ends where the last page starts.
  const int maximum = std::max(b.minimum, b.maximum - b.page + 1);
  if (bar->minimum() != b.minimum || bar->maximum() != maximum) bar->setRange(b.minimum, maximum);
  if (bar->pageStep() != b.page) bar->setPageStep(b.page);
  if (bar->value() != b.position) {
    const QSignalBlocker quiet(bar);
    bar->setValue(b.position);
  }
}

void TCBGrid::repaintAll() {
  forgetRows();
  viewport()->update();
}

void TCBGrid::Scroll(int32_t distance) {
  if (!HandleAllocated()) return;
  if (windowRow >= RowCount() - firstDataRow) {
    UpdateRowCount();
    windowRow = std::max(0, std::min(windowRow, recordCount - 1));
  }
  UpdateScrollBar();
  UpdateActive();
  if (distance != 0 && !(Options() & goAlwaysShowEditor)) CloseEditor();
  repaintAll();
  if (distance != 0 && (Options() & goAlwaysShowEditor)) OpenEditor();
}

void TCBGrid::wrapToNextColumn() {
  if (Col() + 1 < ColCount()) SetCurCol(Col() + 1);
}

void TCBGrid::setCurrentColumn(int c) {
  if (c >= FixedCols() && c < ColCount()) SetCurCol(c);
}

void TCBGrid::WMSize() {
  TQZ_CustomGrid::WMSize();
  visibleRows = visibleRowsFor(viewport()->height(), GetRowHeights(0), DefRowHeight(), LineWidth());
  UpdateRowCount();
  if (bound()) {
    // The window keeps the current record inside it.
    RowWindow w = rowWindow();
    adjustWindow(w);
    setWindow(w);
    UpdateScrollBar();
    UpdateActive();
  }
}

void TCBGrid::CreateWnd() {
  measureRows();
  UpdateRowCount();
  UpdateActive();
  UpdateScrollBar();
}

void TCBGrid::WMVScroll(int code, int pos) {
  if (kernelMode()) return;
  if (!leaveCellAllowed()) return;
  if (!AcquireFocus()) return;
  if (!bound()) return;
  RowBarAction action;
  switch (code) {
    case scLineUp: action = RowBarAction::LineUp; break;
    case scLineDown: action = RowBarAction::LineDown; break;
    case scPageUp: action = RowBarAction::PageUp; break;
    case scPageDown: action = RowBarAction::PageDown; break;
    case scThumbPosition: action = RowBarAction::Thumb; break;
    case scTop: action = RowBarAction::Top; break;
    case scBottom: action = RowBarAction::Bottom; break;
    default: return;
  }
  const BarMove m = barMoveFor(rowWindow(), action, pos);
  switch (m.kind) {
    case BarMove::First: First(); break;
    case BarMove::Last: Last(); break;
    case BarMove::By: MoveBy(m.distance); break;
    case BarMove::None: break;
  }
  UpdateScrollBar();
}

void TCBGrid::GetCurCellXY(int& x, int& y) const {
  // The right edge of the current cell and the bottom of its row, on the
  // screen: where a pop-up for the cell opens without covering it.
  const QRect cell = CellScreenRect(Col(), Row());
  const QPoint corner = viewport()->mapToGlobal(QPoint(cell.right() + 1, cell.bottom() + 1));
  x = corner.x();
  y = corner.y();
}

// --- Moving. ----------------------------------------------------------------------------

bool TCBGrid::textTyped() const {
  const TInplaceEdit* editor = InplaceEditor();
  return bound() && editor && editor->isModified() && !editor->ShowsStored();
}

TCBGrid::CellPlace TCBGrid::currentPlace() const {
  long unit = 0;
  if (kernelMode() && knl->unitList) unit = d4recNo(knl->unitList);
  return {unit, recordPos, Col()};
}

bool TCBGrid::leaveCellAllowed() {
  TInplaceEdit* editor = InplaceEditor();
  if (!textTyped()) {
    // Nothing typed, or the text typed put back as it was: nothing to check
    // or write.
    if (editor) editor->setModified(false);
    return true;
  }
  if (typedAt_ != currentPlace()) {
    // The cell moved under the text without leaving it first. The text is
    // not written into a cell it was not typed in; the editor shows the
    // current cell again.
    ui::errorBeep();
    editor->setModified(false);
    ResetEditorCell();
    return true;
  }
  if (OnLeaveCell) {
    std::string value = editorText();
    if (!OnLeaveCell(Col(), value)) return false;
  }
  const std::string storedBytes = editor->StoredBytes;
  const QString storedText = editor->StoredText;
  const int rc = save();
  if (rc <= 0) return rc == 0;
  // The value is in the record; a move of the file's record pointer would
  // write it some time later, or never if the program ends first. It goes
  // to the disk now, whichever way left the cell.
  if (OnCellStored ? OnCellStored() : flushFiles()) return true;
  // Not on the disk: the cell keeps the text as typed, to be stored again.
  editor->StoredBytes = storedBytes;
  editor->StoredText = storedText;
  editor->setModified(true);
  return false;
}

bool TCBGrid::flushFiles() {
  bool ok = !mainFile || d4flush(mainFile) >= 0;
  if (kernelMode() && knl->unitList) ok = d4flush(knl->unitList) >= 0 && ok;
  return ok;
}

void TCBGrid::MoveBy(int32_t distance) {
  if (distance == 0) return;
  if (!leaveCellAllowed()) return;
  CBGridCore::MoveBy(distance);
}

void TCBGrid::MoveCol(int column) {
  if (!leaveCellAllowed()) return;
  if (column >= ColCount()) {
    if (kernelMode()) {
      CBGridCore::MoveBy(1);
      column = 0;
    } else {
      column = ColCount() - 1;
    }
  }
  if (column < firstDataCol) column = firstDataCol;
  if (column != Col()) SetCurCol(column);
}

// --- Editing. ----------------------------------------------------------------------------

bool TCBGrid::AcquireFocus() { return TakeFocus(); }

std::string TCBGrid::editorText() const {
  if (!InplaceEditor()) return editText;
  auto bytes = InplaceEditor()->Bytes();
  return bytes ? *bytes : editText;
}

bool TCBGrid::UpdateData() {
  if (!textTyped()) return true;
  return save() >= 0;
}

int TCBGrid::save() {
  TInplaceEdit* editor = InplaceEditor();
  if (!mainFile || d4recCount(mainFile) == 0 || recordCount == 0 || !focused || !editor || !editor->isModified())
    return 0;
  if (editor->ShowsStored()) {
    // Changed and put back: the cell holds it already, byte for byte.
    editor->setModified(false);
    return 0;
  }
  QString bad;
  auto bytes = editor->Bytes(&bad);
  if (!bytes) {
    tellNotGb2312(bad);
    return -1;
  }
  editText = *bytes;
  editor->setModified(false);
  const int rc = saveText(editText, Col());
  if (rc < 0) editor->setModified(true);  // refused: the editor keeps its text
  if (rc >= 0) editor->KeepAsStored(editText);
  if (rc > 0) InvalidateCellAt(Col(), Row());
  return rc;
}

void TCBGrid::ChangeText(const std::string& text) {
  TInplaceEdit* editor = InplaceEditor();
  if (!editor) return;
  editText = text;
  editor->setText(text::decode(text));
  editor->setModified(true);
}

TInplaceEdit* TCBGrid::CreateEditor() { return new TInplaceEdit(this); }

bool TCBGrid::CanEditShow() { return TQZ_CustomGrid::CanEditShow(); }

bool TCBGrid::CanShowEditor() {
  if (!bound()) return true;
  const colInfo* c = column(Col());
  if (!c || c->readOnly) return false;
  // A unit without rows (or a file without records) has nothing to edit.
  return currentRowEditable();
}

bool TCBGrid::CanEditAcceptKey(unsigned char Key) {
  const colInfo* c = column(Col());
  if (!c) return false;
  // The key replaces the editor's selection, or goes in at the caret.
  std::string before = editText, after;
  if (const TInplaceEdit* ed = InplaceEditor()) {
    const QString t = ed->text();
    const int start = ed->hasSelectedText() ? ed->selectionStart() : ed->cursorPosition();
    const int end = ed->hasSelectedText() ? start + static_cast<int>(ed->selectedText().size()) : start;
    // Stored characters GB2312 lacks count as the bytes they are. Of a text
    // that comes in whole, what was judged before the key goes in before it.
    before = ed->BytesOf(t.left(start)).value_or(std::string()) + ed->PendingBytes;
    after = ed->BytesOf(t.mid(end)).value_or(std::string());
  }
  const std::string rest = before + after;
  EditKeyContext ctx;
  ctx.readOnly = c->readOnly != 0;
  ctx.kernelMode = kernelMode();
  ctx.fixedTextCell = isFixedCell(recordPos - 1, Col());
  ctx.editing = (Options() & goEditing) != 0;
  ctx.text = rest;
  ctx.pos = before.size();
  ctx.type = c->type;
  ctx.len = c->len;
  ctx.dec = c->dec;
  keyRefusal_ = editKeyRefusal(Key, ctx);
  const bool ok = keyRefusal_ == EditRefusal::None;
  if (ok && InplaceEditor()) InplaceEditor()->setModified(true);
  return ok;
}

void TCBGrid::EditKeyRefused() {
  const colInfo* c = column(Col());
  tellKeyRefused(keyRefusal_, c ? c->len : 0, c ? c->dec : 0);
  keyRefusal_ = EditRefusal::None;
}

int32_t TCBGrid::CellEditLimit() {
  const colInfo* c = column(Col());
  if (!c) return 0;
  if (c->readOnly) return -1;
  return c->len;
}

std::string TCBGrid::GetEditText(int32_t, int32_t) {
  editText = editTextFor(Col());
  typedAt_ = currentPlace();
  return editText;
}

void TCBGrid::SetEditText(int32_t, int32_t, const std::string& Value) { editText = Value; }

bool TCBGrid::KeepsTypedText() { return textTyped() && typedAt_ == currentPlace(); }

void TCBGrid::WMSetFocus(bool fromEditor) {
  if ((Options() & goAlwaysShowEditor) && !fromEditor) OpenEditor();
  TQZ_CustomGrid::WMSetFocus(fromEditor);
  focused = 1;
}

void TCBGrid::CMExit() {
  if (bound()) {
    // The window's leave step has left the cell already when the focus went
    // to another control; this is for a grid left in any other way.
    if (!LeaveCell()) return;  // focused stays 1
    if (Options() & goEditing) {
      save();
      CloseEditor();
    }
  }
  focused = 0;
}

bool TCBGrid::LeaveCell() { return leaveCellAllowed(); }

// --- Keys and mouse. -------------------------------------------------------------------

bool TCBGrid::atEdgeFor(int key) const {
  const bool firstRecord = recordPos <= 1;
  const bool lastRecord = recordPos >= recordCount;
  const bool lastCol = Col() >= ColCount() - 1;
  switch (key) {
    case Qt::Key_Up: return firstRecord;
    // Over a kernel, Down on the unit's last row goes on to the next column.
    case Qt::Key_Down: return lastRecord && (!kernelMode() || lastCol);
    case Qt::Key_Left: return Col() <= firstDataCol;
    // Over a kernel, Right past the last column goes on to the next row.
    case Qt::Key_Right: return lastCol && (!kernelMode() || lastRecord);
    default: return false;
  }
}

void TCBGrid::KeyDown(int& Key, Qt::KeyboardModifiers Shift) {
  const bool ctrl = Shift & Qt::ControlModifier;
  const int key = Key;
  Key = 0;  // the base's key handling is not used
  if (!ctrl && OnEdgeLeave && atEdgeFor(key)) {
    // The cell is left once for the key: a refusal ends it here.
    if (!leaveCellAllowed()) return;
    if (OnEdgeLeave(key)) return;
  }
  switch (key) {
    case Qt::Key_PageUp: ctrl ? First() : MoveBy(-visibleRows); break;
    case Qt::Key_PageDown: ctrl ? Last() : MoveBy(visibleRows); break;
    case Qt::Key_End: ctrl ? Last() : MoveCol(ColCount() - 1); break;
    case Qt::Key_Home: ctrl ? First() : MoveCol(firstDataCol); break;
    case Qt::Key_Left:
      if (!ctrl) MoveCol(Col() - 1);
      break;
    case Qt::Key_Up:
      if (!ctrl) MoveBy(-1);
      break;
    case Qt::Key_Right:
      if (!ctrl) MoveCol(Col() + 1);
      break;
    case Qt::Key_Down:
      if (!ctrl) MoveBy(1);
      break;
    case Qt::Key_Insert:
      if (!ctrl && leaveCellAllowed()) doIns();
      break;
    case Qt::Key_F2:
      if (!ctrl && CodeTurn) {
        std::string value = editText;
        CodeTurn(Col(), value);
      }
      break;
    case Qt::Key_F4:
      if (!ctrl && leaveCellAllowed()) search();
      break;
    case Qt::Key_C:
      if (ctrl && kernelMode()) BlockCopy();
      break;
    default: break;
  }
}

void TCBGrid::KeyPress(unsigned char& Key) {
  if (recordCount <= 0 || !bound()) {
    ui::errorBeep();
    Key = 0;
    return;
  }
  const colInfo* c = column(Col());
  const bool readOnly = c && c->readOnly;
  if (Key == 13) {
    // A text typed into the cell is left before Enter acts on anything.
    if (!leaveCellAllowed()) {
      Key = 0;
      return;
    }
    DblClick();
    if (readOnly) {
      Key = 0;
      return;
    }
    if (kernelMode() && (Options() & goAlwaysShowEditor)) {
      if (enterKey == 39) {
        MoveCol(Col() + 1);
      } else {
        MoveBy(1);
      }
    }
    TQZ_CustomGrid::KeyPress(Key);
    return;
  }
  if (readOnly && ((Key >= 32 && Key <= 127) || Key >= 160 || Key == 8)) {
    Key = 0;
    return;
  }
  TQZ_CustomGrid::KeyPress(Key);
}

void TCBGrid::MouseDown(MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y, bool Double) {
  // Every press on the grid (any button, a double click, a column border)
  // leaves the current cell first, whatever holds the focus. A refusal keeps
  // the cell and its editor, and the press does nothing; the double click
  // of a press refused is dropped without asking again.
  if (Double && pressRefused_) {
    pressRefused_ = false;
    return;
  }
  pressRefused_ = false;
  if (!leaveCellAllowed()) {
    pressRefused_ = true;
    BackToEditor();
    return;
  }
  if (!AcquireFocus()) return;
  if (Button == mbLeft && Double) {
    DblClick();
    return;
  }
  if (IsOnSizingBorder(X, Y)) {
    TQZ_CustomGrid::MouseDown(Button, Shift, X, Y, Double);
    return;
  }
  if (!bound()) return;
  const CellCoord cell = CellAtPoint(X, Y);
  const bool wasCurrent = cell.X == Col() && cell.Y == Row();
  if (!(Options() & goAlwaysShowEditor)) CloseEditor();
  if (cell.Y >= firstDataRow && cell.Y != Row()) CBGridCore::MoveBy(cell.Y - Row());
  if (cell.X >= firstDataCol && cell.X != Col()) SetCurCol(cell.X);
  if (Button == mbLeft && wasCurrent) {
    const colInfo* c = column(Col());
    if (c && !c->readOnly) OpenEditor();
  }
}

void TCBGrid::DblClick() {
  if (matrixMode && mainFile && recordCount > 0 && d4recNo(mainFile) >= 1 && !d4eof(mainFile)) {
    const colInfo* c = column(Col());
    if (Field4* f = c ? d4fieldJ(mainFile, c->fieldNo) : nullptr) {
      f->assign(text::trim(f->str()).empty() ? std::string("\xA1\xCC") : std::string());
      draw();
    }
  }
  if (On_DblClick) On_DblClick(this);
}

// --- Drawing. ---------------------------------------------------------------------------

void TCBGrid::Paint(QPainter& p, const QRegion& region) {
  forgetRows();
  TQZ_CustomGrid::Paint(p, region);
}

void TCBGrid::DrawCell(QPainter& Canvas, int32_t ACol, int32_t ARow, const QRect& ARect, DrawState AState) {
  if (!bound() || paintLock) return;
  const int offset = kernelMode() ? (kLayoutRowHeight - 16) / 2 : 2;
  if (!lsRaised) {
    Canvas.setBrush(Qt::white);
    Canvas.setPen(Qt::black);
  }
  const QFontMetrics fm = Canvas.fontMetrics();
  auto textAt = [&](int x, const std::string& gb) {
    Canvas.drawText(ARect.left() + x, ARect.top() + offset + fm.ascent(), text::decode(gb));
  };

  if (ARow == 0 && ACol >= 1) {
    const colInfo* c = column(ACol);
    if (!c) return;
    if (matrixMode) {
      Canvas.drawText(ARect.adjusted(kMarkInset, kMarkInset, -kMarkInset, 0), kWrapFlags, text::decode(c->caption));
    } else {
      textAt(2, c->caption);
    }
    return;
  }
  if (recordCount <= 0 || ARow < 1) return;
  const int32_t k = rowWindow().indexOfRow(ARow);

  if (ACol >= 1) {
    if (kernelMode()) {
      if (auto fixed = fixedTextOf(k, ACol)) {
        Canvas.drawText(ARect, Qt::AlignCenter, text::decode(*fixed));
        return;
      }
    }
    const std::optional<std::string> t = cellText(k, ACol);
    if (!t) return;
    QColor brush = Qt::white, pen = Qt::black;
    if (rowMarked(k)) {
      brush = QColor(0, 0, 255);
      pen = Qt::white;
    }
    if (rowDeleted(k)) {
      brush = QColor(255, 255, 0);
      pen = Qt::black;
    }
    if (ACol == Col() && ARow == Row() && (AState & dsFocused)) {
      brush = palette().color(QPalette::Highlight);
      pen = palette().color(QPalette::HighlightedText);
    }
    Canvas.fillRect(ARect, brush);
    Canvas.setPen(pen);
    if (kernelMode()) {
      const int w = fm.horizontalAdvance(text::decode(*t));
      textAt(ARect.width() - 3 - w, *t);
    } else {
      textAt(2, *t);
    }
    return;
  }

  // The indicator column.
  if (matrixMode) {
    if (k >= 0 && static_cast<std::size_t>(k) < rowTitles.size())
      Canvas.drawText(ARect.adjusted(kMarkInset, kMarkInset, -kMarkInset, 0), kWrapFlags,
                      text::decode(rowTitles[static_cast<std::size_t>(k)]));
    return;
  }
  if (kernelMode()) return;
  if (ARow == windowRow + 1) {
    if (d4recCount(mainFile) == 0) {
      Canvas.setPen(Qt::black);
      textAt(2, "*");
    } else {
      Canvas.setPen(Qt::red);
      textAt(2, std::to_string(recordPos));
    }
  } else {
    textAt(2, std::to_string(recordPos - windowRow + ARow - 1));
  }
}

// --- Printing and code walks. ----------------------------------------------------------

void TCBGrid::PrintGrid() { ::PrintGrid(*this, this); }

void TCBGrid::OPCodeTag(const std::string& name, const std::string& key, const std::string& filter, bool redraw) {
  makeCDX({{name, key, filter, 0, 0}});
  selectTag(0);
  if (redraw) Adjust();
}
