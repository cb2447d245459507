#pragma once
// Expected layout-file bytes written by hand, independent of the codec and
// the writer: a byte image with little-endian setters and the head of a
// layout with the default page set-up.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace layoutbytes {

// Expected file bytes written by hand, independent of the codec.
struct Bytes {
  std::vector<std::uint8_t> b;
  explicit Bytes(std::size_t n) : b(n, 0) {}
  void w16(std::size_t at, unsigned v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
  }
  void w32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
  }
  void hex(std::size_t at, const char* h) {
    for (std::size_t i = 0; h[2 * i]; ++i) {
      unsigned v;
      std::sscanf(h + 2 * i, "%2x", &v);
      b[at + i] = static_cast<std::uint8_t>(v);
    }
  }
};

// The head of a layout with the default page set-up, as the file table
// gives it; the section addresses and counts are filled by the caller.
inline Bytes defaultHead(std::size_t fileSize) {
  Bytes e(fileSize);
  std::memcpy(e.b.data(), "VIRELO SOFT for Windows 95/98/NT", 32);
  e.w16(66, 809);
  e.w32(68, static_cast<std::uint32_t>(fileSize));
  // new print block: portrait, zoom 100.0, paper 39, margins 1 1 .75 .75 .5 .5, centring 2
  e.hex(213, "0000000000005940");
  e.w16(221, 39);
  e.hex(223, "0000803f0000803f0000403f0000403f0000003f0000003f");
  e.w16(247, 2);
  e.hex(253, "00000842");  // 34.0
  e.hex(257, "0000e041");  // 28.0
  // old print block: zoom 78.125, paper 11
  e.hex(415, "0000000000885340");
  e.w16(423, 11);
  e.hex(425, "0000803f0000803f0000403f0000403f0000003f0000003f");
  e.w16(449, 2);
  return e;
}

inline int firstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return static_cast<int>(i);
  return a.size() == b.size() ? -1 : static_cast<int>(std::min(a.size(), b.size()));
}

}  // namespace layoutbytes
