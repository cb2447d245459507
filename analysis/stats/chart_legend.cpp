#include "analysis/stats/chart_legend.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace quelvora {

namespace {

constexpr int kMargin = 6;         // around the entries
constexpr int kSwatch = 12;        // side of a colour swatch
constexpr int kSwatchGap = 4;      // between a swatch and its name
constexpr int kEntryGap = 14;      // between two entries of a row
constexpr int kRowGap = 4;         // between two rows

}  // namespace

// The entries, drawn at the width they are given, as high as their rows.
class ChartLegend::Area : public QWidget {
 public:
  explicit Area(ChartLegend& legend) : QWidget(&legend), legend_(legend) {
    setObjectName("ChartLegendEntries");
    setAutoFillBackground(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    legend_.paintAll(painter, rect());
  }

 private:
  ChartLegend& legend_;
};

ChartLegend::ChartLegend(QWidget* parent) : QScrollArea(parent) {
  setObjectName("ChartLegend");
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::NoFocus);
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  p.setColor(QPalette::WindowText, Qt::black);
  setPalette(p);
  viewport()->setAutoFillBackground(true);
  area_ = new Area(*this);
  setWidget(area_);
  setWidgetResizable(false);
  hide();
}

ChartLegend::~ChartLegend() = default;

QWidget* ChartLegend::entriesArea() const { return area_; }

void ChartLegend::setEntries(std::vector<Entry> entries) {
  entries_ = std::move(entries);
  setVisible(!entries_.empty());
  relayout();
  updateGeometry();
  area_->update();
}

QFont ChartLegend::namesFont() const {
  QFont pixels = font();
  pixels.setPixelSize(QFontInfo(font()).pixelSize());
  return pixels;
}

int ChartLegend::rowHeight() const { return std::max(QFontMetrics(namesFont()).height(), kSwatch) + kRowGap; }

std::vector<QRect> ChartLegend::layoutAt(int width) const {
  std::vector<QRect> boxes;
  const int available = std::max(1, width - 2 * kMargin);
  const QFontMetricsF metrics(namesFont());
  const int height = rowHeight() - kRowGap;
  // Rows filled from the left as far as they go, then each centred.
  std::size_t rowStart = 0;
  int x = 0, y = kMargin;
  auto closeRow = [&](std::size_t end) {
    const int used = x - kEntryGap;
    const int shift = kMargin + std::max(0, (available - used) / 2);
    for (std::size_t i = rowStart; i < end; ++i) boxes[i].translate(shift, 0);
    rowStart = end;
    x = 0;
    y += rowHeight();
  };
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // A name wider than the legend is cut to its width (drawn elided).
    // (Names are measured to the next whole pixel and one more, so that an
    // advance with a fraction is not taken for a name that does not fit.)
    const int text = static_cast<int>(std::ceil(metrics.horizontalAdvance(entries_[i].name))) + 1;
    const int w = std::min(available, kSwatch + kSwatchGap + text);
    if (x > 0 && x + w > available) closeRow(i);
    boxes.emplace_back(x, y, w, height);
    x += w + kEntryGap;
  }
  if (rowStart < entries_.size()) closeRow(entries_.size());
  return boxes;
}

int ChartLegend::fullHeight(int width) const {
  const std::vector<QRect> boxes = layoutAt(width);
  return boxes.empty() ? 0 : boxes.back().bottom() + 1 + kMargin;
}

std::vector<QString> ChartLegend::shownNames(int width) const {
  std::vector<QString> names;
  const QFontMetrics metrics(namesFont());
  const std::vector<QRect> boxes = layoutAt(width);
  for (std::size_t i = 0; i < boxes.size(); ++i)
    names.push_back(metrics.elidedText(entries_[i].name, Qt::ElideRight, boxes[i].width() - kSwatch - kSwatchGap));
  return names;
}

void ChartLegend::paintAll(QPainter& painter, const QRect& area) const {
  painter.save();
  painter.setFont(namesFont());
  painter.fillRect(area, Qt::white);
  painter.setPen(Qt::black);
  const std::vector<QRect> boxes = layoutAt(area.width());
  const std::vector<QString> names = shownNames(area.width());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const QRect box = boxes[i].translated(area.topLeft());
    const QRect swatch(box.left(), box.top() + (box.height() - kSwatch) / 2, kSwatch, kSwatch);
    painter.fillRect(swatch, entries_[i].colour);
    painter.drawText(box.adjusted(kSwatch + kSwatchGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, names[i]);
  }
  painter.restore();
}

int ChartLegend::heightForWidth(int width) const {
  const int rows = kMaxRows * rowHeight() - kRowGap + 2 * kMargin;
  return std::min(fullHeight(width), rows);
}

QSize ChartLegend::sizeHint() const {
  const int width = 400;
  return {width, heightForWidth(width)};
}

QSize ChartLegend::minimumSizeHint() const {
  // As narrow as one short entry; one row high at the least.
  const int width = 2 * kMargin + kSwatch + kSwatchGap + 4 * fontMetrics().averageCharWidth();
  return {width, std::min(fullHeight(width), rowHeight() - kRowGap + 2 * kMargin)};
}

void ChartLegend::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  relayout();
}

void ChartLegend::relayout() {
  // All rows shown when they fit, else a scroll bar (and the keyboard can
  // scroll the legend: it takes Tab then).
  const int width = this->width();
  const bool scrolls = fullHeight(width) > height();
  setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setFocusPolicy(scrolls ? Qt::StrongFocus : Qt::NoFocus);
  const int inner = scrolls ? width - verticalScrollBar()->sizeHint().width() : width;
  area_->resize(inner, std::max(fullHeight(inner), height()));
}

}  // namespace quelvora
