/*
 * Blank trimming, blank removal and a saturating decimal parse over byte strings. The trims treat
 * only the space as a blank, while textToLong also skips leading tabs.
 */
#include "data/system/text_helpers.h"

#include <cstring>
#include <limits>

void trimBlank(std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  const auto last = text.find_last_not_of(' ');
  text = text.substr(first, last - first + 1);
}

void trimBlank(char* text) {
  if (!text) return;
  std::string s(text);
  trimBlank(s);
  std::memcpy(text, s.c_str(), s.size() + 1);
}

std::string stripSpaces(std::string_view src) {
  std::string out;
  out.reserve(src.size());
  for (char c : src)
    if (c != ' ') out += c;
  return out;
}

long textToLong(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  constexpr long maxL = std::numeric_limits<long>::max();
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int d = text[i] - '0';
    // The check is made before multiplying. On a 64-bit long, value 922337203685477580 with digit
    // 8 exceeds (max - 8) / 10 = 922337203685477579, so the parse saturates.
    if (value > (maxL - d) / 10) return negative ? std::numeric_limits<long>::min() : maxL;
    value = value * 10 + d;
  }
  return negative ? -value : value;
}
