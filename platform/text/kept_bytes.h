#pragma once
// A stored text the operator edits keeps the bytes of what he did not touch.
//
// A text read from a file may hold characters written on a GBK code page
// (镕, 喆) that GB2312 lacks and that cannot be typed. When such a text is
// shown for editing and changed around those characters, the characters
// that came from the stored text go back as the bytes they were; only the
// characters the operator put in are encoded, strictly, as GB2312.
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace text {

// The bytes for `edited`, a text changed from `stored` (bytes, shown
// decoded). The characters of `edited` that are characters of `stored` left
// in their order (a common run of the two, character by character: the one
// that keeps the most stored characters GB2312 lacks, and of those the
// longest) keep their stored bytes; every other character is encoded as
// GB2312. A stored text that ends in half a character (a lone first byte,
// shown as U+FFFD) keeps that byte only while it stays last: a byte after it
// would join it into another character, so the mark with anything after it
// counts as a character GB2312 lacks. nullopt when such a character has no
// GB2312 form; badChar then receives the first one.
std::optional<std::string> encodeKeeping(std::string_view stored, const QString& edited, QString* badChar = nullptr);

}  // namespace text
