#pragma once
// The colours of the chart of "统计图形": each series in the
// same colour flat, in 3-D and in the legend; the slices of a pie by point.
// The colours are told apart by eye: the first 100 are all different, each
// as far from those before it as the choice allows, so that a chart of
// many series (the rows of several units, say) has no two alike.
#include <QColor>

#include <cstddef>

namespace quelvora {

// How many colours come before they repeat.
constexpr std::size_t kDistinctColours = 100;

// The colour of series s.
QColor seriesColour(std::size_t s);
// The colour of slice p of every pie (the same point in the same colour in
// each pie, so that one legend names them all).
QColor sliceColour(std::size_t p);

}  // namespace quelvora
