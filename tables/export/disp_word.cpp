/*
 * Lays out a cell's text for the text export in two passes. layout splits the bytes into line
 * spans with display widths, then drawTurnText::draw positions each span in the rectangle and
 * writes it into the character picture. turnCellText runs init, layout, draw and finish on a
 * temporary object.
 */
#include "tables/export/disp_word.h"

#include "platform/text/gb2312.h"
#include "tables/export/table_turn_to_text.h"

DispWord::DispWord(int left_, int top_, int right_, int bottom_, int alignment_, std::string_view text_)
    : left(left_), top(top_), right(right_), bottom(bottom_), alignment(alignment_), text(text_) {}

void DispWord::init() {
  lines.clear();
  lineCount = 0;
}

void DispWord::layout() {
  lines.clear();
  if (text.empty()) {
    lineCount = 0;
    return;
  }
  LineSpan cur;
  std::size_t i = 0;
  // Ends the current line at endOfLine, stores it, and starts the next line at byte next with
  // width 0.
  auto close = [&](std::size_t endOfLine, std::size_t next) {
    cur.length = endOfLine - cur.start;
    lines.push_back(cur);
    cur = LineSpan{};
    cur.start = next;
  };
  while (i < text.size() && static_cast<int>(lines.size()) < maxLines) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == '\r') {
      // CR takes two bytes, so "ab\r\ncd" gives the lines "ab" and "cd". The next start is capped
      // at the text size.
      close(i, std::min(text.size(), i + 2));
      i += 2;
    } else if (b == '\n') {
      close(i, i + 1);
      i += 1;
    } else if (text::isDoubleByte(b)) {
      cur.width += 2;
      i += 2;
    } else {
      if (b >= 0x20 && b <= 0x7F) cur.width += 1;
      i += 1;
    }
  }
  // Bytes left after the loop form the last line unless maxLines was reached. A text ending in LF
  // therefore ends with an empty line.
  if (static_cast<int>(lines.size()) < maxLines) {
    cur.start = std::min(cur.start, text.size());
    close(std::min(i, text.size()), text.size());
  }
  lineCount = static_cast<int>(lines.size());
}

drawTurnText::drawTurnText(TableTurnToText& picture, int left_, int top_, int right_, int bottom_, int alignment_,
                           std::string_view text_)
    : DispWord(left_, top_, right_, bottom_, alignment_, text_), picture_(picture) {}

void drawTurnText::draw() {
  // Example: top 0, bottom 6 and 2 lines give y = 0 + 1 + (6 - 0 - 2) / 2 = 3.
  y = top + 1 + (bottom - top - lineCount) / 2;
  for (const LineSpan& l : lines) {
    if (alignment == 1)
      x = left + 2;
    else if (alignment == 16)
      x = right - l.width;
    else
      x = left + 2 + (right - left - 2 - l.width) / 2;
    picture_.putText(x, y, std::string_view(text).substr(l.start, l.length));
    y += lineHeight;
  }
}

void turnCellText(TableTurnToText& picture, int x1, int y1, int x2, int y2, int alignment, std::string_view text) {
  drawTurnText t(picture, x1, y1, x2, y2, alignment, text);
  t.init();
  t.layout();
  t.draw();
  t.finish();
}
