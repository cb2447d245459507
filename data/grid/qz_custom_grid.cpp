// The grid base: construction, sizes and counts, geometry, the current cell
// and the selection, focus and the window's own events. Scrolling, the
// in-place editor, keyboard and mouse, and painting have files of their own
// (qz_custom_grid_*.cpp).
#include "data/grid/qz_custom_grid.h"

#include "platform/ui/leave_step.h"

#include "data/grid/inplace_edit.h"
#include "platform/ui/message_seam.h"

#include <QApplication>
#include <QFocusEvent>
#include <QScrollBar>
#include <QtDebug>

#include <algorithm>

namespace {

// Turns a GridRect into a QRect whose width and height are Right - Left and Bottom - Top, so Right
// and Bottom are the edges past the block. For example, Left 10 and Right 50 give a width of 40.
// An empty rectangle gives a null QRect, and an update with a null QRect repaints nothing.
QRect ToQRect(const GridRect& r) {
  if (r.IsEmpty()) return {};
  return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

TQZ_CustomGrid::TQZ_CustomGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // The viewport draws no background of its own, so Paint has to cover every pixel it is asked to
  // repaint.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  // Mouse tracking delivers move events with no button held, so the pointer can react to sizing
  // borders while the mouse only hovers.
  viewport()->setMouseTracking(true);
  color_ = palette().color(QPalette::Base);
  fixedCellColor_ = palette().color(QPalette::Button);
  // Bar 0 is the horizontal bar and bar 1 the vertical one; the index is captured in each lambda.
  // The range starts at 0..0 until SyncScrollRange sets it. With tracking off, the value changes
  // only when the thumb is released, so live dragging comes through sliderMoved instead.
  for (int bar = 0; bar < 2; ++bar) {
    QScrollBar* sb = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
    sb->setRange(0, 0);
    sb->setSingleStep(1);
    sb->setPageStep(16);
    sb->setTracking(false);
    connect(sb, &QAbstractSlider::actionTriggered, this, [this, bar](int a) { BarAction(bar, a); });
    connect(sb, &QAbstractSlider::sliderReleased, this, [this, bar] { BarReleased(bar); });
    // Before anything moves, a press on a bar first tries to leave the open cell.
    connect(sb, &QAbstractSlider::sliderPressed, this, [this, bar] { LeaveForBar(bar); });
    connect(sb, &QAbstractSlider::sliderMoved, this, [this, bar](int pos) {
      // While the cell is being left for the bar, or has refused to be left, drag positions are
      // dropped so nothing scrolls.
      if (barRefused_) return;
      Guarded([&] { bar == 0 ? WMHScroll(5, pos) : WMVScroll(5, pos); });
    });
  }
  ApplyWindowStyles();
  // The starting size comes from the default counts and extents: 5 x 40 by 5 x 24 gives 200 x 120.
  resize(colCount_ * defColWidth_, rowCount_ * defRowHeight_);
  dragTimer_.setInterval(60);
  // While the timer runs, it calls TimerTick every 60 ms, and each tick is guarded like an event
  // handler.
  connect(&dragTimer_, &QTimer::timeout, this, [this] { Guarded([&] { TimerTick(); }); });
  ResetPositions();
  // The open cell is left by the window's rules for every field: a click
  // elsewhere, Tab, a mnemonic, the window's close. The grid keeps Return for
  // its own moves, which leave the cell by the grid's own protocol.
  ui::setLeaveStep(
      this,
      [this] {
        // The value starts false, so a LeaveCell that throws counts as a refusal and the open cell
        // stays.
        bool left = false;  // a failure while leaving keeps the cell too
        Guarded([&] { left = LeaveCell(); });
        return left;
      },
      ui::ReturnKey::Kept);
}

TQZ_CustomGrid::~TQZ_CustomGrid() {
  // The leave step is removed first because its lambda captures this and must not reach a grid
  // that is being destroyed. The editor is deleted here because the grid owns it.
  ui::setLeaveStep(this, {});
  dragTimer_.stop();
  delete inplaceEditor_;
  inplaceEditor_ = nullptr;
}

// Set only by the first showEvent.
bool TQZ_CustomGrid::HandleAllocated() const { return created_; }

void TQZ_CustomGrid::ApplyWindowStyles() {
  // Border style 1 gives a sunken panel frame, and any other value gives no frame. Bit 1 of the
  // scroll style is the horizontal bar and bit 2 the vertical one. This function only turns a bar
  // off; a set bit leaves the bar's current policy as it is.
  setFrameStyle(borderStyle_ == 1 ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
  if (!(scrollStyle_ & 1)) setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (!(scrollStyle_ & 2)) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The function is declared noexcept, so nothing may escape it. A failure is logged, then a beep is
// tried in its own try block, because a throw from the beep would otherwise end the program.
void TQZ_CustomGrid::Guarded(const std::function<void()>& f) noexcept {
  try {
    f();
    return;
  } catch (const std::exception& ex) {
    qWarning("grid: %s", ex.what());
  } catch (...) {
    qWarning("grid: unknown failure");
  }
  try {
    ui::errorBeep();
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------
// Sizes and counts

void TQZ_CustomGrid::SetColCount(int32_t value) {
  if (value < 1) value = 1;
  // There must be fewer fixed columns than columns. The call runs while colCount_ still holds the
  // old count, so value - 1 passes SetFixedCols' range check.
  if (value <= fixedCols_) SetFixedCols(value - 1);
  SetGridSize(value, rowCount_);
  if (options_ & goRowSelect) {
    // Under row select, the anchor sits on the last column so the selection spans the whole row.
    anchorCell_.X = colCount_ - 1;
    InvalidateAll();
  }
}

void TQZ_CustomGrid::SetRowCount(int32_t value) {
  if (value < 1) value = 1;
  if (value <= fixedRows_) SetFixedRows(value - 1);
  SetGridSize(colCount_, value);
}

void TQZ_CustomGrid::SetFixedCols(int32_t value) {
  if (value == fixedCols_) return;
  // Negative counts, and counts that would leave no scrolling column, throw before any state
  // changes.
  if (value < 0) throw EInvalidGridOperation(SGridIndexOutOfRange);
  if (value >= colCount_) throw EInvalidGridOperation(SFixedColTooBig);
  fixedCols_ = value;
  // Changing the fixed count sends the top-left, current and anchor cells back to the first
  // scrolling cell.
  ResetPositions();
  InvalidateAll();
}

void TQZ_CustomGrid::SetFixedRows(int32_t value) {
  if (value == fixedRows_) return;
  if (value < 0) throw EInvalidGridOperation(SGridIndexOutOfRange);
  if (value >= rowCount_) throw EInvalidGridOperation(SFixedRowTooBig);
  fixedRows_ = value;
  ResetPositions();
  InvalidateAll();
}

void TQZ_CustomGrid::SetGridSize(int32_t cols, int32_t rows) {
  // The old layout can be computed only once the window exists; before the first show, no
  // repainting is done.
  const bool had = HandleAllocated();
  GridLayout oldLayout;
  if (had) oldLayout = ComputeLayout();
  const int32_t oldCols = colCount_, oldRows = rowCount_;
  colCount_ = cols;
  rowCount_ = rows;
  if (fixedCols_ > cols) fixedCols_ = cols - 1;
  if (fixedRows_ > rows) fixedRows_ = rows - 1;
  // The steps are kept in a lambda so that after a failure they can run again with the old counts.
  auto steps = [&] {
    if (colWidths_.Present()) {
      SetExtentCount(colWidths_, colCount_, defColWidth_);
      SetExtentCount(colTabStops_, colCount_, 1);
    }
    if (rowHeights_.Present()) SetExtentCount(rowHeights_, rowCount_, defRowHeight_);
    // The current and anchor cells are clamped into the new counts. For example, (7,3) with 5
    // columns becomes (4,3).
    const CellCoord cur{std::min(curCell_.X, colCount_ - 1), std::min(curCell_.Y, rowCount_ - 1)};
    if (cur != curCell_) SetCurrent(cur.X, cur.Y, true, true);
    const CellCoord anchor{std::min(anchorCell_.X, colCount_ - 1), std::min(anchorCell_.Y, rowCount_ - 1)};
    if (anchor != anchorCell_) SetAnchor(anchor);
    if (had) {
      if (topLeft_.X != oldLayout.Horz.FirstGridCell || topLeft_.Y != oldLayout.Vert.FirstGridCell) {
        InvalidateAll();
      } else {
        // Repaint only from the first cell whose place may have changed.
        const GridLayout l = ComputeLayout();
        // Cells before the smaller of the old and new last fully visible cells keep their places.
        // Only the area from that column's left edge, and from that row's top edge, down to the
        // bottom-right corner is repainted.
        const int32_t col = std::min(oldLayout.Horz.LastFullVisibleCell, l.Horz.LastFullVisibleCell);
        const int32_t row = std::min(oldLayout.Vert.LastFullVisibleCell, l.Vert.LastFullVisibleCell);
        const QRect cr = CellScreenRect(col, 0);
        const QRect rr = CellScreenRect(0, row);
        const QRect all = viewport()->rect();
        viewport()->update(QRect(QPoint(cr.left(), cr.top()), all.bottomRight()));
        viewport()->update(QRect(QPoint(rr.left(), rr.top()), all.bottomRight()));
      }
    }
    SyncScrollRange();
    GridResized(oldCols, oldRows);
  };
  try {
    steps();
  } catch (...) {
    colCount_ = oldCols;
    rowCount_ = oldRows;
    steps();
    InvalidateAll();
    throw;
  }
}

void TQZ_CustomGrid::SetOptions(TGridOptions value) {
  if (value == options_) return;
  // Row select and an always-shown editor exclude each other, so row select wins.
  if (value & goRowSelect) value &= static_cast<TGridOptions>(~goAlwaysShowEditor);
  options_ = value;
  setAttribute(Qt::WA_InputMethodEnabled, (options_ & goEditing) != 0);
  // When editor mode is off, the editor's visibility follows goAlwaysShowEditor.
  if (!editorActive_) {
    if (options_ & goAlwaysShowEditor)
      OpenEditor();
    else
      CloseEditor();
  }
  // With row select, SetCurrent runs again so the current column snaps to the first scrolling
  // column and the anchor to the last column.
  if (options_ & goRowSelect) SetCurrent(curCell_.X, curCell_.Y, true, false);
  InvalidateAll();
}

void TQZ_CustomGrid::SetColWidths(int32_t i, int32_t w) {
  // The width array is made on first use, filled with the default width.
  if (!colWidths_.Present()) SetExtentCount(colWidths_, colCount_, defColWidth_);
  if (i < 0 || i >= colCount_) throw EInvalidGridOperation(SGridIndexOutOfRange);
  if (w == colWidths_.Get(i, defColWidth_)) return;
  // The whole viewport is invalidated before the width changes, and descendants are told through
  // ColWidthsUpdated.
  InvalidateAll();
  colWidths_.Set(i, w);
  ColWidthsUpdated();
}

void TQZ_CustomGrid::SetRowHeights(int32_t i, int32_t h) {
  if (!rowHeights_.Present()) SetExtentCount(rowHeights_, rowCount_, defRowHeight_);
  if (i < 0 || i >= rowCount_) throw EInvalidGridOperation(SGridIndexOutOfRange);
  if (h == rowHeights_.Get(i, defRowHeight_)) return;
  InvalidateAll();
  rowHeights_.Set(i, h);
  RowHeightsUpdated();
}

void TQZ_CustomGrid::SetDefColWidth(int32_t w) {
  if (w == defColWidth_) return;
  defColWidth_ = w;
  ColWidthsUpdated();
  InvalidateAll();
}

void TQZ_CustomGrid::SetDefRowHeight(int32_t h) {
  // Unlike SetDefColWidth, this clears every row's own height so all rows take the new default,
  // and it has no early return for an unchanged value.
  SetExtentCount(rowHeights_, 0, 0);
  defRowHeight_ = h;
  RowHeightsUpdated();
  InvalidateAll();
}

void TQZ_CustomGrid::SetColTabStop(int32_t i, bool stop) {
  // Tab stops default to 1 (on) for every column.
  if (!colTabStops_.Present()) SetExtentCount(colTabStops_, colCount_, 1);
  if (i < 0 || i >= colCount_) throw EInvalidGridOperation(SGridIndexOutOfRange);
  colTabStops_.Set(i, stop ? 1 : 0);
}

void TQZ_CustomGrid::SetLineWidth(int32_t w) {
  if (w == lineWidth_) return;
  lineWidth_ = w;
  // The line width is part of both axes' layout, so both extent hooks run.
  ColWidthsUpdated();
  RowHeightsUpdated();
  InvalidateAll();
}

void TQZ_CustomGrid::SetBorderStyle(uint8_t s) {
  if (s == borderStyle_) return;
  borderStyle_ = s;
  ApplyWindowStyles();
  // A frame or bar change alters the viewport size, so the bar ranges are set again.
  SyncScrollRange();
}

void TQZ_CustomGrid::SetScrollStyle(uint8_t k) {
  if (k == scrollStyle_) return;
  scrollStyle_ = k;
  ApplyWindowStyles();
  SyncScrollRange();
}

void TQZ_CustomGrid::SetColor(const QColor& c) {
  color_ = c;
  InvalidateAll();
}

void TQZ_CustomGrid::SetFixedCellColor(const QColor& c) {
  fixedCellColor_ = c;
  InvalidateAll();
}

void TQZ_CustomGrid::ResetPositions() {
  // The top-left, current and anchor cells all start at the first scrolling cell.
  topLeft_ = {fixedCols_, fixedRows_};
  curCell_ = topLeft_;
  anchorCell_ = curCell_;
  if (options_ & goRowSelect) anchorCell_.X = colCount_ - 1;
}

// ---------------------------------------------------------------------------
// Geometry

GridLayout TQZ_CustomGrid::ComputeLayoutFor(int32_t width, int32_t height) const {
  GridLayout l;
  // Vertical lines take up horizontal space, and horizontal lines take up vertical space. A line
  // width counts only when the options draw lines on that axis.
  const int32_t hw = (options_ & (goFixedVertLine | goVertLine)) ? lineWidth_ : 0;
  const int32_t vw = (options_ & (goFixedHorzLine | goHorzLine)) ? lineWidth_ : 0;
  ComputeFixedLayout(l.Horz, hw, fixedCols_, topLeft_.X, colCount_,
                     [this](int32_t i) { return GetColWidths(i); });
  ComputeFixedLayout(l.Vert, vw, fixedRows_, topLeft_.Y, rowCount_,
                     [this](int32_t i) { return GetRowHeights(i); });
  ComputeScrollingLayout(l.Horz, width);
  ComputeScrollingLayout(l.Vert, height);
  return l;
}

GridLayout TQZ_CustomGrid::ComputeLayout() const {
  return ComputeLayoutFor(viewport()->width(), viewport()->height());
}

CellCoord TQZ_CustomGrid::LastTopLeft() const {
  const GridLayout l = ComputeLayout();
  // The greatest useful top-left is found separately on each axis, up to that axis's last index.
  return {LastTopLeftFor(l.Horz, colCount_ - 1), LastTopLeftFor(l.Vert, rowCount_ - 1)};
}

QRect TQZ_CustomGrid::BlockToScreen(const CellSpan& block, bool withLine) const {
  return ToQRect(::BlockToScreen(ComputeLayout(), block, withLine));
}

QRect TQZ_CustomGrid::BlockRect(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  return BlockToScreen({left, top, right, bottom}, false);
}

QRect TQZ_CustomGrid::CellScreenRect(int32_t c, int32_t r) const { return BlockRect(c, r, c, r); }

CellCoord TQZ_CustomGrid::CellAtPoint(int32_t x, int32_t y) const {
  const GridLayout l = ComputeLayout();
  CellCoord c{LocateCell(l.Horz, x), LocateCell(l.Vert, y)};
  // A point outside the cells on either axis gives (-1,-1) for both, never half a cell.
  if (c.X == -1 || c.Y == -1) c = {-1, -1};
  return c;
}

bool TQZ_CustomGrid::IsOnSizingBorder(int32_t x, int32_t y) const {
  // While sizing or moving is under way, every point counts as being on the border.
  if (mouseState_ != msNormal) return true;
  return SizingHitTest(ComputeLayout(), options_, x, y).State != msNormal;
}

int32_t TQZ_CustomGrid::FullRowsVisible() const {
  // For example, a top row of 3 and a last fully visible row of 10 give 8 full rows.
  return ComputeLayout().Vert.LastFullVisibleCell - topLeft_.Y + 1;
}

bool TQZ_CustomGrid::HasActiveFocus() const {
  const QWidget* f = window()->focusWidget();
  // The grid counts as having the focus when the focus is on the grid itself or on a child such as
  // its in-place editor.
  return f && (f == this || isAncestorOf(f));
}

void TQZ_CustomGrid::InvalidateCellAt(int32_t c, int32_t r) {
  if (!HandleAllocated()) return;
  // The rectangle includes the cell's grid lines.
  viewport()->update(BlockToScreen({c, r, c, r}, true));
}

void TQZ_CustomGrid::InvalidateBlock(const CellSpan& block) {
  if (!HandleAllocated()) return;
  viewport()->update(BlockToScreen(block, true));
}

void TQZ_CustomGrid::InvalidateAll() { viewport()->update(); }

// ---------------------------------------------------------------------------
// Current cell and selection

void TQZ_CustomGrid::SetCurCol(int32_t c) {
  // The change goes through FocusCellAt so the editor is synced and Click fires.
  if (c != curCell_.X) FocusCellAt(c, curCell_.Y, true);
}

void TQZ_CustomGrid::MoveCurCell(int32_t c, int32_t r, bool moveAnchor, bool show) {
  SetCurrent(c, r, moveAnchor, show);
}

void TQZ_CustomGrid::FocusCellAt(int32_t c, int32_t r, bool moveAnchor) {
  SetCurrent(c, r, moveAnchor, true);
  SyncEditor();
  Click();
}

void TQZ_CustomGrid::SetCurrent(int32_t c, int32_t r, bool moveAnchor, bool show) {
  // Indexes out of range throw. A cell that CanSelectCell refuses is ignored silently and leaves
  // everything unchanged.
  if (c < 0 || r < 0 || c >= colCount_ || r >= rowCount_) throw EInvalidGridOperation(SGridIndexOutOfRange);
  if (!CanSelectCell(c, r)) return;
  // The old selection is taken before anything changes so that only the difference is repainted.
  const CellSpan oldSpan = SelectionBlock();
  const CellCoord oldCur = curCell_;
  curCell_ = {c, r};
  if (!(options_ & goAlwaysShowEditor)) CloseEditor();
  if (moveAnchor || !(options_ & goRangeSelect)) {
    anchorCell_ = curCell_;
    if (options_ & goRowSelect) anchorCell_.X = colCount_ - 1;
  }
  // Under row select, the current column is pinned to the first scrolling column while the anchor
  // stays on the last column.
  if (options_ & goRowSelect) curCell_.X = fixedCols_;
  if (show) ScrollCellIntoView(curCell_);
  RepaintSelectionDelta(oldSpan);
  InvalidateCellAt(oldCur.X, oldCur.Y);
  InvalidateCellAt(c, r);
}

void TQZ_CustomGrid::SetAnchor(CellCoord cell) {
  // The anchor moves alone only for range selection without editing; otherwise the current cell
  // moves and takes the anchor with it.
  if ((options_ & goRangeSelect) && !(options_ & goEditing)) {
    const CellSpan oldSpan = SelectionBlock();
    anchorCell_ = cell;
    if (options_ & goRowSelect) anchorCell_.X = colCount_ - 1;
    ScrollCellIntoView(cell);
    RepaintSelectionDelta(oldSpan);
  } else {
    SetCurrent(cell.X, cell.Y, true, true);
  }
}

void TQZ_CustomGrid::RepaintSelectionDelta(const CellSpan& oldSpan) {
  if (!HandleAllocated()) return;
  const QRegion before(BlockToScreen(oldSpan, true));
  const QRegion after(BlockToScreen(SelectionBlock(), true));
  // XOR repaints only the area that entered or left the selection. For example, going from columns
  // 2-4 to columns 2-5 repaints just column 5, plus the line edges.
  viewport()->update(before.xored(after));
}

// Keeps an index on the same cell across a move. For a move from 2 to 5, index 2 becomes 5 and
// indexes 3..5 become 2..4. For a move from 5 to 2, indexes 2..4 become 3..5.
void TQZ_CustomGrid::AdjustForMove(int32_t& index, int32_t from, int32_t to) const {
  if (index == from)
    index = to;
  else if (from < to && index > from && index <= to)
    --index;
  else if (to < from && index >= to && index < from)
    ++index;
}

void TQZ_CustomGrid::RelocateColumn(int32_t from, int32_t to) {
  if (from == to) return;
  MoveExtentEntry(colWidths_, from + 1, to + 1);
  MoveExtentEntry(colTabStops_, from + 1, to + 1);
  AdjustForMove(curCell_.X, from, to);
  AdjustForMove(anchorCell_.X, from, to);
  AdjustForMove(editorCell_.X, from, to);
  // Every column between the two places changes, so all of them are repainted over every row.
  InvalidateBlock({std::min(from, to), 0, std::max(from, to), rowCount_ - 1});
  ColumnMoved(from, to);
  // The width hook runs only when there are per-column widths to be affected.
  if (colWidths_.Present()) ColWidthsUpdated();
  SyncEditor();
}

void TQZ_CustomGrid::RelocateRow(int32_t from, int32_t to) {
  if (from == to) return;
  MoveExtentEntry(rowHeights_, from + 1, to + 1);
  AdjustForMove(curCell_.Y, from, to);
  AdjustForMove(anchorCell_.Y, from, to);
  AdjustForMove(editorCell_.Y, from, to);
  InvalidateBlock({0, std::min(from, to), colCount_ - 1, std::max(from, to)});
  RowRelocated(from, to);
  if (rowHeights_.Present()) RowHeightsUpdated();
  SyncEditor();
}

// ---------------------------------------------------------------------------
// Qt events

bool TQZ_CustomGrid::viewportEvent(QEvent* e) {
  // The base class handles the event first, so the viewport already has its new size when the
  // ranges are synced.
  const bool r = QAbstractScrollArea::viewportEvent(e);
  if (e->type() == QEvent::Resize) Guarded([&] { WMSize(); });
  return r;
}

void TQZ_CustomGrid::WMSize() { SyncScrollRange(); }

void TQZ_CustomGrid::showEvent(QShowEvent* e) {
  QAbstractScrollArea::showEvent(e);
  if (!created_) {
    // The flag is set before CreateWnd, so HandleAllocated is true inside it, and a throw from
    // CreateWnd does not cause a retry on the next show.
    created_ = true;
    Guarded([&] { CreateWnd(); });
  }
  Guarded([&] { SyncScrollRange(); });
}

void TQZ_CustomGrid::changeEvent(QEvent* e) {
  // The in-place editor follows the grid's font.
  if (e->type() == QEvent::FontChange && inplaceEditor_) inplaceEditor_->setFont(font());
  QAbstractScrollArea::changeEvent(e);
}

void TQZ_CustomGrid::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  // The flag is consumed and cleared before the handler runs, so it applies to this focus-in only.
  const bool fromEditor = focusFromEditor_;
  focusFromEditor_ = false;
  Guarded([&] { WMSetFocus(fromEditor); });
}

void TQZ_CustomGrid::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  // During focus-out, the application's focus widget is the widget receiving the focus.
  GridFocusOut(QApplication::focusWidget(), e->reason());
}

void TQZ_CustomGrid::GridFocusOut(QWidget* newFocus, Qt::FocusReason reason) {
  // Focus moving into the grid's own editor does not count as leaving the grid.
  const bool toEditor = inplaceEditor_ && newFocus == inplaceEditor_;
  Guarded([&] { WMKillFocus(toEditor); });
  if (!toEditor) FocusLeft(newFocus, reason);
}

void TQZ_CustomGrid::FocusLeft(QWidget* newFocus, Qt::FocusReason reason) {
  // Switching windows keeps the grid the window's focused control.
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
  if (newFocus && (newFocus == this || isAncestorOf(newFocus))) return;
  Guarded([&] { CMExit(); });
}

bool TQZ_CustomGrid::LeaveCell() {
  // Only a visible editor has text to store. The base version always lets the cell be left.
  if (inplaceEditor_ && inplaceEditor_->isVisible()) StoreEditorText();
  return true;
}

void TQZ_CustomGrid::WMSetFocus(bool fromEditor) {
  // Focus coming back from the editor needs neither a repaint nor an editor sync.
  if (fromEditor) return;
  InvalidateBlock(SelectionBlock());
  SyncEditor();
}

void TQZ_CustomGrid::WMKillFocus(bool toEditor) {
  InvalidateBlock(SelectionBlock());
  // The selection is repainted because its look depends on focus. The editor is hidden unless it
  // is receiving the focus.
  if (!toEditor) HideInplace();
}

void TQZ_CustomGrid::CMExit() {
  if (!(options_ & goAlwaysShowEditor)) CloseEditor();
}
