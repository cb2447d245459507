#pragma once
// The kinds of the chart of "统计图形", the entries of its kind box in order.

namespace quelvora {

enum ChartKind { Line = 1, Bar = 2, Curve = 3, Points = 4, Pie = 5 };

}  // namespace quelvora
