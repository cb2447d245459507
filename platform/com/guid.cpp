/*
 * Converts GUIDs to and from the 38-character registry text form. The writer prints each field as
 * fixed-width upper-case hex. The parser first checks the length, the braces and the dash
 * positions, then reads each field's hex digits from fixed offsets.
 */
#include "platform/com/guid.h"

#include <cstdio>

namespace com {

std::string guidToString(const GUID& g) {
  // The 38 characters plus the terminating null fit in 40.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1, g.data2, g.data3,
                g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
  return buf;
}

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads n hexadecimal digits at pos; false when one is not a digit.
bool readHex(std::string_view t, std::size_t pos, int n, std::uint64_t& out) {
  out = 0;
  for (int i = 0; i < n; ++i) {
    const int v = hexValue(t[pos + static_cast<std::size_t>(i)]);
    if (v < 0) return false;
    out = out * 16 + static_cast<std::uint64_t>(v);
  }
  return true;
}

}  // namespace

std::optional<GUID> guidFromString(std::string_view t) {
  if (t.size() != 38 || t.front() != '{' || t.back() != '}' || t[9] != '-' || t[14] != '-' || t[19] != '-' ||
      t[24] != '-')
    return std::nullopt;
  GUID g;
  std::uint64_t v = 0;
  if (!readHex(t, 1, 8, v)) return std::nullopt;
  g.data1 = static_cast<std::uint32_t>(v);
  if (!readHex(t, 10, 4, v)) return std::nullopt;
  g.data2 = static_cast<std::uint16_t>(v);
  if (!readHex(t, 15, 4, v)) return std::nullopt;
  g.data3 = static_cast<std::uint16_t>(v);
  // The first two bytes of data4 sit at 20 and 22, before the dash at 24; the other six follow it
  // two digits apart, up to 35, just before the closing brace at 37.
  const std::size_t starts[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!readHex(t, starts[i], 2, v)) return std::nullopt;
    g.data4[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
  }
  return g;
}

}  // namespace com
