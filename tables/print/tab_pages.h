#pragma once
// Rendering a report table's pages: the page geometry taken from the page
// set-up, the pagination, and every page drawn (lines, cell texts, data
// values, unit name, text and item boxes) into a TPagePrinter. The print
// preview owns one of these; printing to a printer or PDF uses it directly.
#include "tables/print/page_printer.h"
#include "tables/print/pagination.h"

#include <QString>
#include <cstdint>
#include <string>

class TCBETAB;
class diskTab;
class QPagedPaintDevice;
struct bx;

class TPrintTabPages {
 public:
  TPrintTabPages(TCBETAB* tab, diskTab* def);

  TCBETAB* tab;
  diskTab* def;
  double printerDpi = 600, screenDpi = 96;
  double printWidth = 0, printHeight = 0;  // usable area, printer pixels
  double leftPx = 0, topPx = 0, rightPx = 0, bottomPx = 0;
  double printZoom = 100;
  tuvo4_tabInfo tabInfo;
  TPagePrinter Prn;

  // The page geometry: paper size and margins in millimetres, the two
  // resolutions and the print zoom; sets printScale.
  void setPageGeometry(double pageWmm, double pageHmm, double leftMm, double topMm, double rightMm, double bottomMm,
                   double printerDpiValue, double screenDpiValue, double zoom);
  // Paginates and renders every page. False after "分页失败!", when the
  // page printer is left empty (nothing stale to show or print).
  bool makePages();
  void drawPage();
  void drawPageContent(std::int32_t ox, std::int32_t oy, const pageEntry& page);
  void drawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, int type, std::int32_t ox,
                std::int32_t oy);
  void drawCellText(const bx& cell, std::int32_t L, std::int32_t T, std::int32_t ox, std::int32_t oy);
  void drawValue(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t ox,
                 std::int32_t oy, const std::string& text);
  // Renders pages from..to (1-based) of units fromUnit..toUnit of the
  // embedded grid's kernel into the page printer, one unit after the
  // other, and puts the kernel back on the unit, record and row it was on.
  // Without units (0) the current unit only. The number of pages rendered.
  int renderRange(int fromPage, int toPage, int fromUnit, int toUnit);

 private:
  std::string lastFace_ = "\xcb\xce\xcc\xe5";  // 宋体
  std::int32_t tableRight_ = 0;  // the page's right edge after the shift
};

// The unit-name caption of a text box, and its form with the name.
inline constexpr const char* unitCaption = "\xcc\xee\xb1\xa8\xb5\xa5\xce\xbb:";  // 填报单位:

// Prints the rendered pages to the default printer or, without one, to a
// PDF file (pdfPath when not empty, else a file in the home folder); the
// file's path is returned in pdfOut. The page is paperWmm x paperHmm as it
// is printed, landscape being the paper turned. False when nothing could be
// printed.
bool printRecordedPages(const TPagePrinter& prn, double printerDpi, const QString& pdfPath, QString* pdfOut,
                        double paperWmm, double paperHmm, bool landscape);
