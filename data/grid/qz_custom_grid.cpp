#include "data/grid/qz_custom_grid.h"

#include "data/grid/grid_key_moves.h"
#include "data/grid/grid_scroll_codes.h"
#include "data/grid/inplace_edit.h"
#include "data/grid/key_chars.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QtDebug>

#include <algorithm>
#include <optional>

namespace {

QRect ToQRect(const GridRect& r) {
  if (r.IsEmpty()) return {};
  return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

// Edge flags of the raised title-cell look.
enum EdgeFlag { bfLeft = 1, bfTop = 2, bfRight = 4, bfBottom = 8 };

}  // namespace

// ---------------------------------------------------------------------------
// Construction

TQZ_CustomGrid::TQZ_CustomGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  viewport()->setMouseTracking(true);
  color_ = palette().color(QPalette::Base);
  fixedCellColor_ = palette().color(QPalette::Button);
  for (int bar = 0; bar < 2; ++bar) {
    QScrollBar* sb = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
    sb->setRange(0, 0);
    sb->setSingleStep(1);
    sb->setPageStep(16);
    sb->setTracking(false);
    connect(sb, &QAbstractSlider::actionTriggered, this, [this, bar](int a) { BarAction(bar, a); });
    connect(sb, &QAbstractSlider::sliderReleased, this, [this, bar] { BarReleased(bar); });
    connect(sb, &QAbstractSlider::sliderMoved, this, [this, bar](int pos) {
      Guarded([&] { bar == 0 ? WMHScroll(5, pos) : WMVScroll(5, pos); });
    });
  }
  ApplyWindowStyles();
  resize(colCount_ * defColWidth_, rowCount_ * defRowHeight_);
  dragTimer_.setInterval(60);
  connect(&dragTimer_, &QTimer::timeout, this, [this] { Guarded([&] { TimerTick(); }); });
  ResetPositions();
}

TQZ_CustomGrid::~TQZ_CustomGrid() {
  dragTimer_.stop();
  delete inplaceEditor_;
  inplaceEditor_ = nullptr;
}

bool TQZ_CustomGrid::HandleAllocated() const { return created_; }

