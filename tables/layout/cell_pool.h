#pragma once
// `MyMem`, the cell pool of a layout: a fixed number of typed cell slots and a
// free bitmap (one bit per slot, most significant bit first, 1 = free). The
// lowest free slot is always handed out first, so slot numbers of a layout
// built into an empty pool are predictable.
#include "tables/layout/layout_cell.h"

#include <array>
#include <cstdint>
#include <vector>

class MyMem {
 public:
  // Slots of a layout control's pool.
  static constexpr std::int32_t defaultSlotCount = 12288;

  MyMem();
  ~MyMem() = default;
  MyMem(const MyMem&) = delete;
  MyMem& operator=(const MyMem&) = delete;

  // Makes room for slotCount cells, all free. Returns 1, or 0 after the
  // out-of-memory message (the pool then has no slots at all).
  int init(std::int32_t slotCount);
  // The lowest free slot, now marked used; -1 when every slot is used.
  std::int32_t alloc();
  // Marks the slot free again; its contents stay. Ignored outside the pool.
  void release(std::int32_t slot);
  // The slot's record, or null for a slot outside the pool.
  bx* at(std::int32_t slot);
  const bx* at(std::int32_t slot) const;
  // Copies the record into the slot; ignored for a slot outside the pool.
  void write(std::int32_t slot, const bx& record);
  // Marks every slot free.
  void reset();

  std::int32_t slotCount() const { return slotCount_; }
  bool isFree(std::int32_t slot) const;
  // Number of slots alloc() can still hand out.
  std::int32_t freeCount() const;

  // masks[j] is the bit of slot 8k + j in bitmap byte k.
  const std::array<std::uint8_t, 8> masks;

 private:
  std::int32_t slotCount_ = 0;
  std::vector<std::uint8_t> freeMap_;
  std::vector<bx> slots_;
};
