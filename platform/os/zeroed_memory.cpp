#include "platform/os/zeroed_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace os {

void* allocateZeroed(std::size_t count, std::size_t size) {
  void* block = std::calloc(count, size);
  constexpr std::size_t kHuge = std::size_t(2) << 20;
  if (block && size && count >= 2 * kHuge / size) {
    // The whole pages inside the block; the advice is only a hint.
    constexpr std::uintptr_t kPage = 4096;
    const auto start = (reinterpret_cast<std::uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + count * size) & ~(kPage - 1);
    if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  }
  return block;
}

}  // namespace os
