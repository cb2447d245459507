#pragma once
// `DispWord`: breaks a GB2312 text into lines and measures them for a
// character rectangle; `drawTurnText` places the lines into the text
// export's character picture. `turnCellText` does both for one cell.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TableTurnToText;

class DispWord {
 public:
  // Lines kept of one text; the rest is cut.
  static constexpr int maxLines = 500;

  struct LineSpan {
    int width = 0;           // in bytes of width: 1 per ASCII byte, 2 per pair
    std::size_t start = 0;   // byte offset in text
    std::size_t length = 0;  // bytes without the line break
  };

  DispWord(int left, int top, int right, int bottom, int alignment, std::string_view text);
  virtual ~DispWord() = default;

  // Called in this order.
  virtual void init();
  // Lines end at CR (which takes the byte after it along) or at a lone LF.
  // Width counts 1 for each byte 0x20 to 0x7F and 2 for a pair (a byte of
  // 0xA0 or more with the byte after it); other bytes count 0. An empty text
  // has no lines; otherwise the last line counts even when empty.
  virtual void layout();
  virtual void draw() {}
  virtual void finish() {}

  int left, top, right, bottom;  // byte columns and lines
  int alignment;
  int charWidth = 2;
  int lineHeight = 1;
  std::string text;
  int lineCount = 0;
  std::vector<LineSpan> lines;
};

class drawTurnText : public DispWord {
 public:
  drawTurnText(TableTurnToText& picture, int left, int top, int right, int bottom, int alignment,
               std::string_view text);
  // Vertically centred from the line under the top edge; left-aligned two
  // columns in for alignment 1, ending on the right edge's column for 16,
  // centred for anything else.
  void draw() override;

  int x = 0, y = 0;

 private:
  TableTurnToText& picture_;
};

// Places a text inside the character rectangle (x1, y1)-(x2, y2).
void turnCellText(TableTurnToText& picture, int x1, int y1, int x2, int y2, int alignment, std::string_view text);
