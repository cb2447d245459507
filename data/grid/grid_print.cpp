/*
 * Prints a grid in two passes. layoutGridPages pulls records through the GridPrintRows callbacks
 * and records each page as line and text operations in printer pixels. paintPrintPage replays one
 * page on a painter, and printPages opens the device once and replays each page on its own device
 * page. Only layout advances the records, so it must run before printing.
 */
#include "data/grid/grid_print.h"

#include "platform/text/gb2312.h"

#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

// Margins in printer pixels from the page's left and top edges.
constexpr int kLeft = 10;
constexpr int kTop = 10;

}  // namespace

std::vector<PrintPage> layoutGridPages(const GridPrintLayout& layout, const GridPrintRows& rows, int rowsPerPage) {
  if (rowsPerPage < 1) rowsPerPage = 1;
  const double scale = layout.scale;
  const std::size_t columns = layout.columnWidths.size();

  // Column boundaries (from the left edge) and the text positions.
  std::vector<int> bounds{0};
  std::vector<int> textX;
  int cx = 0;
  for (std::size_t c = 0; c < columns; ++c) {
    // Text starts 8 scaled screen pixels into its column. Example: scale 4 and widths 50 and 80
    // give text x of 42 and 242, and bounds of 0, 200 and 520.
    textX.push_back(static_cast<int>(kLeft + cx + 8 * scale));
    cx = static_cast<int>(cx + layout.columnWidths[c] * scale);
    bounds.push_back(cx);
  }
  const int width = cx;
  // A row is the text height plus 4 pixels above the text (y + 4) and 4 below.
  const int h = layout.textHeight + 8;

  std::vector<PrintPage> pages;
  bool more = true;
  while (more) {
    PrintPage page;
    int y = kTop;
    // rule draws a horizontal line across the whole table at the current y.
    auto rule = [&] { page.ops.push_back({PrintOp::Line, kLeft, y, kLeft + width, y, {}}); };
    auto texts = [&](const std::vector<std::string>& cells) {
      for (std::size_t c = 0; c < columns; ++c) {
        // Columns beyond the texts given stay blank, and empty texts record no operation.
        const std::string& t = c < cells.size() ? cells[c] : std::string();
        if (!t.empty()) page.ops.push_back({PrintOp::Text, textX[c], y + 4, 0, 0, t});
      }
    };
    rule();
    texts(layout.captions);
    y += h;
    rule();
    for (int r = 0; r < rowsPerPage; ++r) {
      // A missing rowTexts prints a blank row. Each row is printed before next is asked, which is
      // why an empty file still gives one row.
      texts(rows.rowTexts ? rows.rowTexts() : std::vector<std::string>{});
      y += h;
      rule();
      ++page.recordRows;
      // If next returns false, this page is the last. A page that fills up keeps more true and
      // starts another page.
      if (!rows.next || !rows.next()) {
        more = false;
        break;
      }
    }
    // Vertical column lines are recorded last, from the top rule down to the last row's rule.
    for (int b : bounds) page.ops.push_back({PrintOp::Line, kLeft + b, kTop, kLeft + b, y, {}});
    pages.push_back(std::move(page));
  }
  return pages;
}

void paintPrintPage(QPainter& painter, const PrintPage& page) {
  const QFontMetrics fm = painter.fontMetrics();
  for (const PrintOp& op : page.ops) {
    if (op.kind == PrintOp::Line) {
      painter.drawLine(op.x1, op.y1, op.x2, op.y2);
    } else {
      // The recorded y is the text's top; adding the ascent gives the baseline that drawText
      // expects.
      painter.drawText(op.x1, op.y1 + fm.ascent(), text::decode(op.text));
    }
  }
}

bool printPages(QPagedPaintDevice& device, const std::vector<PrintPage>& pages, const QFont& font) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  painter.setFont(font);
  painter.setPen(Qt::black);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Every page after the first needs a new device page; if that fails, the function returns
    // false.
    if (i > 0 && !device.newPage()) return false;
    paintPrintPage(painter, pages[i]);
  }
  // The result of end tells whether painting finished.
  return painter.end();
}
