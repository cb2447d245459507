/*
 * Keeps the pool's slots and its free bitmap in step. init sizes both and calls reset, alloc
 * clears the first set bit it finds and release sets it again. at, write and isFree reject slot
 * numbers outside 0 to slotCount - 1.
 */
#include "tables/layout/cell_pool.h"

#include "platform/ui/message_seam.h"

#include <bit>
#include <new>

MyMem::MyMem() : masks{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01} {}

int MyMem::init(std::int32_t slotCount) {
  slotCount_ = 0;
  freeMap_.clear();
  slots_.clear();
  if (slotCount < 0) slotCount = 0;
  try {
    // One bitmap byte covers eight slots, rounded up, so 20 slots take 3 bytes.
    freeMap_.resize(static_cast<std::size_t>(slotCount / 8 + (slotCount % 8 ? 1 : 0)));
    slots_.resize(static_cast<std::size_t>(slotCount));
  } catch (const std::bad_alloc&) {
    freeMap_.clear();
    slots_.clear();
    freeMap_.shrink_to_fit();
    slots_.shrink_to_fit();
    // Both vectors are emptied and their memory released, so slotCount stays 0 and every slot
    // lookup returns nothing.
    ui::seam().information(QStringLiteral("警告"), QStringLiteral("没有足够的内存!"));
    return 0;
  }
  slotCount_ = slotCount;
  reset();
  return 1;
}

void MyMem::reset() {
  for (auto& b : freeMap_) b = 0xFF;
  // Bits of the last byte that stand for no slot are never free.
  if (slotCount_ % 8 != 0 && !freeMap_.empty()) {
    // With 20 slots, the last byte keeps only its 4 high bits set, the bits of slots 16 to 19.
    std::uint8_t last = 0;
    for (int j = 0; j < slotCount_ % 8; ++j) last |= masks[j];
    freeMap_.back() = last;
  }
}

std::int32_t MyMem::alloc() {
  for (std::size_t k = 0; k < freeMap_.size(); ++k) {
    std::uint8_t byte = freeMap_[k];
    if (byte == 0) continue;
    // countl_zero of a non-zero byte is 0 to 7, matching masks: byte 0x30 gives j = 2, which is
    // slot 8k + 2.
    int j = std::countl_zero(byte);  // first set bit from the most significant end
    freeMap_[k] = static_cast<std::uint8_t>(byte & ~masks[j]);
    return static_cast<std::int32_t>(k * 8 + j);
  }
  return noSlot;
}

void MyMem::release(std::int32_t slot) {
  if (slot < 0 || slot >= slotCount_) return;
  freeMap_[slot / 8] |= masks[slot % 8];
}

bx* MyMem::at(std::int32_t slot) {
  if (slot < 0 || slot >= slotCount_) return nullptr;
  return &slots_[static_cast<std::size_t>(slot)];
}

const bx* MyMem::at(std::int32_t slot) const {
  if (slot < 0 || slot >= slotCount_) return nullptr;
  return &slots_[static_cast<std::size_t>(slot)];
}

void MyMem::write(std::int32_t slot, const bx& record) {
  if (bx* p = at(slot)) *p = record;
}

bool MyMem::isFree(std::int32_t slot) const {
  if (slot < 0 || slot >= slotCount_) return false;
  return (freeMap_[slot / 8] & masks[slot % 8]) != 0;
}

std::int32_t MyMem::freeCount() const {
  std::int32_t n = 0;
  for (auto b : freeMap_) n += std::popcount(b);
  return n;
}