void TQZ_CustomGrid::ApplyWindowStyles() {
  setFrameStyle(borderStyle_ == 1 ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
  if (!(scrollStyle_ & 1)) setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (!(scrollStyle_ & 2)) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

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
  if (value <= fixedCols_) SetFixedCols(value - 1);
  SetGridSize(value, rowCount_);
  if (options_ & goRowSelect) {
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
  if (value < 0) throw EInvalidGridOperation(SGridIndexOutOfRange);
  if (value >= colCount_) throw EInvalidGridOperation(SFixedColTooBig);
  fixedCols_ = value;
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
  const bool had = HandleAllocated();
  GridLayout oldLayout;
  if (had) oldLayout = ComputeLayout();
  const int32_t oldCols = colCount_, oldRows = rowCount_;
  colCount_ = cols;
  rowCount_ = rows;
  if (fixedCols_ > cols) fixedCols_ = cols - 1;
  if (fixedRows_ > rows) fixedRows_ = rows - 1;
  auto steps = [&] {
    if (colWidths_.Present()) {
      SetExtentCount(colWidths_, colCount_, defColWidth_);
      SetExtentCount(colTabStops_, colCount_, 1);
    }
    if (rowHeights_.Present()) SetExtentCount(rowHeights_, rowCount_, defRowHeight_);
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
  if (value & goRowSelect) value &= static_cast<TGridOptions>(~goAlwaysShowEditor);
  options_ = value;
  setAttribute(Qt::WA_InputMethodEnabled, (options_ & goEditing) != 0);
  if (!editorActive_) {
    if (options_ & goAlwaysShowEditor)
      OpenEditor();
    else
      CloseEditor();
  }
  if (options_ & goRowSelect) SetCurrent(curCell_.X, curCell_.Y, true, false);
  InvalidateAll();
}

void TQZ_CustomGrid::SetColWidths(int32_t i, int32_t w) {
  if (!colWidths_.Present()) SetExtentCount(colWidths_, colCount_, defColWidth_);
  if (i < 0 || i >= colCount_) throw EInvalidGridOperation(SGridIndexOutOfRange);
  if (w == colWidths_.Get(i, defColWidth_)) return;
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
  SetExtentCount(rowHeights_, 0, 0);
  defRowHeight_ = h;
  RowHeightsUpdated();
  InvalidateAll();
}

void TQZ_CustomGrid::SetColTabStop(int32_t i, bool stop) {
  if (!colTabStops_.Present()) SetExtentCount(colTabStops_, colCount_, 1);
  if (i < 0 || i >= colCount_) throw EInvalidGridOperation(SGridIndexOutOfRange);
  colTabStops_.Set(i, stop ? 1 : 0);
}

void TQZ_CustomGrid::SetLineWidth(int32_t w) {
  if (w == lineWidth_) return;
  lineWidth_ = w;
  ColWidthsUpdated();
  RowHeightsUpdated();
  InvalidateAll();
}

void TQZ_CustomGrid::SetBorderStyle(uint8_t s) {
  if (s == borderStyle_) return;
  borderStyle_ = s;
  ApplyWindowStyles();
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
  topLeft_ = {fixedCols_, fixedRows_};
  curCell_ = topLeft_;
  anchorCell_ = curCell_;
  if (options_ & goRowSelect) anchorCell_.X = colCount_ - 1;
}

// ---------------------------------------------------------------------------
// Geometry

GridLayout TQZ_CustomGrid::ComputeLayoutFor(int32_t width, int32_t height) const {
  GridLayout l;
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
  if (c.X == -1 || c.Y == -1) c = {-1, -1};
  return c;
}

bool TQZ_CustomGrid::IsOnSizingBorder(int32_t x, int32_t y) const {
  if (mouseState_ != msNormal) return true;
  return SizingHitTest(ComputeLayout(), options_, x, y).State != msNormal;
}

int32_t TQZ_CustomGrid::FullRowsVisible() const {
  return ComputeLayout().Vert.LastFullVisibleCell - topLeft_.Y + 1;
}

bool TQZ_CustomGrid::HasActiveFocus() const {
  const QWidget* f = window()->focusWidget();
  return f && (f == this || isAncestorOf(f));
}

void TQZ_CustomGrid::InvalidateCellAt(int32_t c, int32_t r) {
  if (!HandleAllocated()) return;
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
  if (c < 0 || r < 0 || c >= colCount_ || r >= rowCount_) throw EInvalidGridOperation(SGridIndexOutOfRange);
  if (!CanSelectCell(c, r)) return;
  const CellSpan oldSpan = SelectionBlock();
  const CellCoord oldCur = curCell_;
  curCell_ = {c, r};
  if (!(options_ & goAlwaysShowEditor)) CloseEditor();
  if (moveAnchor || !(options_ & goRangeSelect)) {
    anchorCell_ = curCell_;
    if (options_ & goRowSelect) anchorCell_.X = colCount_ - 1;
  }
  if (options_ & goRowSelect) curCell_.X = fixedCols_;
  if (show) ScrollCellIntoView(curCell_);
  RepaintSelectionDelta(oldSpan);
  InvalidateCellAt(oldCur.X, oldCur.Y);
  InvalidateCellAt(c, r);
}

void TQZ_CustomGrid::SetAnchor(CellCoord cell) {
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
  viewport()->update(before.xored(after));
}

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
  InvalidateBlock({std::min(from, to), 0, std::max(from, to), rowCount_ - 1});
  ColumnMoved(from, to);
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
// Scrolling

void TQZ_CustomGrid::SetTopLeft(int32_t left, int32_t top) {
  if (left == topLeft_.X && top == topLeft_.Y) return;
  const CellCoord old = topLeft_;
  topLeft_ = {left, top};
  AfterTopLeftChange(old);
}

void TQZ_CustomGrid::ScrollCellIntoView(CellCoord cell) {
  if (!HandleAllocated()) return;
  const GridLayout l = ComputeLayout();
  // Title cells never scroll, so they are always in view on their axis.
  const bool colIn = cell.X < fixedCols_ || (cell.X >= topLeft_.X && cell.X <= l.Horz.LastFullVisibleCell);
  const bool rowIn = cell.Y < fixedRows_ || (cell.Y >= topLeft_.Y && cell.Y <= l.Vert.LastFullVisibleCell);
  if (colIn && rowIn) return;
  const CellCoord old = topLeft_;
  if (!colIn) {
    const int32_t left = cell.X < topLeft_.X ? cell.X : LastTopLeftFor(l.Horz, cell.X);
    if (left != topLeft_.X) {
      topLeft_.X = left;
      if (OnTitleMove) OnTitleMove(left, 0);
    }
  }
  if (!rowIn) {
    const int32_t top = cell.Y < topLeft_.Y ? cell.Y : LastTopLeftFor(l.Vert, cell.Y);
    if (top != topLeft_.Y) {
      topLeft_.Y = top;
      if (OnTitleMove) OnTitleMove(0, top);
    }
  }
  if (topLeft_ != old) AfterTopLeftChange(old);
}

void TQZ_CustomGrid::AfterTopLeftChange(CellCoord old) {
  SyncScrollPos();
  const GridLayout l = ComputeLayout();
  bool all = false;
  auto delta = [&all](const AxisLayout& a, int32_t from, int32_t to) {
    int32_t sum = 0;
    for (int32_t i = std::min(from, to); i < std::max(from, to) && !all; ++i) {
      sum += a.Extent(i) + a.EffectiveLineWidth;
      if (sum > a.GridBoundary - a.FixedBoundary) all = true;
    }
    return to > from ? -sum : sum;
  };
  const int32_t dx = delta(l.Horz, old.X, topLeft_.X);
  const int32_t dy = delta(l.Vert, old.Y, topLeft_.Y);
  if (all)
    InvalidateAll();
  else if (dx || dy)
    ScrollCells(dx, dy);
  TopLeftShifted();
}

void TQZ_CustomGrid::ScrollCells(int32_t dx, int32_t dy) {
  const GridLayout l = ComputeLayout();
  const int32_t w = viewport()->width(), h = viewport()->height();
  const int32_t fx = l.Horz.FixedBoundary, fy = l.Vert.FixedBoundary;
  QWidget* vp = viewport();
  if (dy == 0) {
    vp->scroll(dx, 0, QRect(fx, 0, w - fx, h));
  } else if (dx == 0) {
    vp->scroll(0, dy, QRect(0, fy, w, h - fy));
  } else {
    vp->scroll(dx, 0, QRect(fx, 0, w - fx, fy));
    vp->scroll(0, dy, QRect(0, fy, fx, h - fy));
    vp->scroll(dx, dy, QRect(fx, fy, w - fx, h - fy));
  }
}

namespace {

void SetBarPos(QScrollBar* sb, int pos) {
  if (sb->value() != pos) sb->setValue(pos);
}

void SetBarRange(QAbstractScrollArea* area, QScrollBar* sb, bool horizontal, int max) {
  sb->setRange(0, max);
  const Qt::ScrollBarPolicy p = max > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  if (horizontal) {
    if (area->horizontalScrollBarPolicy() != p) area->setHorizontalScrollBarPolicy(p);
  } else if (area->verticalScrollBarPolicy() != p) {
    area->setVerticalScrollBarPolicy(p);
  }
}

}  // namespace

void TQZ_CustomGrid::SyncHorzRange(int32_t width) {
  const int32_t height = viewport()->height() +
                         (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
                              ? horizontalScrollBar()->sizeHint().height()
                              : 0);
  if (colCount_ == 1) {
    SetBarRange(this, horizontalScrollBar(), true, std::max(0, GetColWidths(0) - viewport()->width()));
    return;
  }
  const GridLayout l = ComputeLayoutFor(width, height);
  const int32_t maxLeft = LastTopLeftFor(l.Horz, colCount_ - 1);
  SetBarRange(this, horizontalScrollBar(), true, fixedCols_ < maxLeft ? ScrollBarMax : 0);
  if (topLeft_.X > maxLeft) topLeft_.X = std::max(maxLeft, fixedCols_);
}

void TQZ_CustomGrid::SyncVertRange(int32_t height) {
  const GridLayout l = ComputeLayoutFor(viewport()->width(), height);
  const int32_t maxTop = LastTopLeftFor(l.Vert, rowCount_ - 1);
  SetBarRange(this, verticalScrollBar(), false, fixedRows_ < maxTop ? ScrollBarMax : 0);
  if (topLeft_.Y > maxTop) topLeft_.Y = std::max(maxTop, fixedRows_);
}

void TQZ_CustomGrid::SyncScrollRange() {
  if (scrollStyle_ == 0 || syncingRange_ || !HandleAllocated() || !isVisible()) return;
  const CellCoord old = topLeft_;
  {
    // While the ranges are set, the bars' appearing and disappearing resize
    // the client area; the size handler must not start over meanwhile.
    struct Restore {
      bool& flag;
      ~Restore() { flag = false; }
    } restore{syncingRange_};
    syncingRange_ = true;
    const bool vShown = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    const int32_t usableWidth = viewport()->width() + (vShown ? verticalScrollBar()->sizeHint().width() : 0);
    if (scrollStyle_ & 1) SyncHorzRange(usableWidth);
    if (scrollStyle_ & 2) SyncVertRange(viewport()->height());
    if ((scrollStyle_ & 1) && viewport()->width() != usableWidth) SyncHorzRange(viewport()->width());
  }
  SyncScrollPos();
  if (topLeft_ != old) AfterTopLeftChange(old);
}

void TQZ_CustomGrid::SyncScrollPos() {
  if (!HandleAllocated() || scrollStyle_ == 0 || syncingRange_) return;
  const GridLayout l = ComputeLayout();
  if (scrollStyle_ & 1) {
    if (colCount_ == 1) {
      const int32_t w = GetColWidths(0);
      const int32_t space = viewport()->width() - l.Horz.FixedBoundary;
      if (colPixelOffset_ > 0 && space > w - colPixelOffset_)
        ApplyScrollCode(0, scThumbPosition, w - space);
      else
        SetBarPos(horizontalScrollBar(), colPixelOffset_);
    } else {
      SetBarPos(horizontalScrollBar(),
                ScrollBarPosition(topLeft_.X, fixedCols_, LastTopLeftFor(l.Horz, colCount_ - 1)));
    }
  }
  if (scrollStyle_ & 2)
    SetBarPos(verticalScrollBar(),
              ScrollBarPosition(topLeft_.Y, fixedRows_, LastTopLeftFor(l.Vert, rowCount_ - 1)));
}

void TQZ_CustomGrid::ApplyScrollCode(int bar, int code, int pos) {
  if (bar == 0 && colCount_ == 1) {
    ScrollColumnPixels(code, pos);
    return;
  }
  const GridLayout l = ComputeLayout();
  const AxisLayout& a = bar == 0 ? l.Horz : l.Vert;
  ScrollAxisState s;
  s.Current = bar == 0 ? topLeft_.X : topLeft_.Y;
  s.Minimum = bar == 0 ? fixedCols_ : fixedRows_;
  s.Maximum = LastTopLeftFor(a, (bar == 0 ? colCount_ : rowCount_) - 1);
  s.LastFullVisible = a.LastFullVisibleCell;
  s.PageBackTopLeft = LastTopLeftFor(a, s.Current);
  s.ThumbTracking = (options_ & goThumbTracking) != 0;
  const int32_t next = ScrollTarget(s, code, pos);
  if (next == s.Current) return;
  if (bar == 0)
    SetTopLeft(next, topLeft_.Y);
  else
    SetTopLeft(topLeft_.X, next);
}

void TQZ_CustomGrid::ScrollColumnPixels(int code, int pos) {
  const GridLayout l = ComputeLayout();
  const int32_t w = GetColWidths(topLeft_.X);
  const int32_t space = viewport()->width() - l.Horz.FixedBoundary;
  const int32_t step = QFontMetrics(font()).horizontalAdvance(QLatin1Char('0'));
  const int32_t next =
      PixelScrollTarget(colPixelOffset_, code, pos, w, space, step, (options_ & goThumbTracking) != 0);
  if (next == colPixelOffset_) return;
  const int32_t old = colPixelOffset_;
  colPixelOffset_ = next;
  ScrollCells(old - next, 0);
  InvalidateBlock({0, 0, 0, fixedRows_});
  SyncScrollPos();
}

void TQZ_CustomGrid::BarAction(int bar, int action) {
  int code = -1;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
    case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
    case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
    case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
    case QAbstractSlider::SliderToMinimum: code = scTop; break;
    case QAbstractSlider::SliderToMaximum: code = scBottom; break;
    default: break;
  }
  QScrollBar* sb = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
  // A dragged thumb reports through sliderMoved and sliderReleased; any other
  // move of the bar (the wheel over it) asks for its new thumb position.
  if (action == QAbstractSlider::SliderMove && !sb->isSliderDown()) code = scThumbPosition;
  if (code >= 0) Guarded([&] { bar == 0 ? WMHScroll(code, sb->sliderPosition()) : WMVScroll(code, sb->sliderPosition()); });
  // The bar shows what the grid decided, not what the action proposed.
  sb->setSliderPosition(sb->value());
}

void TQZ_CustomGrid::BarReleased(int bar) {
  QScrollBar* sb = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
  const int pos = sb->sliderPosition();
  Guarded([&] { bar == 0 ? WMHScroll(scThumbPosition, pos) : WMVScroll(scThumbPosition, pos); });
  sb->setSliderPosition(sb->value());
}

void TQZ_CustomGrid::WMHScroll(int code, int pos) {
  if (isVisible() && focusPolicy() != Qt::NoFocus && !hasFocus()) setFocus(Qt::OtherFocusReason);
  ApplyScrollCode(0, code, pos);
}

void TQZ_CustomGrid::WMVScroll(int code, int pos) {
  if (isVisible() && focusPolicy() != Qt::NoFocus && !hasFocus()) setFocus(Qt::OtherFocusReason);
  ApplyScrollCode(1, code, pos);
}

void TQZ_CustomGrid::scrollContentsBy(int, int) {
  // The grid moves its own pixels; the bars only report codes.
}

void TQZ_CustomGrid::wheelEvent(QWheelEvent* e) {
  const int notches = e->angleDelta().y() / 120;
  if (notches == 0) return;
  const int lines = std::abs(notches) * std::max(1, QApplication::wheelScrollLines());
  Guarded([&] {
    for (int i = 0; i < lines; ++i) WMVScroll(notches > 0 ? scLineUp : scLineDown, 0);
  });
  e->accept();
}

// ---------------------------------------------------------------------------
// Editor

TInplaceEdit* TQZ_CustomGrid::CreateEditor() { return new TInplaceEdit(this); }

bool TQZ_CustomGrid::CanEditShow() {
  return (options_ & goEditing) && !(options_ & goRowSelect) && editorActive_ && HandleAllocated() &&
         ((options_ & goAlwaysShowEditor) || HasActiveFocus());
}

bool TQZ_CustomGrid::CanSelectCell(int32_t, int32_t) { return true; }
bool TQZ_CustomGrid::CanShowEditor() { return true; }
bool TQZ_CustomGrid::CanEditAcceptKey(unsigned char) { return true; }
bool TQZ_CustomGrid::GridAcceptsKey(int, Qt::KeyboardModifiers) { return true; }
bool TQZ_CustomGrid::EditorMayModify() { return EditModifiable; }
std::string TQZ_CustomGrid::GetEditText(int32_t, int32_t) { return {}; }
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

void TQZ_CustomGrid::ColWidthsUpdated() {
  SyncScrollRange();
  SyncEditor();
}

void TQZ_CustomGrid::RowHeightsUpdated() {
  SyncScrollRange();
  SyncEditor();
}

void TQZ_CustomGrid::OpenEditor() {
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
    static const int t = QEvent::registerEventType();
    return static_cast<QEvent::Type>(t);
  }
  explicit EditorTextEvent(QString text) : QEvent(type()), text(std::move(text)) {}
  QString text;
};

}  // namespace

