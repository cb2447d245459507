// The grid base's painting: grid lines, cells, the raised title look and the
// focus frame.
#include "data/grid/qz_custom_grid.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {

// Edge flags of the raised title-cell look.
enum EdgeFlag { bfLeft = 1, bfTop = 2, bfRight = 4, bfBottom = 8 };

}  // namespace

// ---------------------------------------------------------------------------
// Painting

void TQZ_CustomGrid::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  const QRegion region = e->region();
  Guarded([&] { Paint(p, region); });
}

void TQZ_CustomGrid::PaintLines(QPainter& p, const GridLayout& l) {
  // The scrolling cells' lines are silver in the raised look unless the cell colour is silver
  // itself; otherwise, and without the raised look, they are black.
  const QColor lineColor = (!lsRaised || color_ == QColor(0xC0, 0xC0, 0xC0)) ? QColor(Qt::black)
                                                                            : QColor(0xC0, 0xC0, 0xC0);
  struct Area {
    int32_t x0, y0, x1, y1, col, row;
    QColor on, off;
    bool horzOn, vertOn;
  };
  const bool fh = options_ & goFixedHorzLine, fv = options_ & goFixedVertLine;
  // Four quadrants: the fixed corner, the title row strip, the title column strip and the
  // scrolling cells. A quadrant whose line option is off draws its lines in its own cell colour,
  // so they vanish into it.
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
      // Each line sits centred in the gap after its column: with x0 0, w 1, lw 1 and widths of 64,
      // lines fall at x 64 and 129.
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
    // The horizontal lines are drawn last when they are on, so their colour wins at crossings;
    // otherwise the vertical lines are drawn last.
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
  // Shadow goes on first and light last, so the two corners where a shadow edge meets a light one
  // take the light colour.
  if (flags & bfRight) p.fillRect(QRect(r.right(), r.top(), 1, r.height()), shadow);
  if (flags & bfBottom) p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), shadow);
  if (flags & bfLeft) p.fillRect(QRect(r.left(), r.top(), 1, r.height()), light);
  if (flags & bfTop) p.fillRect(QRect(r.left(), r.top(), r.width(), 1), light);
}

}  // namespace

void TQZ_CustomGrid::Paint(QPainter& p, const QRegion& region) {
  const GridLayout l = ComputeLayout();
  // Lines are painted first; each cell then fills only its own rectangle, leaving the gaps between
  // cells showing them.
  if (l.Horz.EffectiveLineWidth > 0 || l.Vert.EffectiveLineWidth > 0) PaintLines(p, l);

  // firstFlags give the shadowed right and bottom edges, secondFlags the light left and top ones,
  // each only where the matching fixed-line option is on.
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
  // Scrolling columns start colPixelOffset_ pixels left of the title area, which shifts the single
  // pixel-scrolled column.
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
        // x advances before the region test, so a skipped cell still moves the next one along.
        x += w + hw;
        if (!region.intersects(rect)) continue;
        DrawState state = a.state;
        if (focused && c == curCell_.X && r == curCell_.Y) state |= dsFocused;
        if (CellInBlock({c, r}, sel)) state |= dsSelected;
        // With the editor open, the current cell is left to the editor drawn over it.
        if ((state & dsFocused) && (options_ & goEditing) && editorActive_) continue;
        struct SavedState {
          QPainter& p;
          explicit SavedState(QPainter& painter) : p(painter) { p.save(); }
          ~SavedState() { p.restore(); }
        };
        // The painter state is saved around the standard fill and DrawCell and restored before the
        // edges and focus frame, so DrawCell's pen, brush or font changes do not reach them.
        std::optional<SavedState> saved(std::in_place, p);
        if (StdDrawing) {
          p.setFont(font());
          const bool selected = state & dsSelected;
          const bool isFocus = state & dsFocused;
          QColor bg = a.bg, fg = pal.color(QPalette::Text);
          // A selected cell takes the highlight colours, except the focused cell unless
          // goDrawFocusSelected or goRowSelect asks for it.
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
          // The edge is stretched over the line gap on the axis with no fixed line: with only
          // goFixedHorzLine, firstFlags is bfBottom and the edge widens by hw, so the raised look
          // runs across the column gap.
          if (!(firstFlags & bfRight))
            edge.adjust(0, 0, hw, 0);
          else if (!(firstFlags & bfBottom))
            edge.adjust(0, 0, 0, vw);
          if (lsRaised) {
            DrawRaisedEdge(p, edge, firstFlags, pal);
            DrawRaisedEdge(p, edge, secondFlags, pal);
          }
        }
        // The dotted focus frame is left out when an always-shown editor covers the cell, and
        // under goRowSelect, where one frame is drawn around the whole row block below.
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
  // Space right of the last column and below the last row is filled with the grid colour.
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
      // The 5-pixel pen lies inside the 7-pixel strip that FeedbackRect repaints, at the same edge
      // of the target cell.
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
