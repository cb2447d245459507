// The grid base's scrolling: the top-left cell, moving window contents, the
// two scroll bars and their codes, and the pixel-wise scrolling of a
// single column.
#include "data/grid/qz_custom_grid.h"

#include "data/grid/grid_scroll_codes.h"
#include "data/grid/inplace_edit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QFontMetrics>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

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
  if (code >= 0 && !LeaveForBar(bar)) code = -1;
  if (code >= 0) Guarded([&] { bar == 0 ? WMHScroll(code, sb->sliderPosition()) : WMVScroll(code, sb->sliderPosition()); });
  // The bar shows what the grid decided, not what the action proposed.
  sb->setSliderPosition(sb->value());
}

bool TQZ_CustomGrid::LeaveForBar(int bar) {
  // While the cell is being left (its message up, with an event loop of
  // its own) the arrow held down goes on repeating: those repeats move
  // nothing and ask nothing.
  if (barRefused_) return false;
  barRefused_ = true;
  bool left = false;
  Guarded([&] { left = LeaveCell(); });
  if (left) {
    barRefused_ = false;
    return true;
  }
  BackToEditor();
  QScrollBar* sb = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
  // The bar lets go of the press (its release may have gone to the message
  // box): the arrow held down repeats nothing, no arrow or thumb stays drawn
  // pressed, and the thumb goes back. Until then the bar moves nothing.
  QPointer<QScrollBar> guard(sb);
  QTimer::singleShot(0, this, [this, guard] {
    if (guard && guard->isSliderDown()) {
      guard->setSliderDown(false);
      guard->setSliderPosition(guard->value());
    }
    if (guard) {
      QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-1, -1), guard->mapToGlobal(QPointF(-1, -1)),
                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(guard, &release);
    }
    barRefused_ = false;
  });
  return false;
}

void TQZ_CustomGrid::BarReleased(int bar) {
  if (barRefused_) return;
  QScrollBar* sb = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
  const int pos = sb->sliderPosition();
  Guarded([&] { bar == 0 ? WMHScroll(scThumbPosition, pos) : WMVScroll(scThumbPosition, pos); });
  sb->setSliderPosition(sb->value());
}

bool TQZ_CustomGrid::TakeFocus() {
  if (!isVisible() || focusPolicy() == Qt::NoFocus) return true;
  if (!hasFocus()) setFocus(Qt::OtherFocusReason);
  // The window's focus (also in a window not active now) is the grid's or
  // its editor's unless the field that had it kept it.
  const QWidget* f = window()->focusWidget();
  return f == this || isAncestorOf(f);
}

void TQZ_CustomGrid::BackToEditor() {
  if (inplaceEditor_ && inplaceEditor_->isVisible()) inplaceEditor_->setFocus(Qt::OtherFocusReason);
}

void TQZ_CustomGrid::WMHScroll(int code, int pos) {
  if (!TakeFocus()) return;
  ApplyScrollCode(0, code, pos);
}

void TQZ_CustomGrid::WMVScroll(int code, int pos) {
  if (!TakeFocus()) return;
  ApplyScrollCode(1, code, pos);
}

void TQZ_CustomGrid::scrollContentsBy(int, int) {
  // The grid moves its own pixels; the bars only report codes.
}

void TQZ_CustomGrid::wheelEvent(QWheelEvent* e) {
  const int notches = e->angleDelta().y() / 120;
  if (notches == 0) return;
  const int lines = std::abs(notches) * std::max(1, QApplication::wheelScrollLines());
  // The wheel leaves the cell once, before it scrolls anything.
  bool left = false;
  Guarded([&] { left = LeaveCell(); });
  if (!left) BackToEditor();
  // The focus is taken once for the whole turn: a field elsewhere that
  // refuses is told once and nothing scrolls.
  if (!left || !TakeFocus()) {
    e->accept();
    return;
  }
  Guarded([&] {
    for (int i = 0; i < lines; ++i) WMVScroll(notches > 0 ? scLineUp : scLineDown, 0);
  });
  e->accept();
}