void TQZ_CustomGrid::OpenEditorWithChar(const QString& text) {
  if (!CanShowEditor()) return;
  OpenEditor();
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
  editorCell_ = {-1, -1};
  SyncEditor();
}

void TQZ_CustomGrid::SyncEditor() {
  if (!CanEditShow()) return;
  auto load = [this] {
    editorCell_ = curCell_;
    inplaceEditor_->LoadCellText();
    EditModifiable = inplaceEditor_->MaxLength != -1;
    inplaceEditor_->selectAll();
  };
  if (!inplaceEditor_) {
    inplaceEditor_ = CreateEditor();
    inplaceEditor_->AttachGrid(this);
    inplaceEditor_->setParent(viewport());
    load();
  } else if (editorCell_ != curCell_) {
    HideInplace();
    load();
  }
  if (CanEditShow()) inplaceEditor_->MoveTo(CellScreenRect(curCell_.X, curCell_.Y));
}

void TQZ_CustomGrid::HideInplace() {
  if (!inplaceEditor_) return;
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
  const auto bytes = text::encode(inplaceEditor_->text());
  if (!bytes) {
    // The editor admits only GB2312 text; should anything else slip in,
    // the cell keeps its text rather than take a damaged one.
    ui::errorBeep();
    return;
  }
  SetEditText(editorCell_.X, editorCell_.Y, *bytes);
}

