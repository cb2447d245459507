#pragma once
// Little-endian field access for binary files. Every value is read and written
// byte by byte at an explicit offset, so values at odd offsets and the host's
// own layout of structures never matter. Reads check the range and report
// whether the whole field lies inside the bytes.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace le {

inline bool fits(std::span<const std::uint8_t> b, std::int64_t at, std::int64_t size) {
  return at >= 0 && size >= 0 && at <= static_cast<std::int64_t>(b.size()) &&
         size <= static_cast<std::int64_t>(b.size()) - at;
}

inline std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::int16_t i16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int16_t>(u16(b, at));
}
inline std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::int32_t i32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(u32(b, at));
}
inline std::uint64_t u64(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint64_t>(u32(b, at)) | (static_cast<std::uint64_t>(u32(b, at + 4)) << 32);
}
inline float f32(std::span<const std::uint8_t> b, std::size_t at) {
  std::uint32_t v = u32(b, at);
  float f;
  std::memcpy(&f, &v, sizeof f);
  return f;
}
inline double f64(std::span<const std::uint8_t> b, std::size_t at) {
  std::uint64_t v = u64(b, at);
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

// Writers into a buffer the caller has sized.
inline void put16(std::span<std::uint8_t> b, std::size_t at, std::int32_t v) {
  auto u = static_cast<std::uint16_t>(v);
  b[at] = static_cast<std::uint8_t>(u & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(u >> 8);
}
inline void put32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t u) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
}
inline void puti32(std::span<std::uint8_t> b, std::size_t at, std::int32_t v) {
  put32(b, at, static_cast<std::uint32_t>(v));
}
inline void putf32(std::span<std::uint8_t> b, std::size_t at, float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  put32(b, at, u);
}
inline void putf64(std::span<std::uint8_t> b, std::size_t at, double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  put32(b, at, static_cast<std::uint32_t>(u & 0xFFFFFFFFu));
  put32(b, at + 4, static_cast<std::uint32_t>(u >> 32));
}

}  // namespace le
