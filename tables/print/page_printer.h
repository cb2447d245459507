#pragma once
// `TPagePrinter`, the page store of report-table printing: each page is
// recorded as a list of drawing operations (lines and cell texts in printer
// pixels). The preview shows the recorded pages scaled, and printing plays
// the same pages onto a printer or a PDF writer, so what is seen is what is
// printed; tests read the operations.
#include "tables/layout/layout_cell.h"

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class QPainter;
class QPagedPaintDevice;

struct PageOp {
  enum Kind { Line, Text } kind = Line;
  // A line from (x1, y1) to (x2, y2) with a pen penWidth wide.
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, penWidth = 1;
  // A text laid out in rect as a layout cell's text is (GB2312, lines
  // separated by CR LF), in the face and pixel height given.
  LayoutRect rect;
  std::string text, face;
  std::int32_t fontHeight = 16;
  std::int32_t align = 0;
};

struct RecordedPage {
  std::vector<PageOp> ops;
};

class TPagePrinter {
 public:
  // The document operations: empty the store, begin, start a new page, end.
  void clear();
  void beginDoc();
  void newPage();
  void endDoc();
  int pageCount() const { return static_cast<int>(pages_.size()); }
  const RecordedPage& page(int n) const { return pages_.at(static_cast<std::size_t>(n - 1)); }  // 1-based
  // The page being drawn; a page is started when none is.
  RecordedPage& canvas();
  // Paints recorded page n (1-based) in printer pixels.
  void paintPage(QPainter& painter, int n) const;
  // Plays pages from..to (1-based, clipped to the pages held) onto the
  // device, one device page each, each drawn at deviceScale device pixels
  // per recorded pixel. False when nothing could be painted.
  bool print(QPagedPaintDevice& device, int from, int to, double deviceScale = 1.0) const;

 private:
  std::vector<RecordedPage> pages_;
  bool open_ = false;
};
