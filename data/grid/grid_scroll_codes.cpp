/*
 * Turns scroll-bar codes into new positions. ScrollTarget and ScrollBarPosition map between the
 * first scrolling cell and the 0..127 bar range, in opposite directions, both rounding through
 * RoundDiv. PixelScrollTarget applies the same codes in pixels to a single wide column, with its
 * own clamp.
 */
#include "data/grid/grid_scroll_codes.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t RoundDiv(int64_t num, int64_t den) {
  // llround rounds halves away from zero. Callers form their product in 64 bits, so it cannot
  // overflow before the division.
  return static_cast<int32_t>(std::llround(static_cast<double>(num) / static_cast<double>(den)));
}

}  // namespace

int32_t ScrollTarget(const ScrollAxisState& s, int32_t code, int32_t pos) {
  int32_t next = s.Current;
  const int32_t span = s.Maximum - s.Minimum;
  switch (code) {
    case scLineUp: next = s.Current - 1; break;
    case scLineDown: next = s.Current + 1; break;
    // Page up goes back to PageBackTopLeft, by at least one cell. Example: Current 10 and
    // PageBackTopLeft 6 give 6.
    case scPageUp: next = s.Current - std::max(1, s.Current - s.PageBackTopLeft); break;
    // Page down makes the last whole cell the first one; if Current is already that cell, it still
    // moves by 1.
    case scPageDown: next = s.Current + std::max(1, s.LastFullVisible - s.Current); break;
    case scThumbTrack:
      // Without thumb tracking, dragging leaves the position unchanged; only the release
      // (scThumbPosition) moves it.
      if (!s.ThumbTracking) return s.Current;
      [[fallthrough]];
    case scThumbPosition:
      // Maps 0..127 onto Minimum..Maximum. Example: Minimum 1, Maximum 51 and pos 64 give 1 +
      // round(3200 / 127) = 26.
      next = span > 0 ? s.Minimum + RoundDiv(static_cast<int64_t>(pos) * span, ScrollBarMax) : s.Minimum;
      break;
    case scTop: next = s.Minimum; break;
    case scBottom: next = s.Maximum; break;
    default: return s.Current;
  }
  // The minimum wins when the greatest top-left cell lies below it.
  return std::max(s.Minimum, std::min(next, s.Maximum));
}

int32_t ScrollBarPosition(int32_t first, int32_t minimum, int32_t maximum) {
  if (maximum <= minimum) return 0;
  // The inverse mapping: first 26, minimum 1 and maximum 51 give round(25 * 127 / 50) =
  // round(63.5) = 64.
  return RoundDiv(static_cast<int64_t>(first - minimum) * ScrollBarMax, maximum - minimum);
}

int32_t PixelScrollTarget(int32_t offset, int32_t code, int32_t pos, int32_t columnWidth, int32_t space,
                          int32_t step, bool thumbTracking) {
  int32_t next = offset;
  switch (code) {
    case scLineUp: next = offset - step; break;
    case scLineDown: next = offset + step; break;
    case scPageUp: next = offset - space; break;
    case scPageDown: next = offset + space; break;
    case scThumbPosition: next = pos; break;
    case scThumbTrack:
      if (thumbTracking) next = pos;
      break;
    case scTop: next = 0; break;
    // Bottom puts the column's end at the right edge of the space.
    case scBottom: next = columnWidth - space; break;
    default: break;
  }
  if (next < 0) next = 0;
  // The offset stops at columnWidth - space, or at 0 when the column fits in the space.
  if (next >= columnWidth - space) next = std::max(0, columnWidth - space);
  return next;
}
