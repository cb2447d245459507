#include "analysis/stats/chart_colours.h"

#include <iterator>

namespace quelvora {

QColor seriesColour(std::size_t s) {
  static const QColor colours[] = {QColor(0x2f, 0x6f, 0xc0), QColor(0xe0, 0x7b, 0x20), QColor(0x3c, 0xa0, 0x4a),
                                   QColor(0xc8, 0x32, 0x3c), QColor(0x8a, 0x5c, 0xc0), QColor(0x8c, 0x5a, 0x3c),
                                   QColor(0xd8, 0x60, 0xb0), QColor(0x70, 0x70, 0x70), QColor(0xb8, 0xb0, 0x20),
                                   QColor(0x20, 0xb0, 0xc0)};
  return colours[s % std::size(colours)];
}

QColor sliceColour(std::size_t p) {
  constexpr std::size_t kHues = 8;
  return QColor::fromHsv(static_cast<int>((p % kHues * 360 / kHues + 200) % 360), 160, 220);
}

}  // namespace quelvora
