#pragma once
// Text measurement for model code. Widths follow the program's rule: a
// single byte measures its own width in the font, each byte of a double-byte
// character half the width of "大". Model code takes its metrics through this
// interface, so model tests use the fixed table and need no fonts.
#include "platform/text/gb2312.h"

#include <memory>
#include <string>
#include <string_view>

namespace ui {

struct FontSpec {
  std::string face;      // GB2312 face name as stored, e.g. "宋体" or "Fixedsys"
  int pixelHeight = 16;  // fonts are set by pixel height
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  // Width of one byte: for a lead byte (text::isDoubleByte) half the width
  // of "大".
  virtual int byteWidth(unsigned char byte) const = 0;
  virtual int height() const = 0;
  virtual int ascent() const = 0;
  // Width of a text, walked from its start: a single byte its own width, a
  // double-byte character twice its lead byte's (its second byte, which may
  // be an ASCII letter in GBK, does not measure as that letter).
  int textWidth(std::string_view gb) const {
    int w = 0;
    for (std::size_t k = 0; k < gb.size();) {
      const std::size_t n = text::charBytes(gb, k);
      w += static_cast<int>(n) * byteWidth(static_cast<unsigned char>(gb[k]));
      k += n;
    }
    return w;
  }
};

// A fixed table for tests: every byte 8 pixels wide (so a Han character 16),
// 16 pixels high, ascent 13.
class FixedMetrics final : public TextMetrics {
 public:
  explicit FixedMetrics(int byteW = 8, int h = 16, int asc = 13) : w_(byteW), h_(h), a_(asc) {}
  int byteWidth(unsigned char) const override { return w_; }
  int height() const override { return h_; }
  int ascent() const override { return a_; }

 private:
  int w_, h_, a_;
};

// Produces metrics for a font; the Qt implementation measures real fonts.
class MetricsProvider {
 public:
  virtual ~MetricsProvider() = default;
  virtual std::unique_ptr<TextMetrics> metricsFor(const FontSpec& font) const = 0;
};

}  // namespace ui
