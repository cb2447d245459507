/*
 * Keeps one format source in a function-local static. Installing a source replaces it, and queries
 * call it or get an empty list.
 */
#include "data/kernel/column_formats.h"

namespace {
ColumnFormatSource& installed() {
  static ColumnFormatSource source;
  return source;
}
}  // namespace

void installColumnFormatSource(ColumnFormatSource source) { installed() = std::move(source); }

std::vector<ColumnFormat> currentColumnFormats(bool fromEp) {
  return installed() ? installed()(fromEp) : std::vector<ColumnFormat>{};
}
