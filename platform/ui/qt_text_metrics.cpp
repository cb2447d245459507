/*
 * Measures characters byte by byte for text layout. Each single byte's advance is measured once
 * and cached. A byte that text::isDoubleByte marks gets half the advance of a Han ideograph.
 */
#include "platform/ui/qt_text_metrics.h"

#include "platform/ui/font_faces.h"

#include <QPaintDevice>

namespace ui {

namespace {
QFontMetrics metricsOf(const QFont& font, const QPaintDevice* device) {
  // QFontMetrics takes a non-const device but only reads its resolution.
  return device ? QFontMetrics(font, const_cast<QPaintDevice*>(device)) : QFontMetrics(font);
}
}  // namespace

QtTextMetrics::QtTextMetrics(const QFont& font, const QPaintDevice* device)
    : metrics_(metricsOf(font, device)),
      halfHan_(metrics_.horizontalAdvance(QString::fromUtf8("大")) / 2) {
  // -1 marks a byte not yet measured; byteWidth fills it in on first use.
  widths_.fill(-1);
}

int QtTextMetrics::byteWidth(unsigned char byte) const {
  if (text::isDoubleByte(byte)) return halfHan_;
  int& w = widths_[byte];
  if (w < 0) w = metrics_.horizontalAdvance(QChar(char16_t(byte)));
  return w;
}

std::unique_ptr<TextMetrics> QtMetricsProvider::metricsFor(const FontSpec& font) const {
  return std::make_unique<QtTextMetrics>(makeFont(font));
}

}  // namespace ui
