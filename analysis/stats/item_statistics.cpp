/*
 * Reads item values from the data file into a row-major block, rows × items, and computes
 * statistics over that block. firstPass gathers the sums, maxima and minima that the statistics
 * and the correlation both build on. Both readers put the file back on its record afterwards.
 */
#include "analysis/stats/item_statistics.h"

#include <algorithm>
#include <cmath>

namespace quelvora {

// Cells are sized for the full count, then cut back to the rows actually read. For example, a
// count of 10 with only 6 records left keeps 6 × items cells.
ItemValues readItemValues(Data4* data, const DataRows& rows, int items) {
  ItemValues out;
  out.items = std::max(items, 0);
  if (!data || rows.count <= 0 || items <= 0) return out;
  const long saved = d4recNo(data);
  // The items' fields; an item beyond the file's fields reads 0.
  std::vector<Field4*> fields;
  for (int c = 0; c < items; ++c) fields.push_back(d4fieldJ(data, kFirstItemField + c));
  out.cells.resize(static_cast<std::size_t>(rows.count) * out.items);
  double* cell = out.cells.data();
  int read = 0;
  for (int rc = d4go(data, rows.first); rc == 0 && read < rows.count; rc = d4skip(data, 1), ++read)
    for (const Field4* f : fields) *cell++ = f ? f->getDouble() : 0.0;
  out.rows = read;
  out.cells.resize(static_cast<std::size_t>(read) * out.items);
  if (saved >= 1 && saved <= d4recCount(data)) d4go(data, saved);
  return out;
}

// Record numbers outside the file, or ones that cannot be reached, are skipped, so rows can be
// fewer than records.
ItemValues readItemValues(Data4* data, const std::vector<long>& records, int items) {
  ItemValues out;
  out.items = std::max(items, 0);
  if (!data || records.empty() || items <= 0) return out;
  const long saved = d4recNo(data);
  std::vector<Field4*> fields;
  for (int c = 0; c < items; ++c) fields.push_back(d4fieldJ(data, kFirstItemField + c));
  for (const long rec : records) {
    if (rec < 1 || rec > d4recCount(data) || d4go(data, rec) != 0) continue;
    for (const Field4* f : fields) out.cells.push_back(f ? f->getDouble() : 0.0);
    ++out.rows;
  }
  if (saved >= 1 && saved <= d4recCount(data)) d4go(data, saved);
  return out;
}

namespace {

// Sum, largest and smallest value of every item, in one pass over the rows.
struct FirstPass {
  std::vector<double> sum, maximum, minimum;
};

// The maxima and minima are seeded from the first row, so v must hold at least one row. Both
// callers check this before calling.
FirstPass firstPass(const ItemValues& v) {
  const auto k = static_cast<std::size_t>(v.items);
  FirstPass p{std::vector<double>(k, 0.0), std::vector<double>(v.cells.begin(), v.cells.begin() + k),
              std::vector<double>(v.cells.begin(), v.cells.begin() + k)};
  const double* row = v.cells.data();
  for (int r = 0; r < v.rows; ++r, row += k)
    for (std::size_t c = 0; c < k; ++c) {
      p.sum[c] += row[c];
      p.maximum[c] = std::max(p.maximum[c], row[c]);
      p.minimum[c] = std::min(p.minimum[c], row[c]);
    }
  return p;
}

std::vector<double> means(const FirstPass& p, int rows) {
  std::vector<double> m(p.sum.size());
  for (std::size_t c = 0; c < m.size(); ++c) m[c] = p.sum[c] / static_cast<double>(rows);
  return m;
}

}  // namespace

// The deviation divides by n, the rows, not n − 1. Example: values 2 and 4 give a mean of 3,
// squares summing to 2, and √(2/2) = 1.
std::vector<ItemStatistics> computeItemStatistics(const ItemValues& v) {
  std::vector<ItemStatistics> out;
  if (v.rows <= 0 || v.items <= 0) return out;
  const auto k = static_cast<std::size_t>(v.items);
  const FirstPass p = firstPass(v);
  const std::vector<double> m = means(p, v.rows);
  // The squared deviations, in a second pass once the means are known.
  std::vector<double> squares(k, 0.0);
  const double* row = v.cells.data();
  for (int r = 0; r < v.rows; ++r, row += k)
    for (std::size_t c = 0; c < k; ++c) squares[c] += (row[c] - m[c]) * (row[c] - m[c]);
  const double n = static_cast<double>(v.rows);
  for (std::size_t c = 0; c < k; ++c)
    out.push_back({p.sum[c], m[c], std::sqrt(squares[c] / n), p.maximum[c], p.minimum[c]});
  return out;
}

// The result is a k × k row-major matrix. A constant item keeps a row and column of zeros, its
// diagonal included.
std::vector<double> computeCorrelation(const ItemValues& v) {
  if (v.rows <= 0 || v.items <= 0) return {};
  const auto k = static_cast<std::size_t>(v.items);
  const FirstPass p = firstPass(v);
  const std::vector<double> m = means(p, v.rows);
  // A constant item takes no part, so rounding in its mean cannot make a
  // coefficient out of nothing; the others are gathered in `live`.
  std::vector<std::size_t> live;
  for (std::size_t c = 0; c < k; ++c)
    if (p.maximum[c] != p.minimum[c]) live.push_back(c);
  const std::size_t l = live.size();
  // Cross products of the deviations of the live items (the upper triangle,
  // squares on the diagonal), row by row.
  std::vector<double> cross(l * l, 0.0), d(l);
  const double* row = v.cells.data();
  for (int r = 0; r < v.rows; ++r, row += k) {
    for (std::size_t i = 0; i < l; ++i) d[i] = row[live[i]] - m[live[i]];
    for (std::size_t i = 0; i < l; ++i) {
      double* acc = &cross[i * l];
      const double di = d[i];
      for (std::size_t j = i; j < l; ++j) acc[j] += di * d[j];
    }
  }
  const double n = static_cast<double>(v.rows);
  std::vector<double> matrix(k * k, 0.0);
  for (std::size_t i = 0; i < l; ++i) {
    const double si = std::sqrt(cross[i * l + i] / n);
    for (std::size_t j = i; j < l; ++j) {
      const double sj = std::sqrt(cross[j * l + j] / n);
      // n·si·sj equals √(cross_ii·cross_jj), which makes the diagonal 1. When it is zero, the raw
      // cross product is stored instead.
      const double denominator = n * si * sj;
      const double c = cross[i * l + j];
      matrix[live[i] * k + live[j]] = matrix[live[j] * k + live[i]] = denominator != 0 ? c / denominator : c;
    }
  }
  return matrix;
}

}  // namespace quelvora
