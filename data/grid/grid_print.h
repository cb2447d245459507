#pragma once
// Printing a record grid's file as a ruled table, page after page, with the
// column captions repeated on every page. The pages are first laid out as
// recorded drawing operations (lines and texts in printer pixels), so that
// the printer, a PDF file and tests all see the same thing.
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QFont;
class QPainter;
class QPagedPaintDevice;

struct PrintOp {
  enum Kind { Line, Text } kind = Line;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a line from (x1, y1) to (x2, y2); a text's top left at (x1, y1)
  std::string text;                    // GB2312
  friend bool operator==(const PrintOp&, const PrintOp&) = default;
};

struct PrintPage {
  std::vector<PrintOp> ops;
  int recordRows = 0;  // record rows printed on the page
};

// The printed table's geometry.
struct GridPrintLayout {
  double scale = 1;                 // printer pixels per screen pixel
  int textHeight = 16;              // height of "Wg" in the printer's font
  std::vector<int> columnWidths;    // screen widths of the shown columns
  std::vector<std::string> captions;  // one per column (GB2312)
};

// The records to print, in order. rowTexts gives the current record's
// texts, one per column; next moves to the following record and returns
// false at the end of the file. An empty file still gives one (blank) row.
struct GridPrintRows {
  std::function<std::vector<std::string>()> rowTexts;
  std::function<bool()> next;
};

// Lays out the pages: each holds the title row and up to rowsPerPage record
// rows, its rules and its texts.
std::vector<PrintPage> layoutGridPages(const GridPrintLayout& layout, const GridPrintRows& rows, int rowsPerPage);

// Draws one recorded page.
void paintPrintPage(QPainter& painter, const PrintPage& page);

// Sends the pages to a paint device (a printer or a PDF writer), one device
// page each. False when the device cannot be painted on.
bool printPages(QPagedPaintDevice& device, const std::vector<PrintPage>& pages, const QFont& font);
