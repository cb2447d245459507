/*
 * Paginates the layout into printer pages and records each page as drawing ops. setPageGeometry
 * turns millimetres and resolutions into printer-pixel margins, usable area and printScale, the
 * factor from layout pixels to printer pixels. makePages paginates through tabInfo and calls
 * drawPage once per page into Prn; drawPageContent draws cell borders and text, data values from
 * the kernel's data file, text boxes and item boxes. renderRange records a page range again, for a
 * range of units if asked, and printRecordedPages sends a recorded document to a printer or PDF
 * file. currentPage is shared: drawPage reads it to choose the page, so each caller sets it before
 * every call.
 */
#include "tables/print/tab_pages.h"

#include "data/grid/cb_grid.h"
#include "data/grid/print_target.h"
#include "data/kernel/cur_knl.h"
#include "data/kernel/input_knl.h"
#include "data/system/process_values.h"
#include "data/system/text_helpers.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "tables/control/cbetab.h"
#include "tables/definition/disk_tab.h"
#include "tables/print/page_setup.h"

#include <QDir>
#include <QPrinter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace {

constexpr const char* songFace = "\xcb\xce\xcc\xe5";  // 宋体

// Truncates toward zero; every pixel value recorded passes through here.
std::int32_t tr(double v) { return static_cast<std::int32_t>(v); }

std::string trimmed(std::string s) {
  trimBlank(s);
  return s;
}

// Trims and upper-cases ASCII letters only, so double-byte characters are kept as they are.
std::string upperName(std::string_view name) {
  std::string n = text::trim(name);
  for (char& c : n)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return n;
}

std::string fieldText(Data4* d, int j) {
  // Empty for a null file or a field number outside 1..field count.
  if (!d || j < 1 || j > d4numFields(d)) return {};
  return trimmed(d4fieldJ(d, j)->str());
}

}  // namespace

TPrintTabPages::TPrintTabPages(TCBETAB* t, diskTab* d) : tab(t), def(d), tabInfo(t, d) {}

void TPrintTabPages::setPageGeometry(double pageWmm, double pageHmm, double leftMm, double topMm, double rightMm,
                                 double bottomMm, double printerDpiValue, double screenDpiValue, double zoom) {
  printerDpi = printerDpiValue;
  screenDpi = screenDpiValue > 0 ? screenDpiValue : 96;
  printZoom = zoom;
  // With printer 600 dpi, zoom 100 and screen 96: 6.25 printer pixels per layout pixel.
  printScale = printerDpi * printZoom * 0.01 / screenDpi;
  leftPx = leftMm * printerDpi / 25.4;
  topPx = topMm * printerDpi / 25.4;
  rightPx = rightMm * printerDpi / 25.4;
  bottomPx = bottomMm * printerDpi / 25.4;
  // Usable area after margins: A4's 210 mm at 600 dpi is 4960.6 px; less two 20 mm margins (472.4
  // each) leaves about 4015.7.
  printWidth = pageWmm * printerDpi / 25.4 - leftPx - rightPx;
  printHeight = pageHmm * printerDpi / 25.4 - topPx - bottomPx;
}

bool TPrintTabPages::makePages() {
  if (!tab) return false;
  // getFix and clearFix bracket pagination; both the failure and the success exit call clearFix.
  tab->getFix();
  tabInfo.bind(tab, def);
  // A layout without a label row or data rows is refused by the
  // pagination itself, with its message.
  tabInfo.init();
  unsigned L = 0, T = 0, R = 0, B = 0;
  tab->getStart(L, T, R, B);
  // The layout's extent scaled to printer pixels, set against the usable area, decides how columns
  // and rows split into pages.
  tabInfo.setArea(0, 0, tr((R - L) * printScale), tr((B - T) * printScale), tr(printWidth), tr(printHeight));
  if (!tabInfo.paginate()) {
    // Nothing of an earlier pagination may be shown or printed for this one.
    paginationFailed = 1;
    Prn.clear();
    tabInfo.pageEntries.clear();
    tabInfo.pageCount = 0;
    pageTotal = 0;
    tab->clearFix();
    return false;
  }
  tabInfo.collectPageCells();
  paginationFailed = 0;
  tabInfo.computeSizes();
  pageTotal = tabInfo.pageCount;
  Prn.clear();
  Prn.beginDoc();
  // currentPage advances with each newPage, so each drawPage records into the canvas of the page
  // it names.
  currentPage = 1;
  for (int p = 0; p < tabInfo.pageCount; ++p) {
    drawPage();
    if (p + 1 < tabInfo.pageCount) {
      Prn.newPage();
      ++currentPage;
    }
  }
  Prn.endDoc();
  tab->clearFix();
  return true;
}

