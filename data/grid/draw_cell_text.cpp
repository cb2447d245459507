/*
 * Draws a GB2312 cell text in a grid cell. GbTextWidth measures the text for alignment.
 * DrawCellText draws straight onto the canvas for a solid brush or no brush. A patterned brush is
 * painted into a cached off-screen image, which is then copied onto the cell.
 */
#include "data/grid/draw_cell_text.h"

#include "platform/text/gb2312.h"

#include <QImage>
#include <QPainter>

int GbTextWidth(const QFontMetrics& fm, std::string_view gb) {
  int width = 0;
  int doubleBytes = 0;
  // Walked from the start: a pair's second byte (an ASCII letter in some
  // GBK characters) is half of the character, never a letter of its own.
  for (std::size_t k = 0; k < gb.size();) {
    const unsigned char c = static_cast<unsigned char>(gb[k]);
    const std::size_t n = text::charBytes(gb, k);
    if (text::isDoubleByte(c))
      doubleBytes += static_cast<int>(n);
    else
      width += fm.horizontalAdvance(QChar(static_cast<char16_t>(c)));
    k += n;
  }
  // Each byte of a two-byte character counts as half a wide glyph. Example: "ab" followed by one
  // two-byte character measures a + b + one wide glyph.
  if (doubleBytes) width += doubleBytes * fm.horizontalAdvance(QString::fromUtf8("大")) / 2;
  return width;
}

namespace {

// One off-screen image reused for every cell drawn on a patterned brush; it
// grows and never shrinks.
QImage& CellTextBitmap() {
  static QImage image;
  return image;
}

}  // namespace

void DrawCellText(QPainter& Canvas, const QRect& ARect, int dx, int dy, const std::string& Text,
                  int Alignment) {
  const QString shown = text::decode(Text);
  if (Canvas.brush().style() == Qt::SolidPattern || Canvas.brush().style() == Qt::NoBrush) {
    const QFontMetrics fm(Canvas.font());
    const int w = GbTextWidth(fm, Text);
    const int right = ARect.left() + ARect.width();
    int x = ARect.left() + dx;
    // Right alignment leaves a 3-pixel margin; the dx offset is used only for left alignment.
    if (Alignment == ctaRight)
      x = right - w - 3;
    else if (Alignment == ctaCenter)
      x = ARect.left() + ARect.width() / 2 - w / 2;
    Canvas.save();
    Canvas.fillRect(ARect, Canvas.brush().color());
    Canvas.setClipRect(ARect, Qt::IntersectClip);
    Canvas.drawText(QPoint(x, ARect.top() + dy + fm.ascent()), shown);
    Canvas.restore();
    return;
  }
  QImage& bitmap = CellTextBitmap();
  const int w = ARect.width(), h = ARect.height();
  if (w <= 0 || h <= 0) return;
  // Each dimension grows to the larger of the cell and the old image, so one image fits every cell
  // drawn so far.
  if (bitmap.width() < w || bitmap.height() < h)
    bitmap = QImage(std::max(w, bitmap.width()), std::max(h, bitmap.height()), QImage::Format_ARGB32_Premultiplied);
  {
    QPainter bp(&bitmap);
    bp.setFont(Canvas.font());
    bp.setPen(Canvas.pen());
    bp.fillRect(QRect(0, 0, w, h), Canvas.brush());
    int flags = Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignTop;
    flags |= Alignment == ctaRight ? Qt::AlignRight : Alignment == ctaCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    // This path wraps the text inside the cell, less the offsets and a one-pixel border.
    bp.drawText(QRect(dx, dy, w - 1 - dx, h - 1 - dy), flags, shown);
  }
  // Only the cell-sized part is copied, because the image may be larger than this cell.
  Canvas.drawImage(ARect.topLeft(), bitmap, QRect(0, 0, w, h));
}
