#pragma once
// The small cell-text writer record grids use to put a GB2312 text into a
// cell, and the width rule for stored texts on a real font: a single byte
// measures its own width, each byte of a double-byte character half the
// width of "大".
#include <QFontMetrics>
#include <QRect>
#include <string>
#include <string_view>

class QPainter;

int GbTextWidth(const QFontMetrics& fm, std::string_view gb);

// Alignment of DrawCellText.
enum CellTextAlignment { ctaLeft = 0, ctaRight = 1, ctaCenter = 2 };

// Fills ARect with the painter's brush and writes Text (GB2312) in it in the
// painter's font and pen colour, clipped to the rectangle: left-aligned dx
// pixels in, right-aligned ending 3 pixels before the right edge, or centred;
// the text's top lies dy pixels below the rectangle's top. A patterned brush
// is drawn through one reused off-screen image, the text then word-wrapped
// inside (dx, dy, width - 1, height - 1).
void DrawCellText(QPainter& Canvas, const QRect& ARect, int dx, int dy, const std::string& Text,
                  int Alignment);
