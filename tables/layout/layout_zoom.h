#pragma once
// Window positions under the layout editor's zoom, for the line tools: a
// position the mouse gives is unscaled about the zoom origin and rounded up
// to the next whole pixel; a model position is scaled back for the feedback.
// A zoom that is not a positive finite number counts as 100 % (no division
// by zero), and results are held to int's range.
#include <cmath>
#include <cstdint>
#include <limits>

namespace layoutzoom {

inline int clampInt(double v) {
  constexpr double hi = static_cast<double>(std::numeric_limits<int>::max());
  constexpr double lo = static_cast<double>(std::numeric_limits<int>::min());
  if (!(v == v)) return 0;
  if (v > hi) return std::numeric_limits<int>::max();
  if (v < lo) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// Whether positions are scaled at all.
inline bool scales(double zoom) { return zoom > 0 && zoom != 100.0 && std::isfinite(zoom); }

// A window position with the zoom taken out: t = trunc((p - origin) x 1000 /
// zoom) tenths, rounded up to the next whole pixel when not whole.
inline int unscale(int p, double zoom, std::int32_t origin) {
  if (!scales(zoom)) return p;
  const double t = std::trunc((static_cast<double>(p) - origin) * 1000.0 / zoom);
  if (std::fabs(t) > 1e15) return clampInt(t);
  const auto tenths = static_cast<std::int64_t>(t);
  return clampInt(static_cast<double>(origin) + static_cast<double>(tenths / 10) + (tenths % 10 != 0 ? 1 : 0));
}

// The window position of a model position under the zoom (without the
// scroll origin).
inline std::int64_t scaled(std::int32_t m, double zoom, std::int32_t origin) {
  if (!scales(zoom)) return m;
  return static_cast<std::int64_t>(std::trunc(origin + (static_cast<double>(m) - origin) * zoom * 0.01));
}

}  // namespace layoutzoom
