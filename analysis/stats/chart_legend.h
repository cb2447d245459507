#pragma once
// ChartLegend: the legend under the chart of "统计图形", flat or in 3-D: one
// entry per series (per slice for a pie), a swatch in its colour and its
// name. The entries stand in rows that wrap at the width the chart has, so
// that the legend never makes the window wider; past kMaxRows rows the
// legend scrolls, so that it never takes the chart's height either.
#include <QColor>
#include <QScrollArea>
#include <QString>

#include <vector>

class QPainter;

namespace quelvora {

class ChartLegend : public QScrollArea {
  Q_OBJECT

 public:
  struct Entry {
    QString name;
    QColor colour;
  };
  // Rows shown before the legend scrolls.
  static constexpr int kMaxRows = 4;

  explicit ChartLegend(QWidget* parent = nullptr);
  ~ChartLegend() override;

  // Shows these entries (none: the legend is hidden).
  void setEntries(std::vector<Entry> entries);
  const std::vector<Entry>& entries() const { return entries_; }

  // The entries laid out at this width: the box of each, in order (in the
  // coordinates of the entries' own area, from its top left).
  std::vector<QRect> layoutAt(int width) const;
  // The names as they are drawn at this width: whole where there is room,
  // else cut short with an ellipsis.
  std::vector<QString> shownNames(int width) const;
  // The height all entries take at this width.
  int fullHeight(int width) const;
  // Draws every entry, wrapped at the width of `area`, from its top (for
  // printing the legend whole, scrolled or not).
  void paintAll(QPainter& painter, const QRect& area) const;
  // The area the entries are drawn in (as wide as the legend's view, as high
  // as all its rows).
  QWidget* entriesArea() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Area;
  // The font of the names, sized in pixels, so that on a printer's (scaled)
  // painter they keep their size against the swatches and the rows, and
  // are measured as they are drawn.
  QFont namesFont() const;
  int rowHeight() const;
  // Fits the entries' area to the legend's width, with a scroll bar when
  // the rows are higher than the legend.
  void relayout();

  std::vector<Entry> entries_;
  Area* area_ = nullptr;
};

}  // namespace quelvora
