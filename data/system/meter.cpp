/*
 * Drives a ui::Progress opened through the seam, passing every double figure through truncated.
 */
#include "data/system/meter.h"

#include <cmath>
#include <limits>

namespace {
// A value that is not finite becomes 0, and one out of range clamps to the long long limits, so
// the cast cannot overflow. For example, 3.9 gives 3.
long long truncated(double v) {
  if (!std::isfinite(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<long long>::max()))
    return std::numeric_limits<long long>::max();
  if (v <= static_cast<double>(std::numeric_limits<long long>::min()))
    return std::numeric_limits<long long>::min();
  return static_cast<long long>(v);
}
}  // namespace

meter::meter(int, int, int, int, const QString& caption, double maximum)
    : form(ui::seam().openProgress(caption, truncated(maximum))) {
  // Sets the maximum again and puts the position back at 0.
  setMax(maximum);
}

meter::~meter() = default;

void meter::setMax(double maximum) {
  maxValue = maximum;
  form->setMaximum(truncated(maximum));
  form->setPosition(0);
}

void meter::setPos(double value) { form->setPosition(truncated(value)); }
