// The record buffer over any bytes, read as a server answer and as a saved
// buffer file would be: damaged input may only be refused (the walk catches
// MWBufferException), never read past; a fault shows as a sanitizer report.
#include "exchange/buffer/decode_walk.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"

int fuzzMWBuffer(const std::uint8_t* data, std::size_t size) {
  exchange::decodeAndWalk(fuzzing::bytesOf(data, size));
  return 0;
}