// ---------------------------------------------------------------------------
// Keyboard

void TQZ_CustomGrid::KeyDown(int& Key, Qt::KeyboardModifiers Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
  if (Key && !GridAcceptsKey(Key, Shift)) Key = 0;
  if (!Key) return;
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
  if (r.Cur != curCell_) FocusCellAt(r.Cur.X, r.Cur.Y, !shift || r.ShiftReleased);
}

void TQZ_CustomGrid::KeyPress(unsigned char& Key) {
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
  if ((options_ & goEditing) && (first == 8 || first >= 32)) {
    OpenEditorWithChar(text::decode(chars));
    return;
  }
  for (char c : chars) {
    unsigned char k = static_cast<unsigned char>(c);
    KeyPress(k);
  }
}

bool TQZ_CustomGrid::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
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
    KeyDown(key, e->modifiers());
    std::string chars;
    switch (KeyEventChars(e, chars)) {
      case KeyChars::Typed: WMChar(chars); break;
      case KeyChars::Refused: ui::errorBeep(); break;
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
  const QString commit = e->commitString();
  if (!commit.isEmpty()) {
    Guarded([&] {
      std::string chars;
      if (TextChars(commit, chars))
        WMChar(chars);
      else
        ui::errorBeep();
    });
  }
  e->accept();
}

