/*
 * Formats floats for record fields with "%.18Lg"; a formatting error gives empty text.
 */
#include "exchange/buffer/mw_value.h"

#include <cstdio>

namespace exchange {

std::string FloatToStrEx(long double value) {
  char text[64];
  int n = std::snprintf(text, sizeof text, "%.18Lg", value);
  if (n < 0) return {};
  return std::string(text, std::size_t(n) < sizeof text ? std::size_t(n) : sizeof text - 1);
}

}  // namespace exchange
