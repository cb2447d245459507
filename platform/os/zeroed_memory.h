#pragma once
// Large arrays that must start at zero (the sums of a fold over thousands of
// units). calloc takes fresh pages, which the system hands over cleared, so
// nothing is written to clear them; blocks of several megabytes are also
// offered huge pages, so that touching them first costs one page fault per
// 2 MB instead of one per 4 KB.
#include <cstddef>

namespace os {

// count * size zeroed bytes, freed with std::free; nullptr when there is no
// memory.
void* allocateZeroed(std::size_t count, std::size_t size);

}  // namespace os