QVariant TQZ_CustomGrid::inputMethodQuery(Qt::InputMethodQuery q) const {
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
      if (c == curCell_) {
        OpenEditor();
      } else {
        SetCurrent(c.X, c.Y, true, true);
        SyncEditor();
      }
      Click();
    } else {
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
      SetFeedbackLine(0);
      sizingPos_ = (mouseState_ == msColSizing ? X : Y) + sizingOffset_;
      SetFeedbackLine(1);
      break;
    default: break;
  }
}

void TQZ_CustomGrid::DragStep(int32_t mouse, int32_t cell, bool horizontal, GridLayout& l) {
  const AxisLayout& a = horizontal ? l.Horz : l.Vert;
  if (cell == dragTo_) return;
  if (dragTo_ == a.FirstGridCell && mouse < a.FixedBoundary) return;
  if (dragTo_ == a.GridCellCount - 1 && mouse > a.GridBoundary) return;
  SetFeedbackLine(0);
  const int bar = horizontal ? 0 : 1;
  if (mouse < a.FixedBoundary) {
    if (dragTo_ > a.FirstGridCell) {
      ApplyScrollCode(bar, scLineUp, 0);
      l = ComputeLayout();
    }
    cell = a.FirstGridCell;
  } else if (mouse >= a.FullVisBoundary) {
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
      for (int32_t i = a.FirstGridCell; i < sizingIndex_; ++i) start += a.Extent(i) + a.EffectiveLineWidth;
      const int32_t size = sizingPos_ - start;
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
  if (mouseState_ != msSelecting && mouseState_ != msColMoving && mouseState_ != msRowMoving) return;
  const QPoint pt = lastMousePos_;
  GridLayout l = ComputeLayout();
  const CellCoord c{LocateCell(l.Horz, pt.x()), LocateCell(l.Vert, pt.y())};
  if (mouseState_ == msColMoving) {
    DragStep(pt.x(), c.X, true, l);
  } else if (mouseState_ == msRowMoving) {
    DragStep(pt.y(), c.Y, false, l);
  } else {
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
  viewport()->update(FeedbackRect());
  feedback_ = kind;
  viewport()->update(FeedbackRect());
}

// ---------------------------------------------------------------------------
// Qt events

bool TQZ_CustomGrid::viewportEvent(QEvent* e) {
  const bool r = QAbstractScrollArea::viewportEvent(e);
  if (e->type() == QEvent::Resize) Guarded([&] { WMSize(); });
  return r;
}

void TQZ_CustomGrid::WMSize() { SyncScrollRange(); }

void TQZ_CustomGrid::showEvent(QShowEvent* e) {
  QAbstractScrollArea::showEvent(e);
  if (!created_) {
    created_ = true;
    Guarded([&] { CreateWnd(); });
  }
  Guarded([&] { SyncScrollRange(); });
}

void TQZ_CustomGrid::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange && inplaceEditor_) inplaceEditor_->setFont(font());
  QAbstractScrollArea::changeEvent(e);
}

