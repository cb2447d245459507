#pragma once
// The statistics of the column items over the data rows of a result table:
// sum, mean, population standard deviation, maximum and minimum of every
// item, and the matrix of correlation coefficients between the items.
#include "analysis/stats/result_rows.h"

#include <cstddef>
#include <vector>

namespace quelvora {

// The values of the data rows, row by row: at(r, c) is item c (from 0) in
// data row r (from 0).
struct ItemValues {
  int rows = 0;
  int items = 0;
  std::vector<double> cells;  // rows x items, row-major
  double at(int r, int c) const { return cells[static_cast<std::size_t>(r) * items + c]; }
};

// Reads `items` items of the data rows (each field read as a number; a
// blank or missing field reads 0). The current record is kept.
ItemValues readItemValues(Data4* data, const DataRows& rows, int items);
// The same over the given records (numbers from 1), in the order given; a
// record beyond the file is left out.
ItemValues readItemValues(Data4* data, const std::vector<long>& records, int items);

struct ItemStatistics {
  double sum = 0, mean = 0, deviation = 0, maximum = 0, minimum = 0;
};

// One entry per item; none at all when there is no data row (N = 0). The
// standard deviation divides by N, so one row gives 0. Maximum and minimum
// are the largest and the smallest value.
std::vector<ItemStatistics> computeItemStatistics(const ItemValues& v);

// The matrix of Pearson coefficients, row-major (items x items); empty when
// there is no data row. An item that is constant over the data rows (every
// value the same, also a single row) has 0 in its row and column, its
// diagonal cell included.
std::vector<double> computeCorrelation(const ItemValues& v);

}  // namespace quelvora
