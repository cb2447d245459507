#pragma once
// One classification variable: its letter and the layout of its code, which
// is made of one to three segments (for example 2 + 2 + 3 digits for a
// three-level hierarchy).
#include <array>
#include <optional>
#include <string>
#include <string_view>

struct ivarItem {
  char letter = 0;
  int codeLength = 0;
  int segCount = 0;
  std::array<int, 5> segLen{};
  std::array<int, 5> segStart{};
  // For each segment, as many "0" as the code has after that segment; empty
  // when nothing follows it.
  std::array<std::string, 5> zeroText{};
};

// Builds a variable from the texts of its record: the letter field (first
// character, upper-cased), the code length field (first character, one digit)
// and the segment field (first three characters; each non-blank one a digit
// from 1 to 8, blanks skipped; none means one segment over the whole code).
// None when the letter is not a letter, the code length is not a digit, a
// segment digit is bad, or the segments do not add up to the code length.
std::optional<ivarItem> makeIvarItem(std::string_view letterText, std::string_view lengthText,
                                     std::string_view segmentText);
