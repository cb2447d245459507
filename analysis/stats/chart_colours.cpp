#include "analysis/stats/chart_colours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace quelvora {

namespace {

// A colour in CIE L*a*b*, where the distance between two colours follows
// how different they look.
struct Lab {
  double l, a, b;
};

double linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Lab toLab(const QColor& colour) {
  const double r = linear(colour.red()), g = linear(colour.green()), b = linear(colour.blue());
  // sRGB to XYZ, relative to the D65 white.
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double distance(const Lab& p, const Lab& q) {
  return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

// The first ten, chosen by hand; every further colour is, of a grid of
// hues, saturations and values (neither so light that it fades into the
// white chart nor so dark that it looks black), the one farthest from all
// chosen before it.
std::vector<QColor> makeColours() {
  std::vector<QColor> chosen = {QColor(0x2f, 0x6f, 0xc0), QColor(0xe0, 0x7b, 0x20), QColor(0x3c, 0xa0, 0x4a),
                                QColor(0xc8, 0x32, 0x3c), QColor(0x8a, 0x5c, 0xc0), QColor(0x8c, 0x5a, 0x3c),
                                QColor(0xd8, 0x60, 0xb0), QColor(0x70, 0x70, 0x70), QColor(0xb8, 0xb0, 0x20),
                                QColor(0x20, 0xb0, 0xc0)};
  std::vector<QColor> grid;
  std::vector<Lab> gridLab;
  for (int hue = 0; hue < 360; hue += 10)
    for (const int saturation : {255, 170, 100})
      for (const int value : {235, 185, 135}) {
        const QColor c = QColor::fromHsv(hue, saturation, value).toRgb();
        const Lab lab = toLab(c);
        if (lab.l < 30 || lab.l > 85) continue;
        grid.push_back(c);
        gridLab.push_back(lab);
      }
  // Each grid colour's distance to the nearest colour chosen so far.
  std::vector<double> nearest(grid.size(), std::numeric_limits<double>::max());
  auto take = [&](const QColor& c) {
    const Lab lab = toLab(c);
    for (std::size_t i = 0; i < grid.size(); ++i) nearest[i] = std::min(nearest[i], distance(gridLab[i], lab));
  };
  for (const QColor& c : chosen) take(c);
  while (chosen.size() < kDistinctColours) {
    const auto far = static_cast<std::size_t>(std::max_element(nearest.begin(), nearest.end()) - nearest.begin());
    chosen.push_back(grid[far]);
    take(grid[far]);
  }
  return chosen;
}

const QColor& distinctColour(std::size_t i) {
  static const std::vector<QColor> colours = makeColours();
  return colours[i % colours.size()];
}

}  // namespace

QColor seriesColour(std::size_t s) { return distinctColour(s); }

QColor sliceColour(std::size_t p) { return distinctColour(p); }

}  // namespace quelvora
