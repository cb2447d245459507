/*
 * Keeps an ExtentArray's entries and its presence flag in step. SetExtentCount resizes the array
 * or empties it to absent, MoveExtentEntry reorders entries in place, and SameExtents compares two
 * arrays.
 */
#include "data/grid/grid_extents.h"

#include "data/grid/grid_types.h"

#include <algorithm>

void SetExtentCount(ExtentArray& a, int32_t count, int32_t def) {
  const int32_t old = a.present_ ? a.Count() : 0;
  if (count < 0) throw EInvalidGridOperation(STooManyDeleted);
  if (count >= MaxExtentCount) throw EInvalidGridOperation(SGridTooLarge);
  // An unchanged count leaves the array as it is, so an absent array stays absent.
  if (count == old) return;
  if (count == 0) {
    a.values_.clear();
    a.present_ = false;
    return;
  }
  a.values_.resize(static_cast<size_t>(count), def);
  a.present_ = true;
}

void MoveExtentEntry(ExtentArray& a, int32_t from, int32_t to) {
  if (!a.present_) return;
  const int32_t n = a.Count();
  if (from < 1 || to < 1 || from > n || to > n || from == to) return;
  auto first = a.values_.begin();
  if (from < to)
    std::rotate(first + (from - 1), first + from, first + to);
  else
    std::rotate(first + (to - 1), first + (from - 1), first + from);
}

bool SameExtents(const ExtentArray& a, const ExtentArray& b) {
  if (a.Present() != b.Present()) return false;
  // Two absent arrays count as the same, whatever their stored values.
  return !a.Present() || a.Values() == b.Values();
}
