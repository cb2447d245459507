#pragma once
// `TQZ_EDITINFO`, the text layout of a cell's multi-line GB2312 text: at most
// 50 lines of at most 255 bytes, the advance of every byte in the current
// font, the division of each line into visual segments that fit the
// rectangle (wrapped at character boundaries, never inside a double-byte
// pair), alignment, drawing, caret placement and mouse hit testing.
//
// Everything but Draw works on the record alone: the font's widths come
// through the ui::TextMetrics interface, so layouts, carets and hit tests
// are computed (and tested) without a window or a real font.
#include "platform/ui/text_metrics.h"
#include "tables/layout/layout_cell.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

// One visual line: bytes [start, start + count) of its line and the pixel
// advance of each of them.
struct wrapSegment {
  std::int32_t start = 0;
  std::int32_t count = 0;
  std::vector<std::int32_t> advances;
};

struct TQZ_EDITINFO {
  static constexpr int maxLines = 50;
  static constexpr std::size_t maxLineBytes = 255;

  // Binds canvas and rectangle and empties the record: one empty line, no
  // spacing, margin 1, flags 6. Returns 1.
  int InitInfo(QPainter* canvas, const LayoutRect& r);
  // Binds canvas and rectangle only.
  void SetCanvasRect(QPainter* canvas, const LayoutRect& r);
  // Rectangle (0, 0, width, height) of r; every line wrapped again.
  void SetSize(const LayoutRect& r);
  // Splits the text into lines at CR LF (a CR alone also ends a line; a
  // line longer than 255 bytes is cut at the last character boundary before
  // byte 256; lines after the 50th are dropped). Callers then set the font,
  // which wraps.
  void SetText(std::string_view text);
  // How a text splits into lines as SetText splits it: whether it fits the
  // record whole, or has more than 50 lines, or a line longer than 255 bytes.
  enum class TextFit { fits, tooManyLines, lineTooLong };
  static TextFit Fit(std::string_view text);
  // The lines joined by CR LF (none after the last).
  std::string GetText() const;
  // Takes the font: measures its characters (with `metrics`, or the real
  // font when none is given) and wraps every line.
  void SetFont(const ui::FontSpec& font, const ui::TextMetrics* metrics = nullptr);
  // Fills widths from the metrics: a single byte its own width, a lead byte
  // half the width of "大". A double-byte character measures twice its lead
  // byte, whatever its second byte. 0 (widths unchanged) when the metrics
  // have no ascent.
  int MeasureChars(const ui::TextMetrics& metrics);
  void WrapLine(int i);
  void WrapAll();
  // Sum of the widths of n bytes plus the character spacing per byte (none
  // in spread alignment); both bytes of a pair measure as its lead byte.
  std::int32_t SegmentWidth(std::string_view bytes, std::size_t n) const;
  // Characters in the first n bytes, a double-byte character counted once.
  std::int32_t CharCount(std::string_view bytes, std::size_t n) const;
  // Draws into the bound canvas; nothing without one.
  void Draw() const;
  // Client point of the caret before byte `byte` of line `line`.
  void CaretPoint(int line, int byte, int* x, int* y) const;
  // The caret position under a point; line and byte stay as they are when
  // no visual line lies at or below the point.
  void HitTest(int x, int y, int* line, int* byte) const;
  // Frees the wrap lists, empties every line; one line left.
  void Clear();

  // --- derived values shared by drawing, carets and hit tests -------------
  // The rectangle inset by the margin.
  LayoutRect inner() const;
  // Visual lines of the text (a line without segments counts one).
  int visualLineCount() const;
  // Top of the text for Draw and HitTest, and for CaretPoint.
  int textTop() const;
  int caretTextTop() const;
  // Start x of a segment of width w as Draw places it (prevX when no
  // horizontal flag is set).
  int segmentX(int w, int prevX) const;
  // Width of a segment (the sum of its advances).
  static int segmentWidth(const wrapSegment& s);
  // The segments of line i (empty when it has none).
  const std::vector<wrapSegment>& segments(int i) const;
  int lineHeight() const { return fontHeight < 0 ? -fontHeight : fontHeight; }

  std::int32_t count = 1;
  std::array<std::string, maxLines> lines;
  std::int32_t charSpacing = 0;
  std::int32_t lineGap = 0;
  std::int32_t margin = 1;
  std::array<std::int32_t, 256> widths{};
  std::array<std::optional<std::vector<wrapSegment>>, maxLines> wraps;
  std::uint8_t flags = alignCentre | alignVCentre;
  LayoutRect rect;
  QPainter* canvas = nullptr;
  // The font the layout measures and draws with.
  ui::FontSpec font;
  std::int32_t fontHeight = 16;
};

// The horizontal alignment that decides, in the order the flags are tested:
// left, right, centre, spread; 0 when none is set.
std::uint8_t horizontalAlignment(std::uint8_t flags);
