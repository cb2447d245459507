#pragma once
// Record numbers in the order of a tag, kept in blocks of a few hundred
// entries with the position each block starts at, so that a record changing
// its key moves at most a block's entries instead of the whole tail of a
// list of every record: reading position i and searching take O(log n)
// steps; an insertion or removal moves at most kMaxBlock entries and
// renumbers the blocks after it (one addition per block).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dbf {

class TagOrder {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint32_t operator[](std::size_t pos) const {
    std::size_t b = blockOf(pos);
    return blocks_[b][pos - starts_[b]];
  }
  std::uint32_t front() const { return blocks_.front().front(); }
  std::uint32_t back() const { return blocks_.back().back(); }

  void clear() {
    blocks_.clear();
    starts_.clear();
    size_ = 0;
  }
  // From a list already in order.
  void assign(const std::vector<std::uint32_t>& list) {
    clear();
    for (std::size_t i = 0; i < list.size(); i += kBlock) {
      starts_.push_back(i);
      blocks_.emplace_back(list.begin() + static_cast<long>(i),
                           list.begin() + static_cast<long>(std::min(list.size(), i + kBlock)));
    }
    size_ = list.size();
  }
  // Records 1..n in record order.
  void assignRecordOrder(std::size_t n) {
    clear();
    for (std::size_t i = 0; i < n; i += kBlock) {
      starts_.push_back(i);
      auto& block = blocks_.emplace_back(std::min(n, i + kBlock) - i);
      for (std::size_t k = 0; k < block.size(); ++k) block[k] = static_cast<std::uint32_t>(i + k + 1);
    }
    size_ = n;
  }
  std::vector<std::uint32_t> flat() const {
    std::vector<std::uint32_t> out;
    out.reserve(size_);
    for (const auto& b : blocks_) out.insert(out.end(), b.begin(), b.end());
    return out;
  }

  void set(std::size_t pos, std::uint32_t rec) {
    std::size_t b = blockOf(pos);
    blocks_[b][pos - starts_[b]] = rec;
  }
  void insert(std::size_t pos, std::uint32_t rec) {
    if (blocks_.empty()) {
      blocks_.push_back({rec});
      starts_.push_back(0);
      size_ = 1;
      return;
    }
    // At the end: into the last block.
    std::size_t b = pos >= size_ ? blocks_.size() - 1 : blockOf(pos);
    std::vector<std::uint32_t>& block = blocks_[b];
    block.insert(block.begin() + static_cast<long>(pos - starts_[b]), rec);
    ++size_;
    if (block.size() > kMaxBlock) {
      std::vector<std::uint32_t> tail(block.begin() + static_cast<long>(kBlock), block.end());
      block.resize(kBlock);
      blocks_.insert(blocks_.begin() + static_cast<long>(b) + 1, std::move(tail));
      starts_.insert(starts_.begin() + static_cast<long>(b) + 1, 0);
    }
    renumber(b);
  }
  void erase(std::size_t pos) {
    std::size_t b = blockOf(pos);
    std::vector<std::uint32_t>& block = blocks_[b];
    block.erase(block.begin() + static_cast<long>(pos - starts_[b]));
    --size_;
    if (block.empty()) {
      blocks_.erase(blocks_.begin() + static_cast<long>(b));
      starts_.erase(starts_.begin() + static_cast<long>(b));
    }
    renumber(b);
  }

  // The first position whose entry e has before(e) false, where before is
  // true for a leading part of the order and false for the rest.
  template <class Before>
  std::size_t lowerBound(Before before) const {
    // The first block whose last entry is not before.
    auto it = std::partition_point(blocks_.begin(), blocks_.end(),
                                   [&](const std::vector<std::uint32_t>& b) { return before(b.back()); });
    if (it == blocks_.end()) return size_;
    std::size_t b = static_cast<std::size_t>(it - blocks_.begin());
    auto in = std::partition_point(it->begin(), it->end(), before);
    return starts_[b] + static_cast<std::size_t>(in - it->begin());
  }

 private:
  static constexpr std::size_t kBlock = 512;
  static constexpr std::size_t kMaxBlock = 2 * kBlock;

  std::size_t blockOf(std::size_t pos) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
    return static_cast<std::size_t>(it - starts_.begin()) - 1;
  }
  void renumber(std::size_t from) {
    for (std::size_t b = from; b < blocks_.size(); ++b)
      starts_[b] = b == 0 ? 0 : starts_[b - 1] + blocks_[b - 1].size();
  }

  std::vector<std::vector<std::uint32_t>> blocks_;
  std::vector<std::size_t> starts_;
  std::size_t size_ = 0;
};

}  // namespace dbf
