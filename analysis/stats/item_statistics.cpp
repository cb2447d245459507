#include "analysis/stats/item_statistics.h"

#include <algorithm>
#include <cmath>

namespace quelvora {

ItemValues readItemValues(Data4* data, const DataRows& rows, int items) {
  ItemValues out;
  out.values.assign(static_cast<std::size_t>(std::max(items, 0)), {});
  if (!data || rows.count <= 0 || items <= 0) return out;
  const long saved = d4recNo(data);
  // The items' fields; an item beyond the file's fields reads 0.
  std::vector<Field4*> fields;
  for (int c = 0; c < items; ++c) fields.push_back(d4fieldJ(data, kFirstItemField + c));
  for (auto& column : out.values) column.reserve(static_cast<std::size_t>(rows.count));
  int read = 0;
  for (int rc = d4go(data, rows.first); rc == 0 && read < rows.count; rc = d4skip(data, 1), ++read) {
    for (int c = 0; c < items; ++c) {
      const Field4* f = fields[static_cast<std::size_t>(c)];
      out.values[static_cast<std::size_t>(c)].push_back(f ? f->getDouble() : 0.0);
    }
  }
  out.rows = read;
  for (auto& column : out.values) column.resize(static_cast<std::size_t>(read));
  if (saved >= 1 && saved <= d4recCount(data)) d4go(data, saved);
  return out;
}

namespace {

double meanOf(const std::vector<double>& x) {
  double s = 0;
  for (double v : x) s += v;
  return s / static_cast<double>(x.size());
}

bool isConstant(const std::vector<double>& x) {
  const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
  return *lo == *hi;
}

}  // namespace

std::vector<ItemStatistics> computeItemStatistics(const ItemValues& v) {
  std::vector<ItemStatistics> out;
  if (v.rows <= 0) return out;
  const double n = static_cast<double>(v.rows);
  for (const auto& x : v.values) {
    ItemStatistics s;
    s.maximum = s.minimum = x.front();
    for (double value : x) {
      s.sum += value;
      s.maximum = std::max(s.maximum, value);
      s.minimum = std::min(s.minimum, value);
    }
    s.mean = s.sum / n;
    double squares = 0;
    for (double value : x) squares += (value - s.mean) * (value - s.mean);
    s.deviation = std::sqrt(squares / n);
    out.push_back(s);
  }
  return out;
}

std::vector<double> computeCorrelation(const ItemValues& v) {
  const std::size_t k = v.values.size();
  if (v.rows <= 0 || k == 0) return {};
  const std::size_t rows = static_cast<std::size_t>(v.rows);
  const double n = static_cast<double>(rows);
  // Deviations from the mean, item by item; a constant item keeps none, so
  // rounding in its mean cannot make a coefficient out of nothing.
  std::vector<std::vector<double>> d(k);
  std::vector<double> variance(k, 0.0);
  std::vector<bool> constant(k);
  for (std::size_t j = 0; j < k; ++j) {
    constant[j] = isConstant(v.values[j]);
    if (constant[j]) continue;
    const double m = meanOf(v.values[j]);
    d[j].resize(rows);
    double squares = 0;
    for (std::size_t r = 0; r < rows; ++r) {
      d[j][r] = v.values[j][r] - m;
      squares += d[j][r] * d[j][r];
    }
    variance[j] = squares / n;
  }
  std::vector<double> matrix(k * k, 0.0);
  for (std::size_t j = 0; j < k; ++j) {
    if (constant[j]) continue;
    for (std::size_t c = j; c < k; ++c) {
      if (constant[c]) continue;
      const double* a = d[j].data();
      const double* b = d[c].data();
      double cross = 0;
      for (std::size_t r = 0; r < rows; ++r) cross += a[r] * b[r];
      const double denominator = n * std::sqrt(variance[j]) * std::sqrt(variance[c]);
      const double value = denominator != 0 ? cross / denominator : cross;
      matrix[j * k + c] = matrix[c * k + j] = value;
    }
  }
  return matrix;
}

}  // namespace quelvora
