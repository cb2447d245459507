#pragma once
// `TableTurnToText`: the character picture of the text export. Lines of
// GB2312 bytes, blank-filled, that grow with what is written, so a layout of
// any size fits. Every write keeps the double-byte pairs whole: a pair that
// a write would cut in half loses its other half to a blank.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TableTurnToText {
 public:
  // Writes beyond these bounds are dropped; they keep a damaged layout with
  // absurd coordinates from asking for gigabytes.
  static constexpr int maxColumns = 1 << 16;
  static constexpr int maxLines = 1 << 16;

  // Writes the text's bytes at (column, line), no line break expected. A
  // lead byte (text::isDoubleByte) and the byte after it are one character; a character
  // that would start left of column 0 or end beyond the bounds is not
  // written (its part at column 0 becomes a blank), and a lone lead byte at
  // the end is written as a blank. lastLine rises to `line`.
  void putText(int column, int line, std::string_view text);

  // Mode 1: the four edges of the frame (x1, y1)-(x2, y2), light or heavy as
  // the corner glyphs say; mode 0: the four corner glyphs (left-up,
  // left-down, right-up, right-down).
  void drawFrame(int x1, int y1, int x2, int y2, std::string_view lu, std::string_view ld, std::string_view ru,
                 std::string_view rd, int mode);

  // The corner code of a junction glyph, -1 when it is none.
  static int glyphCode(std::string_view glyph);

  // The file's bytes: lines 0 to lastLine, each without its trailing blanks
  // and followed by CR LF.
  std::string fileBytes() const;

  int lastLine = 0;  // highest line written so far

 private:
  // kinds: 'S' single byte (or blank), 'L' lead and 'T' trail byte of a pair.
  struct Line {
    std::string bytes, kinds;
  };
  void writeUnit(Line& line, int column, std::string_view unit);
  std::vector<Line> lines_;
};
