#pragma once
// Reads untrusted bytes as a record buffer the way a reply handler would:
// loads them (as an answer line's data and, separately, as a saved buffer
// file), then walks every record and field forwards and backwards, and
// again after adding a record and after sorting. Damaged
// input only ever raises MWBufferException, which is caught here; anything
// else escaping (or a memory fault) is a defect. A fuzzing entry point such as
//   int fuzzMWBuffer(const uint8_t* d, size_t n) {
//     exchange::decodeAndWalk({reinterpret_cast<const char*>(d), n}); return 0; }
// needs nothing more.
#include <cstddef>
#include <string_view>

namespace exchange {

// The number of field bytes read; 0 when the input was refused.
std::size_t decodeAndWalk(std::string_view bytes);

}  // namespace exchange