void TPrintTabPages::drawPage() {
  if (paginationFailed == 1 || !tab) return;
  const int p = currentPage - 1;
  if (p < 0 || p >= static_cast<int>(tabInfo.pageEntries.size())) return;
  tab->changeGuoLuText();
  const pageSize size = p < static_cast<int>(tabInfo.pageSizes.size()) ? tabInfo.pageSizes[p] : pageSize{};
  std::int32_t x = tr(leftPx), y = tr(topPx);
  const int centring = pageSetup.centring;
  // Centring moves the page by half the spare space: usable 4000 px, page 3000 px gives 500 px
  // more on the left. A page that fills the usable size is left alone.
  if ((centring == 2 || centring == 3) && size.pageWidth != tabInfo.usableWidth)
    x = tr(x + (printWidth - size.pageWidth) * 0.5);
  if ((centring == 1 || centring == 3) && size.pageHeight != tabInfo.usableHeight)
    y = tr(y + (printHeight - size.pageHeight) * 0.5);
  // The shift moves the layout's cells to this page's position; restoreRects puts them back, so
  // the next page starts from the original rectangles.
  tabInfo.saveRects();
  tabInfo.shiftForPage(p);
  // The top edge never goes above the top margin.
  if (y < topPx) y = tr(topPx);
  drawPageContent(x, y, tabInfo.pageEntries[static_cast<std::size_t>(p)]);
  tabInfo.restoreRects();
}

void TPrintTabPages::drawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, int type,
                              std::int32_t ox, std::int32_t oy) {
  std::int32_t width = 0;
  // Thick lines get 2 layout pixels, the thin kinds 1, scaled; any other type draws nothing.
  if (type == borderThick)
    width = tr(2 * printScale);
  else if (type == borderThin || type == borderDoubleThin || type == borderThinThick)
    width = tr(1 * printScale);
  else
    return;
  PageOp op;
  op.kind = PageOp::Line;
  op.penWidth = width;
  op.x1 = tr(x1 * printScale + ox);
  op.y1 = tr(y1 * printScale + oy);
  op.x2 = tr(x2 * printScale + ox);
  op.y2 = tr(y2 * printScale + oy);
  Prn.canvas().ops.push_back(std::move(op));
}

void TPrintTabPages::drawCellText(const bx& cell, std::int32_t L, std::int32_t T, std::int32_t ox, std::int32_t oy) {
  // Cells under 10 by 8 layout pixels or without text get no text.
  if (cell.right - cell.left < 10 || cell.bottom - cell.top < 8 || cell.text.empty()) return;
  // A cell without a font name uses the face of the last cell that had one; this face persists
  // across pages and calls.
  if (!cell.fontName.empty()) lastFace_ = strcasecmp(cell.fontName.c_str(), "Fixedsys") == 0 ? songFace : cell.fontName;
  PageOp op;
  op.kind = PageOp::Text;
  op.face = lastFace_;
  op.fontHeight = tr(cell.fontHeight * printScale);
  // Text box inset 3 layout pixels at left and top, 2 at right and bottom.
  op.rect = {tr((cell.left - L + 3) * printScale + ox), tr((cell.top - T + 3) * printScale + oy),
             tr((cell.right - L - 2) * printScale + ox), tr((cell.bottom - T - 2) * printScale + oy)};
  op.text = cell.text;
  op.align = cell.align;
  Prn.canvas().ops.push_back(std::move(op));
}

