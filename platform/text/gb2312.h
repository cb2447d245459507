#pragma once
// GB2312 text helpers. Texts in files, on the wire and in the models are
// GB2312 byte strings; a byte of 160 or more starts a double-byte character.
// Conversion to Qt text happens only at the edge (drawing, dialogs, keyboard,
// clipboard), through decode() and encode(), and nothing here ever cuts,
// trims or pads through the middle of a pair.
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// True when the byte starts (or is the second half of) a double-byte character.
constexpr bool isDoubleByte(unsigned char c) { return c >= 160; }

// GB2312 (or any GB18030) bytes to Qt text. Bytes that do not decode become
// U+FFFD; decoding never fails.
QString decode(std::string_view gb);

// Qt text to GB2312 bytes, strictly: nullopt when a character has no GB2312
// form. When badChar is given it receives the first character refused.
std::optional<std::string> encode(const QString& text, QString* badChar = nullptr);

// Number of GB2312 bytes the text takes, or nullopt when it cannot be encoded.
std::optional<std::size_t> byteWidth(const QString& text);

// Largest length <= maxBytes that ends on a character boundary of s.
std::size_t boundaryAtOrBefore(std::string_view s, std::size_t maxBytes);
// True when pos (0..size) falls between characters of s, not inside a pair.
bool isBoundary(std::string_view s, std::size_t pos);

// A text the program spells itself (a caption, a message, a stub text), given
// in UTF-8, in GB2312. Such texts hold only characters GB2312 has; one that
// does not gives an empty text.
std::string gbLiteral(const char* utf8);

// The first at most maxBytes bytes of s, shortened by one when the cut would
// fall inside a double-byte pair.
std::string cut(std::string_view s, std::size_t maxBytes);

// Blanks (spaces) removed on the right, the left or both sides. Only ASCII
// spaces are trimmed; no byte of a double-byte pair is ever removed.
std::string trimRight(std::string_view s);
std::string trimLeft(std::string_view s);
std::string trim(std::string_view s);
// s without its leading and trailing spaces, as a view into it.
std::string_view trimmedView(std::string_view s);

// s cut to width (as cut()) and padded with blanks to exactly width bytes,
// on the right (left-aligned text) or on the left (right-aligned text).
std::string padRight(std::string_view s, std::size_t width);
std::string padLeft(std::string_view s, std::size_t width);

}  // namespace text