void TQZ_CustomGrid::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  const bool fromEditor = focusFromEditor_;
  focusFromEditor_ = false;
  Guarded([&] { WMSetFocus(fromEditor); });
}

void TQZ_CustomGrid::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  GridFocusOut(QApplication::focusWidget(), e->reason());
}

void TQZ_CustomGrid::GridFocusOut(QWidget* newFocus, Qt::FocusReason reason) {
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

void TQZ_CustomGrid::WMSetFocus(bool fromEditor) {
  if (fromEditor) return;
  InvalidateBlock(SelectionBlock());
  SyncEditor();
}

void TQZ_CustomGrid::WMKillFocus(bool toEditor) {
  InvalidateBlock(SelectionBlock());
  if (!toEditor) HideInplace();
}

void TQZ_CustomGrid::CMExit() {
  if (!(options_ & goAlwaysShowEditor)) CloseEditor();
}

// ---------------------------------------------------------------------------
// Painting

void TQZ_CustomGrid::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  const QRegion region = e->region();
  Guarded([&] { Paint(p, region); });
}

void TQZ_CustomGrid::PaintLines(QPainter& p, const GridLayout& l) {
  const QColor lineColor = (!lsRaised || color_ == QColor(0xC0, 0xC0, 0xC0)) ? QColor(Qt::black)
                                                                            : QColor(0xC0, 0xC0, 0xC0);
  struct Area {
    int32_t x0, y0, x1, y1, col, row;
    QColor on, off;
    bool horzOn, vertOn;
  };
  const bool fh = options_ & goFixedHorzLine, fv = options_ & goFixedVertLine;
  const Area areas[4] = {
      {0, 0, l.Horz.FixedBoundary, l.Vert.FixedBoundary, 0, 0, Qt::black, fixedCellColor_, fh, fv},
      {l.Horz.FixedBoundary, 0, l.Horz.GridBoundary, l.Vert.FixedBoundary, topLeft_.X, 0, Qt::black,
       fixedCellColor_, fh, fv},
      {0, l.Vert.FixedBoundary, l.Horz.FixedBoundary, l.Vert.GridBoundary, 0, topLeft_.Y, Qt::black,
       fixedCellColor_, fh, fv},
      {l.Horz.FixedBoundary, l.Vert.FixedBoundary, l.Horz.GridBoundary, l.Vert.GridBoundary, topLeft_.X,
       topLeft_.Y, lineColor, color_, (options_ & goHorzLine) != 0, (options_ & goVertLine) != 0},
  };
  const int32_t lw = lineWidth_;
  for (const Area& a : areas) {
    if (a.x1 <= a.x0 || a.y1 <= a.y0) continue;
    auto vertical = [&] {
      const int32_t w = l.Horz.EffectiveLineWidth;
      if (!w) return;
      const QColor c = a.vertOn ? a.on : a.off;
      int32_t x = a.x0 + w / 2;
      for (int32_t col = a.col; col < colCount_; ++col) {
        x += GetColWidths(col);
        if (x > a.x1) break;
        p.fillRect(QRect(x - lw / 2, a.y0, lw, a.y1 - a.y0), c);
        x += w;
      }
    };
    auto horizontal = [&] {
      const int32_t w = l.Vert.EffectiveLineWidth;
      if (!w) return;
      const QColor c = a.horzOn ? a.on : a.off;
      int32_t y = a.y0 + w / 2;
      for (int32_t row = a.row; row < rowCount_; ++row) {
        y += GetRowHeights(row);
        if (y > a.y1) break;
        p.fillRect(QRect(a.x0, y - lw / 2, a.x1 - a.x0, lw), c);
        y += w;
      }
    };
    if (a.horzOn) {
      vertical();
      horizontal();
    } else {
      horizontal();
      vertical();
    }
  }
}