void TPrintTabPages::drawValue(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                               std::int32_t ox, std::int32_t oy, const std::string& text) {
  if (text.empty()) return;
  PageOp op;
  op.kind = PageOp::Text;
  op.face = songFace;
  // Values always use a 16-unit font, right-aligned and vertically centred, 8 layout pixels in
  // from the column's right edge.
  op.fontHeight = tr(16 * printScale);
  op.rect = {tr(left * printScale + ox), tr(top * printScale + oy), tr((right - 8) * printScale + ox),
             tr(bottom * printScale + oy)};
  op.text = text;
  op.align = alignRight | alignVCentre;
  Prn.canvas().ops.push_back(std::move(op));
}

void TPrintTabPages::drawPageContent(std::int32_t ox, std::int32_t oy, const pageEntry& page) {
  TCBETAB& t = *tab;
  unsigned uL = 0, uT = 0, uR = 0, uB = 0;
  t.getStart(uL, uT, uR, uB);
  const std::int32_t L = static_cast<std::int32_t>(uL), T = static_cast<std::int32_t>(uT);
  if (def && def->tableList) def->readTableRow();
  bx gridCellBox, c;
  // The page's columns and rows where the shift put them.
  const LayoutSpan colFrom = tabInfo.columnOnPage(page.colFrom), colTo = tabInfo.columnOnPage(page.colTo);
  const LayoutSpan rowFrom = tabInfo.rowOnPage(page.rowFrom), rowTo = tabInfo.rowOnPage(page.rowTo);
  const std::int32_t lastRowBottom = rowTo.to;
  // The page's right edge: every page is closed there (the table's own
  // right edge on the last column band).
  const std::int32_t pageRight = colTo.to;
  const bool display = t.displayMode;
  TCBGrid* grid = display ? t.embeddedGrid() : nullptr;
  const int showRowLines = grid ? grid->showRowLines : 1;
  const bool hasGridCell = t.readVMMCell(t.gridCell, gridCellBox);
  INPUTKnl* k = grid ? grid->knl : nullptr;
  if (display && k) curKnl = k;

  // Top edge only when asked; the bottom edge is always thick, drawn where the cell has no bottom
  // line, that line has no next, or the cell ends the page's last row; the right edge only at the
  // page's right edge.
  auto drawCell = [&](const bx& e, bool topEdge, bool lastRow) {
    if (topEdge) drawLine(e.left - L, e.top - T, e.right - L, e.top - T, e.topType, ox, oy);
    if (!e.bottomLine || !e.bottomLine->next || lastRow)
      drawLine(e.left - L, e.bottom - T, e.right - L, e.bottom - T, borderThick, ox, oy);
    drawLine(e.left - L, e.top - T, e.left - L, e.bottom - T, e.leftType, ox, oy);
    if (e.right == pageRight) drawLine(e.right - L, e.top - T, e.right - L, e.bottom - T, e.rightType, ox, oy);
    drawCellText(e, L, T, ox, oy);
  };

  for (std::int32_t s : page.pageCells) {
    if (!t.readVMMCell(s, c)) continue;
    // In a data-entry face with a grid cell, cells lower than the grid cell's top draw their top
    // edge only when row lines are shown.
    const bool topEdge = !display || !hasGridCell || c.top <= gridCellBox.top || showRowLines == 1;
    drawCell(c, topEdge, c.bottom == lastRowBottom);
  }

  if (display) {
    const std::int32_t xa = colFrom.from - L, xb = colTo.to - L;
    const std::int32_t ya = rowFrom.from - T, yb = rowTo.to - T;
    drawLine(xa, ya, xa, yb, borderThin, ox, oy);
    for (std::int32_t col = page.colFrom; col <= page.colTo; ++col) {
      int type = borderThin;
      // Inner column edges are thin; the page's last column takes the right border type of its
      // column cell.
      if (col == page.colTo && t.readVMMCell(tabInfo.columnCells[col], c)) type = c.rightType;
      const std::int32_t right = tabInfo.columnOnPage(col).to;
      drawLine(right - L, ya, right - L, yb, type, ox, oy);
    }
    drawLine(xa, ya, xb, ya, borderThin, ox, oy);
    for (std::int32_t r = page.rowFrom; r <= page.rowTo; ++r) {
      // Without row lines only the last row's bottom is drawn, and it is thick.
      if (showRowLines != 1 && r != page.rowTo) continue;
      const std::int32_t bottom = tabInfo.rowOnPage(r).to;
      drawLine(xa, bottom - T, xb, bottom - T, r == page.rowTo ? borderThick : borderThin, ox, oy);
    }
    if (k && k->dataFile) {
      Data4* d = k->dataFile;
      // The data file's record and the kernel's row are saved here and put back after the values
      // are read.
      const long record = d4recNo(d);
      const int rowBefore = k->row;
      k->sync();
      // onRow turns false once the kernel cannot reach a row; that row and later ones print blank.
      bool onRow = page.rowFrom == 0 || k->skipRow(page.rowFrom) == 0;
      if (def) def->readColumns();
      const int n = d4numFields(d) - k->firstDataField + 1;
      for (std::int32_t r = page.rowFrom; r <= page.rowTo; ++r) {
        const LayoutSpan row = tabInfo.rowOnPage(r);
        for (std::int32_t col = page.colFrom; col <= page.colTo; ++col) {
          std::string text;
          // Fixed texts are stored row by row, one slot per data field: row 2 with 5 fields and
          // column 3 reads slot 13.
          const std::size_t fixAt = static_cast<std::size_t>(k->row) * static_cast<std::size_t>(std::max(n, 0)) +
                                    static_cast<std::size_t>(col);
          if (onRow && fixAt < t.fixTexts.size() && !t.fixTexts[fixAt].empty()) {
            text = t.fixTexts[fixAt];
          } else {
            text = onRow && !d4eof(d) ? fieldText(d, k->firstDataField + col) : std::string();
            // A result's padding rows (after its last row) carry no values:
            // they print blank, as the screen shows them.
            const bool padding = ResultViewMode && text.find_first_not_of(' ') == std::string::npos;
            if (!BaseTableMode && !padding) {
              double v = std::strtod(text.c_str(), nullptr);
              int dec = 0;
              if (def && static_cast<std::size_t>(col) < def->repColumns.size()) {
                const repColumn& rc = def->repColumns[static_cast<std::size_t>(col)];
                // The value is divided by the column's times and shown with its decimals, at most
                // 9: "1234.5" with times 1000 and 2 decimals prints "1.23".
                if (rc.times != 0) v /= rc.times;
                dec = std::min<int>(rc.showDec, 9);
              }
              char buf[64];
              std::snprintf(buf, sizeof buf, "%1.*f", dec, v);
              text = buf;
            }
          }
          const LayoutSpan column = tabInfo.columnOnPage(col);
          drawValue(column.from - L, row.from - T, column.to - L, row.to - T, ox, oy, text);
        }
        // The kernel moves on between rows, never past the page's last row.
        if (r < page.rowTo) onRow = onRow && k->skipRow(1) == 0;
      }
      if (record > 0) d4go(d, record);
      k->row = rowBefore;
      if (def) def->releaseAll();
    }
  } else {
    // Edit mode: the data cells of the page's columns and rows, each moved
    // as the page's head and stub were (the pool is not changed).
    const LayoutSpan& left = tabInfo.columnSpans[static_cast<std::size_t>(page.colFrom)];
    const LayoutSpan& right = tabInfo.columnSpans[static_cast<std::size_t>(page.colTo)];
    const LayoutSpan& top = tabInfo.rowSpans[static_cast<std::size_t>(page.rowFrom)];
    const LayoutSpan& bottom = tabInfo.rowSpans[static_cast<std::size_t>(page.rowTo)];
    for (std::int32_t s : t.dataCells) {
      if (!t.readVMMCell(s, c) || c.left < left.from || c.right > right.to || c.top < top.from ||
          c.bottom > bottom.to)
        continue;
      // Edit mode moves the cell copy only; the layout's stored cells are not changed.
      c.left -= tabInfo.pageDx;
      c.right -= tabInfo.pageDx;
      c.top -= tabInfo.pageDy;
      c.bottom -= tabInfo.pageDy;
      drawCell(c, true, c.bottom == lastRowBottom);
    }
  }

  std::string unitName;
  if (display && k && k->unitList) unitName = fieldText(k->unitList, 2);

  const int p = currentPage - 1;
  // The page's width back in layout pixels, used to place text boxes on pages of a split layout.
  const double pageW =
      p >= 0 && p < static_cast<int>(tabInfo.pageSizes.size()) ? tabInfo.pageSizes[p].pageWidth / printScale : 0;
  // A box keeps its width, so that its text is laid out as on the screen,
  // even where it is wider than the page's columns (a title over a page of
  // one column band); only a box that would run off the paper's right edge
  // is narrowed to end there. Its own right edge is put back after drawing.
  const double paperRight = leftPx + printWidth + rightPx;
  auto drawBox = [&](bx& b) {
    const std::int32_t right = b.right;
    if (printScale > 0 && (b.right - L) * printScale + ox > paperRight)
      b.right = std::max(b.left, L + tr((paperRight - ox) / printScale));
    drawCellText(b, L, T, ox, oy);
    b.right = right;
  };
  // Each box's text, left and right are changed for drawing and restored after it, so pages never
  // see another page's changes.
  for (std::size_t i = 0; i < t.textBoxes.size(); ++i) {
    if (!tabInfo.textBoxOnPage(i, page)) continue;
    bx& b = *t.textBoxes[i];
    const std::string own = b.text;
    // The unit caption box gets the current unit's name appended (the unit list's second field).
    if (display && own == unitCaption) b.text = std::string(unitCaption) + " " + unitName;
    const std::int32_t left = b.left, right = b.right;
    if (pageTotal >= 2 && i < tabInfo.boxLeftFractions.size()) {
      // With two or more pages the box's right edge goes to its fraction of the page width from
      // the first line's left: page 600, fraction 0.5, width 200 puts it at 100 to 300. A box that
      // would start left of that is left-aligned there.
      const std::int32_t Rf = tr(pageW * tabInfo.boxRightFractions[i]);
      const std::int32_t width = right - left, tl = t.firstLine->left;
      if (Rf - width < 0) {
        b.left = tl;
        b.right = tl + width;
      } else {
        b.left = tl + Rf - width;
        b.right = tl + Rf;
      }
    }
    drawBox(b);
    b.left = left;
    b.right = right;
    b.text = own;
  }

  if (display && def && k && k->otherFile) {
    def->readTextItems();
    for (std::size_t i = 0; i < t.itemBoxes.size(); ++i) {
      if (!tabInfo.itemBoxOnPage(i, page)) continue;
      bx& b = *t.itemBoxes[i];
      // The box shows the item whose field it names, wherever that item
      // stands (the upward report carries only some of the items); a box
      // without a known name goes by its position.
      const std::string name = upperName(b.itemField);
      int d = -1;
      for (std::size_t j = 0; j < def->repItems.size() && d < 0 && !name.empty(); ++j)
        if (upperName(def->repItems[j].itemField) == name) d = static_cast<int>(j);
      const bool named = d >= 0;
      if (!named && i < def->repItems.size()) d = static_cast<int>(i);
      if (d < 0) {
        drawBox(b);
        continue;
      }
      const repItem& item = def->repItems[static_cast<std::size_t>(d)];
      std::string value;
      if (named) {
        if (Field4* f = d4field(k->otherFile, name.c_str())) value = trimmed(f->str());
      } else {
        value = fieldText(k->otherFile, k->firstItemField + static_cast<int>(i));
      }
      // Value area is the item's width plus 2: caption "X", width 6 and value "12" give "X", six
      // spaces, "12", then the unit.
      const std::size_t w = static_cast<std::size_t>(item.itemWidth) + 2;
      std::string text = trimmed(item.itemCaption);
      if (value.size() < w) text.append(w - value.size(), ' ');
      text += value + trimmed(item.itemUnit);
      const std::string own = std::move(b.text);
      b.text = text::cut(text, 127);  // never inside a double-byte character
      drawBox(b);
      b.text = own;
    }
    def->releaseAll();
    if (def->tableList) def->readTableRow();
  } else {
    for (std::size_t i = 0; i < t.itemBoxes.size(); ++i)
      if (tabInfo.itemBoxOnPage(i, page)) drawBox(*t.itemBoxes[i]);
  }
}

