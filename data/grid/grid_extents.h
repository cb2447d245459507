#pragma once
// Per-column or per-row sizes (or Tab-stop flags) of the grid. The array is
// absent until an own value is set; while absent every cell has the default.
#include <cstddef>
#include <cstdint>
#include <vector>

class ExtentArray {
 public:
  bool Present() const { return present_; }
  int32_t Count() const { return static_cast<int32_t>(values_.size()); }
  // The own value of cell i, or def when absent or i lies outside the entries.
  int32_t Get(int32_t i, int32_t def) const {
    return present_ && i >= 0 && i < Count() ? values_[static_cast<std::size_t>(i)] : def;
  }
  // Stores the value of cell i; i must lie within the entries.
  void Set(int32_t i, int32_t value) { values_.at(static_cast<std::size_t>(i)) = value; }
  const std::vector<int32_t>& Values() const { return values_; }

 private:
  friend void SetExtentCount(ExtentArray&, int32_t, int32_t);
  friend void MoveExtentEntry(ExtentArray&, int32_t, int32_t);
  bool present_ = false;
  std::vector<int32_t> values_;
};

// The largest count an extent array may reach (exclusive).
inline constexpr int32_t MaxExtentCount = 134217726;

// Resizes the array to count entries: new cells take def, old ones keep their
// value, a count of 0 makes the array absent. Throws EInvalidGridOperation for
// a negative count or one of MaxExtentCount or more.
void SetExtentCount(ExtentArray& a, int32_t count, int32_t def);
// Moves entry from to place to (1-based entry numbers, as cell index + 1),
// shifting the entries between; nothing for an absent array.
void MoveExtentEntry(ExtentArray& a, int32_t from, int32_t to);
// Both absent, or both present with equal entries.
bool SameExtents(const ExtentArray& a, const ExtentArray& b);
