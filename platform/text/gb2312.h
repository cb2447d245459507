#pragma once
// GB2312 text helpers. Texts in files, on the wire and in the models are
// GB2312 byte strings. Files written on a GBK code page (the code page the
// DBF files are marked with) by an older installation or another DBF tool
// may also hold GBK's further characters (镕, 喆, 堃), whose first byte may
// lie below 160 and whose second byte may be an ASCII letter. A stored text
// is therefore walked from its start by GBK's rule: a byte of 129 or more
// starts a pair, and the byte after it is the pair's second half whatever
// its value. Every GB2312 text reads exactly the same by that rule.
// Conversion to Qt text happens only at the edge (drawing, dialogs, keyboard,
// clipboard), through decode() and encode(), and nothing here ever cuts,
// trims or pads through the middle of a pair.
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// True when the byte, met on a walk from the start of a text, starts a
// double-byte character. The byte after it belongs to the pair: a second
// byte cannot be told by its value (GBK's go down to 64, '@').
constexpr bool isDoubleByte(unsigned char c) { return c >= 129; }
// True when the byte can be the second half of a GBK pair (64 to 254, not 127).
constexpr bool isSecondByte(unsigned char c) { return c >= 64 && c != 127 && c != 255; }
// Bytes of the character that starts at `at` in s (a character boundary):
// 2 for a lead byte with a byte after it, else 1 (a lead byte that ends the
// text counts as one byte).
std::size_t charBytes(std::string_view s, std::size_t at);

// GB2312 (or any GBK or GB18030) bytes to Qt text. Bytes that do not decode become
// U+FFFD; decoding never fails.
QString decode(std::string_view gb);

// Qt text to GB2312 bytes, strictly: nullopt when a character has no GB2312
// form. When badChar is given it receives the first character refused.
// Encoding follows the table decode() reads with: every character decode()
// gives for a GB2312 code goes back to that code ("·" to A1A4, "—" to A1AA,
// as input methods type them), and so does the other form the C library's
// GB2312 table knows for those two codes (U+30FB, U+2015).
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
