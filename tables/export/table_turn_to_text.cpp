#include "tables/export/table_turn_to_text.h"

#include "platform/text/gb2312.h"
#include "tables/export/box_glyphs.h"

#include <algorithm>

// Grows the line with blanks of kind 'S' up to the unit's end, so bytes and kinds always keep the
// same length.
void TableTurnToText::writeUnit(Line& line, int column, std::string_view unit) {
  const std::size_t p = static_cast<std::size_t>(column);
  const std::size_t end = p + unit.size();
  if (line.bytes.size() < end) {
    line.bytes.resize(end, ' ');
    line.kinds.resize(end, 'S');
  }
  // A pair cut at either end of the write loses its other half.
  if (line.kinds[p] == 'T') {
    // The write starts on the trail byte of a pair, so the lead just before it is blanked: a pair
    // at columns 4-5 overwritten at 5 leaves column 4 blank.
    line.bytes[p - 1] = ' ';
    line.kinds[p - 1] = 'S';
  }
  // A trail byte just past the write means the write covered that pair's lead, so its trail is
  // blanked.
  if (end < line.bytes.size() && line.kinds[end] == 'T') {
    line.bytes[end] = ' ';
    line.kinds[end] = 'S';
  }
  line.bytes.replace(p, unit.size(), unit);
  // Two-byte units are always whole pairs, because putText turns a lone lead byte into a one-byte
  // blank, so they are marked lead and trail.
  if (unit.size() == 2) {
    line.kinds[p] = 'L';
    line.kinds[p + 1] = 'T';
  } else {
    line.kinds[p] = 'S';
  }
}

void TableTurnToText::putText(int column, int line, std::string_view text) {
  // Lines out of range are dropped before lastLine moves, but an empty text still raises lastLine,
  // so fileBytes emits that line as an empty line.
  if (line < 0 || line >= maxLines) return;
  if (line > lastLine) lastLine = line;
  if (text.empty()) return;
  if (lines_.size() <= static_cast<std::size_t>(line)) lines_.resize(static_cast<std::size_t>(line) + 1);
  Line& l = lines_[static_cast<std::size_t>(line)];
  // x is a long, so adding character widths to a column near the int limit stays exact.
  long x = column;
  for (std::size_t i = 0; i < text.size();) {
    const bool pair = text::isDoubleByte(static_cast<unsigned char>(text[i]));
    std::string_view unit = text.substr(i, pair ? 2 : 1);
    i += unit.size();
    // A lead byte as the text's last byte gives a one-byte unit; width stays 2, but only one blank
    // is written.
    if (pair && unit.size() < 2) unit = " ";  // a lead byte without its second half
    const long width = pair ? 2 : 1;
    // Stops at the first character that would end past maxColumns, and the rest of the text is
    // dropped.
    if (x + width > maxColumns) break;
    if (x >= 0) {
      writeUnit(l, static_cast<int>(x), unit);
    } else if (x + width > 0) {
      // A pair at x = -1 covers columns -1 and 0; only column 0 is inside the picture, and it
      // becomes a blank.
      writeUnit(l, 0, " ");  // the visible half of a character cut at the left edge
    }
    x += width;
  }
}

void TableTurnToText::drawFrame(int x1, int y1, int x2, int y2, std::string_view lu, std::string_view ld,
                                std::string_view ru, std::string_view rd, int mode) {
  if (mode == 0) {
    putText(x1, y1, lu);
    putText(x1, y2, ld);
    putText(x2, y1, ru);
    putText(x2, y2, rd);
    return;
  }
  using namespace boxcode;
  auto has = [](int code, int bits) { return code >= 0 && (code & bits) == bits; };
  const int luCode = glyphCode(lu), ruCode = glyphCode(ru), rdCode = glyphCode(rd);
  // n counts the two-column edge glyphs between the corners: x1 = 0, x2 = 10 gives (10 - 0 - 2) /
  // 2 = 4, drawn at columns 2, 4, 6 and 8.
  const long n = (static_cast<long>(x2) - x1 - 2) / 2;
  // Only the glyphs inside the picture are visited, however far a damaged
  // layout's coordinates reach.
  auto horizontal = [&](int line, std::string_view glyph) {
    // first and last clamp k so that columns far left of 0 or past maxColumns are never visited;
    // for any x1 from -4 up, first is 1.
    const long first = std::max(1L, (-1L - x1) / 2);
    const long last = std::min<long>(n, (static_cast<long>(maxColumns) - x1) / 2);
    for (long k = first; k <= last; ++k) putText(static_cast<int>(x1 + 2 * k), line, glyph);
  };
  auto vertical = [&](int column, std::string_view glyph) {
    const long first = std::max(static_cast<long>(y1) + 1, 0L);
    const long last = std::min(static_cast<long>(y2) - 1, static_cast<long>(maxLines) - 1);
    for (long y = first; y <= last; ++y) putText(column, static_cast<int>(y), glyph);
  };
  // Each edge follows one corner: the top edge follows the left-up corner's right arm, the bottom
  // edge the right-down corner's left arm, and the sides the down arms of the upper corners. The
  // heavy glyph is used when the corner has both bits, and a glyph with code -1 draws no edge.
  if (has(luCode, right | rightHeavy))
    horizontal(y1, heavyHorizontal);
  else if (has(luCode, right))
    horizontal(y1, lightHorizontal);
  if (has(rdCode, left | leftHeavy))
    horizontal(y2, heavyHorizontal);
  else if (has(rdCode, left))
    horizontal(y2, lightHorizontal);
  if (has(luCode, down | downHeavy))
    vertical(x1, heavyVertical);
  else if (has(luCode, down))
    vertical(x1, lightVertical);
  if (has(ruCode, down | downHeavy))
    vertical(x2, heavyVertical);
  else if (has(ruCode, down))
    vertical(x2, lightVertical);
}

int TableTurnToText::glyphCode(std::string_view glyph) { return ::glyphCode(glyph); }

std::string TableTurnToText::fileBytes() const {
  std::string out;
  // Lines that were never written still give an empty line with CR LF, up to lastLine.
  for (int j = 0; j <= lastLine; ++j) {
    if (static_cast<std::size_t>(j) < lines_.size()) {
      const Line& l = lines_[static_cast<std::size_t>(j)];
      // Only blanks of kind 'S' are trimmed, never a byte that is part of a pair.
      std::size_t n = l.bytes.size();
      while (n > 0 && l.bytes[n - 1] == ' ' && l.kinds[n - 1] == 'S') --n;
      out.append(l.bytes, 0, n);
    }
    out += "\r\n";
  }
  return out;
}
