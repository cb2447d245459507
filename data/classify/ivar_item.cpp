/*
 * Builds a variable's code layout from three record texts: a letter, a one-digit code length and
 * up to three segment digits. Segments are laid end to end from position 0, and the total must
 * equal the code length. Example: length 7 and "223" give lengths 2,2,3, starts 0,2,4 and zero
 * texts "00000", "000", "".
 */
#include "data/classify/ivar_item.h"

std::optional<ivarItem> makeIvarItem(std::string_view letterText, std::string_view lengthText,
                                     std::string_view segmentText) {
  ivarItem item;
  if (letterText.empty()) return std::nullopt;
  char l = letterText.front();
  // Only ASCII lower case is folded, so the check below rejects anything outside A to Z.
  if (l >= 'a' && l <= 'z') l = static_cast<char>(l - 'a' + 'A');
  if (l < 'A' || l > 'Z') return std::nullopt;
  item.letter = l;

  // A blank or non-digit length would give a meaningless (negative) length.
  if (lengthText.empty() || lengthText.front() < '0' || lengthText.front() > '9') return std::nullopt;
  item.codeLength = lengthText.front() - '0';

  int used = 0;
  for (std::size_t k = 0; k < segmentText.size() && k < 3; ++k) {
    char c = segmentText[k];
    if (c == ' ') continue;
    int d = c - '0';
    if (c < '0' || c > '9' || d == 0 || d > 8) return std::nullopt;
    // Rejects overflow at once; with length 5, "33" fails on its second segment.
    if (used + d > item.codeLength) return std::nullopt;
    int j = item.segCount++;
    item.segLen[j] = d;
    item.segStart[j] = used;
    used += d;
    // The zeros left after this segment, counted from the running total: length 7, segment 2 at
    // start 0 leaves 5.
    item.zeroText[j] = std::string(static_cast<std::size_t>(item.codeLength - used), '0');
  }
  // No segment digits (blank or empty text) means one segment covering the whole code; its zero
  // text stays empty.
  if (item.segCount == 0) {
    item.segCount = 1;
    item.segLen[0] = item.codeLength;
    item.segStart[0] = 0;
    used = item.codeLength;
  }
  // Catches segments that fall short, e.g. length 7 with "22" totals 4.
  if (used != item.codeLength) return std::nullopt;
  return item;
}
