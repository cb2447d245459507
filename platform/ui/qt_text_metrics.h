#pragma once
// Text metrics of a real font: a single byte measures its own (Latin-1)
// character in the font; every byte of a double-byte character measures half
// the width of "大".
#include "platform/ui/text_metrics.h"

#include <QFont>
#include <QFontMetrics>
#include <array>

class QPaintDevice;

namespace ui {

class QtTextMetrics final : public TextMetrics {
 public:
  // Measures for the screen, or for device (a printer) when given.
  explicit QtTextMetrics(const QFont& font, const QPaintDevice* device = nullptr);
  int byteWidth(unsigned char byte) const override;
  int height() const override { return metrics_.height(); }
  int ascent() const override { return metrics_.ascent(); }

 private:
  QFontMetrics metrics_;
  int halfHan_;
  mutable std::array<int, 129> widths_;  // single bytes; -1 until measured
};

class QtMetricsProvider final : public MetricsProvider {
 public:
  std::unique_ptr<TextMetrics> metricsFor(const FontSpec& font) const override;
};

}  // namespace ui