int TPrintTabPages::renderRange(int fromPage, int toPage, int fromUnit, int toUnit) {
  // 0 when pagination failed or there are no pages; the page range is clamped to 1..pageCount.
  if (paginationFailed == 1 || tabInfo.pageCount < 1) return 0;
  fromPage = std::max(fromPage, 1);
  toPage = std::min(toPage, tabInfo.pageCount);
  if (fromPage > toPage) return 0;
  TCBGrid* grid = tab ? tab->embeddedGrid() : nullptr;
  INPUTKnl* k = grid ? grid->knl : nullptr;
  // Units are walked only with a unit list and a valid range; otherwise the pages are recorded
  // once for the current unit.
  const bool units = k && k->unitList && fromUnit >= 1 && toUnit >= fromUnit;
  const int unitPos = k ? k->unitPos : 1;
  const long record = k && k->dataFile ? d4recNo(k->dataFile) : -1;
  const int rowBefore = k ? k->row : 0;
  if (units) {
    k->top();
    if (fromUnit > 1) k->skipUnit(fromUnit - 1);
  }
  Prn.clear();
  Prn.beginDoc();
  pageTotal = tabInfo.pageCount;
  int rendered = 0;
  const int unitCount = units ? toUnit - fromUnit + 1 : 1;
  // Pages 2 to 3 over units 1 to 4 record 8 pages; the walk stops early when the kernel cannot
  // move to the next unit.
  for (int u = 0; u < unitCount; ++u) {
    for (currentPage = fromPage; currentPage <= toPage; ++currentPage) {
      if (rendered > 0) Prn.newPage();
      drawPage();
      ++rendered;
    }
    if (units && u + 1 < unitCount && k->skipUnit(1) != 0) break;
  }
  Prn.endDoc();
  // The kernel goes back to the unit, record and row it had before.
  if (units) {
    k->top();
    if (unitPos > 1) k->skipUnit(unitPos - 1);
    if (record > 0) d4go(k->dataFile, record);
    k->row = rowBefore;
  }
  return rendered;
}

bool printRecordedPages(const TPagePrinter& prn, double printerDpi, const QString& pdfPath, QString* pdfOut,
                        double paperWmm, double paperHmm, bool landscape) {
  if (prn.pageCount() < 1) return false;
  // Output goes to a printer, or to a PDF file in the home folder when PrintTarget uses one.
  PrintTarget target(pdfPath, QDir::home().filePath(QString::fromUtf8("报表打印.pdf")));
  QPrinter& printer = target.printer();
  printer.setResolution(static_cast<int>(printerDpi));
  // The printer takes the paper as defined and the orientation that turns
  // it into the page.
  if (paperWmm > 0 && paperHmm > 0)
    printer.setPageSize(QPageSize(landscape ? QSizeF(paperHmm, paperWmm) : QSizeF(paperWmm, paperHmm),
                                  QPageSize::Millimeter));
  printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setFullPage(true);
  // Ops were recorded at printerDpi; this rescales them when the printer reports another
  // resolution.
  const double scale = printerDpi > 0 ? printer.resolution() / printerDpi : 1.0;
  const bool ok = target.finish(prn.print(printer, 1, prn.pageCount(), scale));
  if (pdfOut) *pdfOut = target.pdfPath();
  return ok;
}