namespace {

void DrawRaisedEdge(QPainter& p, const QRect& r, int flags, const QPalette& pal) {
  const QColor light = pal.color(QPalette::Light);
  const QColor shadow = pal.color(QPalette::Dark);
  if (flags & bfRight) p.fillRect(QRect(r.right(), r.top(), 1, r.height()), shadow);
  if (flags & bfBottom) p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), shadow);
  if (flags & bfLeft) p.fillRect(QRect(r.left(), r.top(), 1, r.height()), light);
  if (flags & bfTop) p.fillRect(QRect(r.left(), r.top(), r.width(), 1), light);
}

}  // namespace

void TQZ_CustomGrid::Paint(QPainter& p, const QRegion& region) {
  const GridLayout l = ComputeLayout();
  if (l.Horz.EffectiveLineWidth > 0 || l.Vert.EffectiveLineWidth > 0) PaintLines(p, l);

  int firstFlags = 0, secondFlags = 0;
  if (options_ & goFixedVertLine) {
    firstFlags |= bfRight;
    secondFlags |= bfLeft;
  }
  if (options_ & goFixedHorzLine) {
    firstFlags |= bfBottom;
    secondFlags |= bfTop;
  }
  const bool focused = HasActiveFocus();
  const CellSpan sel = SelectionBlock();
  const QPalette pal = palette();
  struct Area {
    int32_t col, row, x0, y0, x1, y1;
    QColor bg;
    DrawState state;
  };
  const Area areas[4] = {
      {0, 0, 0, 0, l.Horz.FixedBoundary, l.Vert.FixedBoundary, fixedCellColor_, dsFixed},
      {topLeft_.X, 0, l.Horz.FixedBoundary - colPixelOffset_, 0, l.Horz.GridBoundary, l.Vert.FixedBoundary,
       fixedCellColor_, dsFixed},
      {0, topLeft_.Y, 0, l.Vert.FixedBoundary, l.Horz.FixedBoundary, l.Vert.GridBoundary, fixedCellColor_,
       dsFixed},
      {topLeft_.X, topLeft_.Y, l.Horz.FixedBoundary - colPixelOffset_, l.Vert.FixedBoundary,
       l.Horz.GridBoundary, l.Vert.GridBoundary, color_, 0},
  };
  const int32_t hw = l.Horz.EffectiveLineWidth, vw = l.Vert.EffectiveLineWidth;
  for (const Area& a : areas) {
    int32_t y = a.y0;
    for (int32_t r = a.row; r < rowCount_ && y < a.y1; ++r) {
      const int32_t h = GetRowHeights(r);
      int32_t x = a.x0;
      for (int32_t c = a.col; c < colCount_ && x < a.x1; ++c) {
        const int32_t w = GetColWidths(c);
        const QRect rect(x, y, w, h);
        x += w + hw;
        if (!region.intersects(rect)) continue;
        DrawState state = a.state;
        if (focused && c == curCell_.X && r == curCell_.Y) state |= dsFocused;
        if (CellInBlock({c, r}, sel)) state |= dsSelected;
        if ((state & dsFocused) && (options_ & goEditing) && editorActive_) continue;
        struct SavedState {
          QPainter& p;
          explicit SavedState(QPainter& painter) : p(painter) { p.save(); }
          ~SavedState() { p.restore(); }
        };
        std::optional<SavedState> saved(std::in_place, p);
        if (StdDrawing) {
          p.setFont(font());
          const bool selected = state & dsSelected;
          const bool isFocus = state & dsFocused;
          QColor bg = a.bg, fg = pal.color(QPalette::Text);
          if (selected && (!isFocus || (options_ & (goDrawFocusSelected | goRowSelect)))) {
            bg = pal.color(QPalette::Highlight);
            fg = pal.color(QPalette::HighlightedText);
          }
          p.setBrush(bg);
          p.setPen(fg);
          p.fillRect(rect, bg);
        }
        DrawCell(p, c, r, rect, state);
        saved.reset();
        if (StdDrawing && (state & dsFixed) && firstFlags) {
          QRect edge = rect;
          if (!(firstFlags & bfRight))
            edge.adjust(0, 0, hw, 0);
          else if (!(firstFlags & bfBottom))
            edge.adjust(0, 0, 0, vw);
          if (lsRaised) {
            DrawRaisedEdge(p, edge, firstFlags, pal);
            DrawRaisedEdge(p, edge, secondFlags, pal);
          }
        }
        if (StdDrawing && (state & dsFocused) &&
            !((options_ & goEditing) && (options_ & goAlwaysShowEditor)) && !(options_ & goRowSelect)) {
          p.save();
          p.setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
          p.setBrush(Qt::NoBrush);
          p.drawRect(rect.adjusted(0, 0, -1, -1));
          p.restore();
        }
      }
      y += h + vw;
    }
  }
  if ((options_ & goRowSelect) && StdDrawing && focused) {
    const QRect r = BlockToScreen(sel, false);
    if (!r.isEmpty()) {
      p.save();
      p.setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(r.adjusted(0, 0, -1, -1));
      p.restore();
    }
  }
  const QRect client = viewport()->rect();
  if (l.Horz.GridBoundary < client.width())
    p.fillRect(QRect(l.Horz.GridBoundary, 0, client.width() - l.Horz.GridBoundary, l.Vert.GridBoundary), color_);
  if (l.Vert.GridBoundary < client.height())
    p.fillRect(QRect(0, l.Vert.GridBoundary, client.width(), client.height() - l.Vert.GridBoundary), color_);

  if (feedback_) {
    // The sizing line and move marker invert what lies under them.
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QRect client2 = viewport()->rect();
    if (feedback_ == 1) {
      p.setPen(QPen(Qt::white, 1, Qt::DotLine));
      if (mouseState_ == msColSizing)
        p.drawLine(sizingPos_, 0, sizingPos_, l.Vert.GridBoundary);
      else
        p.drawLine(0, sizingPos_, l.Horz.GridBoundary, sizingPos_);
    } else {
      p.setPen(QPen(Qt::white, 5, Qt::DotLine, Qt::FlatCap));
      if (mouseState_ == msColMoving) {
        const QRect r = CellScreenRect(dragTo_, 0);
        const int x = dragFrom_ < dragTo_ ? r.left() + r.width() : r.left();
        p.drawLine(x, 0, x, client2.height());
      } else {
        const QRect r = CellScreenRect(0, dragTo_);
        const int y = dragFrom_ < dragTo_ ? r.top() + r.height() : r.top();
        p.drawLine(0, y, client2.width(), y);
      }
    }
    p.restore();
  }
}
