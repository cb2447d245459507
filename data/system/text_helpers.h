#pragma once
// Small text helpers over GB2312 byte strings (only ASCII blanks are touched,
// so no double-byte pair is ever split).
#include <string>
#include <string_view>

// Removes leading and trailing blanks in place; a null text is left alone.
void trimBlank(std::string& text);
void trimBlank(char* text);
// The text without any blank.
std::string stripSpaces(std::string_view src);
// The text's leading decimal number (after leading blanks, with an optional
// sign); 0 when there is none. Saturates instead of overflowing.
long textToLong(std::string_view text);
