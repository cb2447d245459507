/*
 * Decides whether the AVX-512 digit readers may run, and lays out the tables they read with.
 * quadTake groups neighbouring numeric fields that fit in one 64-byte window. layQuad then builds,
 * for that group, the byte permute that right-aligns each field in its 16-byte lane, the shuffle
 * that squeezes out the decimal point, and the masks the vector step tests. A process-wide flag
 * lets tests turn the vector path off.
 */
#include "platform/dbf/digit_lanes.h"

#include <algorithm>
#include <atomic>

namespace dbf {

namespace {

// Atomic, so a store from one thread and loads from another do not race.
std::atomic<bool> vectorsAllowed{true};

bool processorHasVectors() {
#if defined(__x86_64__)
  // A function-local static: the processor is asked once, on the first call, and all six features
  // must be present.
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vbmi") &&
                          __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  return has;
#else
  return false;
#endif
}

}  // namespace

void allowDigitVectors(bool allow) { vectorsAllowed.store(allow); }

bool digitVectorsUsed() { return vectorsAllowed.load() && processorHasVectors(); }

std::size_t quadTake(const std::vector<const DigitField*>& lanes, std::size_t first) {
  // Starting at 1, the first field is always taken. A later field joins while its end, measured
  // from the first field's offset, is at most 64. Example: offsets 0, 20, 40, 60 with len 10 give
  // 3, since the fourth ends at 70.
  std::size_t count = 1;
  while (count < 4 && first + count < lanes.size() &&
         lanes[first + count]->offset + lanes[first + count]->len - lanes[first]->offset <= 64)
    ++count;
  return count;
}

DigitQuad layQuad(const std::vector<const DigitField*>& lanes, std::size_t first, std::size_t count) {
  DigitQuad q{};
  q.load = lanes[first]->offset;
  for (int lane = 0; lane < 4; ++lane) {
    // Lanes past count repeat the last field: with count 2, lanes 2 and 3 read the second field
    // again.
    const DigitField& f = *lanes[first + std::min(static_cast<std::size_t>(lane), count - 1)];
    const int start = f.offset - q.load;  // where the text starts in the 64 bytes
    const int blanks = 16 - f.len;        // lane bytes in front of the text
    // With dec 2, pointAt is 13 and the two decimals sit in lane bytes 14 and 15. drop keeps bytes
    // 14 and 15, makes each byte 1..13 take the byte below it, and makes byte 0 take 0x80, which
    // the byte shuffle turns into zero. The point is thus overwritten and the digits close up.
    const int pointAt = f.dec > 0 ? 15 - f.dec : -1;
    for (int b = 0; b < 16; ++b) {
      const int k = 16 * lane + b;
      if (b >= blanks) {
        q.perm[k] = static_cast<unsigned char>(start + b - blanks);
        q.textMask |= std::uint64_t(1) << k;
      }
      // The digits in front of the point move up one byte over it.
      q.drop[k] = pointAt < 0 || b > pointAt ? static_cast<unsigned char>(b)
                  : b == 0                   ? 0x80
                                             : static_cast<unsigned char>(b - 1);
    }
    // loadMask bits count from load, so the masked load touches only the bytes of the fields.
    for (int b = start; b < start + f.len; ++b) q.loadMask |= std::uint64_t(1) << b;
    if (pointAt >= 0) q.pointAt |= std::uint64_t(1) << (16 * lane + pointAt);
    q.offset[lane] = f.offset;
    q.len[lane] = f.len;
    q.dec[lane] = f.dec;
  }
  return q;
}

}  // namespace dbf
