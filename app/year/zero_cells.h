#pragma once
// A growing array of 128-bit sums that start at zero. Its storage is zeroed
// memory (os::allocateZeroed), so growing it by a unit's cells writes
// nothing: a fold over many units would otherwise clear (and, growing step by
// step, copy) tens of megabytes that the system hands over cleared anyway.
#include "platform/os/zeroed_memory.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>

namespace zemb {

class ZeroCells {
 public:
  ZeroCells() = default;
  ZeroCells(const ZeroCells&) = delete;
  ZeroCells& operator=(const ZeroCells&) = delete;
  ~ZeroCells() { std::free(cells_); }

  std::size_t size() const { return size_; }
  __int128& operator[](std::size_t i) { return cells_[i]; }
  const __int128& operator[](std::size_t i) const { return cells_[i]; }

  // Makes room for n cells in all without changing the size.
  void reserve(std::size_t n) {
    if (n <= capacity_) return;
    auto* fresh = static_cast<__int128*>(os::allocateZeroed(n, sizeof(__int128)));
    if (!fresh) throw std::bad_alloc();
    if (size_) std::memcpy(fresh, cells_, size_ * sizeof(__int128));
    std::free(cells_);
    cells_ = fresh;
    capacity_ = n;
  }

  // Adds n cells, all zero: every cell past the size is still as calloc
  // gave it, since cells are only ever added at the end.
  void grow(std::size_t n) {
    if (size_ + n > capacity_) reserve(std::max(size_ + n, 2 * capacity_));
    size_ += n;
  }

 private:
  __int128* cells_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace zemb
