/*
 * Stores pages as lists of recorded line and text operations and plays them back through a
 * QPainter. Drawing code appends operations to canvas(), and beginDoc, newPage and endDoc frame
 * the pages. paintPage draws a line op directly and sends a text op through TQZ_EDITINFO with the
 * op's face, height, alignment and rectangle.
 */
#include "tables/print/page_printer.h"

#include "platform/ui/font_faces.h"
#include "tables/control/qz_edit_info.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>

void TPagePrinter::clear() {
  pages_.clear();
  open_ = false;
}

void TPagePrinter::beginDoc() {
  open_ = true;
  pages_.emplace_back();
}

void TPagePrinter::newPage() { pages_.emplace_back(); }

void TPagePrinter::endDoc() { open_ = false; }

RecordedPage& TPagePrinter::canvas() {
  // A page is created on demand, so ops recorded before any page exists still land on a page.
  if (pages_.empty()) pages_.emplace_back();
  return pages_.back();
}

void TPagePrinter::paintPage(QPainter& painter, int n) const {
  if (n < 1 || n > pageCount()) return;
  for (const PageOp& op : page(n).ops) {
    if (op.kind == PageOp::Line) {
      QPen pen(Qt::black);
      pen.setWidth(std::max(1, op.penWidth));
      pen.setCapStyle(Qt::SquareCap);
      painter.setPen(pen);
      painter.drawLine(op.x1, op.y1, op.x2, op.y2);
      continue;
    }
    ui::FontSpec font;
    font.face = op.face;
    font.pixelHeight = std::max(1, op.fontHeight);
    // Saving and restoring keeps the text's font and brush from leaking into the ops that follow.
    painter.save();
    painter.setPen(Qt::black);
    painter.setBrush(QColor(255, 255, 255, 0));  // the text must not cover the rules
    TQZ_EDITINFO info;
    info.InitInfo(&painter, op.rect);
    info.flags = static_cast<std::uint8_t>(op.align);
    info.SetText(op.text);
    info.SetFont(font);
    info.Draw();
    painter.restore();
  }
}

bool TPagePrinter::print(QPagedPaintDevice& device, int from, int to, double deviceScale) const {
  from = std::max(from, 1);
  to = std::min(to, pageCount());
  if (from > to) return false;
  QPainter painter;
  if (!painter.begin(&device)) return false;
  painter.scale(deviceScale, deviceScale);
  for (int n = from; n <= to; ++n) {
    // The painter opens on the first device page; each later page asks the device for a new one,
    // and a refusal ends printing with false.
    if (n > from && !device.newPage()) return false;
    paintPage(painter, n);
  }
  return painter.end();
}
