#pragma once
// The GB2312 box-drawing characters of the text export: the four edge
// glyphs and the 64 junction glyphs A9B0 "┌" to A9EF "╋" (Unicode U+250C to
// U+254B, in code order), each with its corner code.
//
// Corner code: which arms meet at a junction and which of them are heavy.
//   0x80 up, 0x40 down, 0x20 left, 0x10 right arm present;
//   0x08 up, 0x04 down, 0x02 left, 0x01 right arm heavy.
#include <array>
#include <cstdint>
#include <string_view>

namespace boxcode {
inline constexpr std::uint8_t up = 0x80, down = 0x40, left = 0x20, right = 0x10;
inline constexpr std::uint8_t upHeavy = 0x08, downHeavy = 0x04, leftHeavy = 0x02, rightHeavy = 0x01;
}  // namespace boxcode

struct BoxGlyph {
  char bytes[3];  // two GB2312 bytes and a NUL
  std::uint8_t code;
  std::string_view glyph() const { return {bytes, 2}; }
};

inline constexpr int glyphCount = 64;
extern const std::array<BoxGlyph, glyphCount> boxGlyphs;

// The edge glyphs (GB2312 A9A4 to A9A7).
inline constexpr std::string_view lightHorizontal{"\xA9\xA4", 2};  // ─
inline constexpr std::string_view heavyHorizontal{"\xA9\xA5", 2};  // ━
inline constexpr std::string_view lightVertical{"\xA9\xA6", 2};    // │
inline constexpr std::string_view heavyVertical{"\xA9\xA7", 2};    // ┃

// The corner code of a junction glyph; -1 when the bytes are none of them.
int glyphCode(std::string_view glyph);
// The first junction glyph with that code; the light cross "┼" for a code
// no glyph has (the corner searches never build one).
std::string_view codeGlyph(int code);
