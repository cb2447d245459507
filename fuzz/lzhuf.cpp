// The LZHUF expander over any bytes: a compressed file (possibly behind a
// diskette piece head) is expanded in memory. A stream the expander accepts
// gives exactly the length its head announces, and compressing that output
// again and expanding it gives it back.
#include "exchange/lzhuf/lzhuf.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"

#include <vector>

int fuzzLzhuf(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out;
  const lzh::Result result = lzh::expandBuffer(data, size, out);
  if (result != lzh::Result::ok) return 0;
  // Keep the round trip cheap: the expander alone is what takes outside input.
  if (out.size() > (1u << 16)) return 0;
  const std::vector<std::uint8_t> again = lzh::compressBuffer(out.data(), out.size());
  std::vector<std::uint8_t> back;
  FUZZ_CHECK(lzh::expandBuffer(again.data(), again.size(), back) == lzh::Result::ok);
  FUZZ_CHECK(back == out);
  return 0;
}
