#pragma once
// What the chart of "统计图形" shows, flat or in 3-D.
#include <QString>

#include <vector>

namespace quelvora {

// values[s][p] is point p of series s.
struct ChartData {
  std::vector<QString> seriesNames;
  std::vector<QString> pointNames;
  std::vector<std::vector<double>> values;
};

}  // namespace quelvora
