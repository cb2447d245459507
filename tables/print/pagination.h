#pragma once
// Cutting a report table's layout into printer pages. The data rows and the
// data columns are cut into bands that fit the usable area at the print
// scale; every page repeats the head above its columns and the stub left of
// its rows. The model also moves the layout's cells for one page (and puts
// them back), and works out each page's size in printer pixels.
#include "tables/layout/layout_data_area.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TCBETAB;
class diskTab;

// Process-wide values of printing. printScale converts layout pixels to
// printer pixels (printer dpi x print zoom x 0.01 / screen dpi).
extern double printScale;
extern std::int32_t currentPage;       // 1-based number of the page being drawn
extern std::int32_t pageTotal;         // pages of the current pagination
extern std::int32_t paginationFailed;  // 1 after a failed pagination

struct pageSize {
  float offsetX = 0, offsetY = 0;
  std::int32_t pageWidth = 0, pageHeight = 0;  // printer pixels
};

class computePages {
 public:
  virtual ~computePages() = default;
  // Fills pageSizes; the base computes nothing.
  virtual int computeSizes() { return 1; }
  void setArea(std::int32_t left, std::int32_t top, std::int32_t layoutW, std::int32_t layoutH,
               std::int32_t usableW, std::int32_t usableH);

  std::vector<pageSize> pageSizes;
  std::int32_t pageCount = 0;
  std::int32_t areaLeft = 0, areaTop = 0;
  std::int32_t layoutWidth = 0, layoutHeight = 0;  // printer pixels
  std::int32_t usableWidth = 0, usableHeight = 0;  // printer pixels
};

// One page: the bands of data rows and columns it shows (indexes into
// rowSpans and columnSpans, both ends included; in display mode the same
// indexes name the rows' and columns' cells in rowCells and columnCells) and
// the layout cells drawn around them (head, then stub, then fixed cells).
struct pageEntry {
  std::int32_t rowFrom = 0, colFrom = 0, rowTo = 0, colTo = 0;
  std::vector<std::int32_t> pageCells;
  std::int32_t pageCellCount = 0;
};

class tuvo4_tabInfo : public computePages {
 public:
  // An empty model over a layout and its table definition; the box counts
  // are taken from the layout.
  explicit tuvo4_tabInfo(TCBETAB* tab = nullptr, diskTab* def = nullptr);
  ~tuvo4_tabInfo() override;

  void bind(TCBETAB* tab, diskTab* def);
  void clear();
  // Reads the table's columns and rows out of the layout: 1, or 0 when the
  // layout has no head, label row or data rows to cut. A data-entry face
  // (display mode) takes them from its label row and stub rows; a layout
  // being edited from the shape of its cells (locateDataArea), every column
  // and row of it, so that whatever the editing made is printed whole.
  int init();
  // Builds the page table; 0 after "分页失败!" (a row or column that does not
  // fit on a page of its own), the old pages then kept.
  int paginate();
  void collectPageCells();
  void saveRects();
  void restoreRects();
  void shiftForPage(int p);
  void pageExtent(std::int32_t& x, std::int32_t& y, std::int32_t& width, std::int32_t& height, int p);
  int computeSizes() override;

  // The top of the data rows.
  std::int32_t dataTopY() const { return dataTop; }
  // Column c and row r where the page being drawn shows them: moved by the
  // last shiftForPage, unmoved after restoreRects.
  LayoutSpan columnOnPage(std::int32_t c) const;
  LayoutSpan rowOnPage(std::int32_t r) const;
  // Whether a page shows the last paginated row. The text and item boxes
  // below the table follow that row: they are printed on the pages of the
  // last row band only, since on an earlier band they would stand below
  // rows that are on a later page, past the usable area.
  bool showsLastRow(const pageEntry& page) const { return page.rowTo == rowsToPaginate - 1; }
  // Whether a box is drawn on a page: a box below the table only with the
  // last row.
  bool textBoxOnPage(std::size_t i, const pageEntry& page) const;
  bool itemBoxOnPage(std::size_t i, const pageEntry& page) const;

  std::int32_t columnCount = 0;
  // Display mode: the label-row cell of each data column and the stub cell
  // of each row (empty in edit mode). What pagination and drawing go by are
  // the extents: columnSpans (left, right) and rowSpans (top, bottom) of the
  // unmoved layout, in both modes.
  std::vector<std::int32_t> columnCells;
  std::int32_t stubWidth = 0;
  std::vector<std::int32_t> rowCells;
  std::int32_t rowsToPaginate = 0;
  std::int32_t dataTop = 0;
  std::vector<double> boxLeftFractions, boxRightFractions;
  std::int32_t textBoxCount = 0, itemBoxCount = 0;
  std::vector<pageEntry> pageEntries;
  std::int32_t layoutLeft = 0, layoutTop = 0, layoutRight = 0, layoutBottom = 0;
  struct savedRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  };
  std::vector<savedRect> savedRects;
  std::int32_t savedRectCount = 0;
  std::vector<LayoutSpan> columnSpans, rowSpans;
  std::int32_t dataLeft = 0;  // the left of the first data column
  // How far the last shiftForPage moved the page's columns left and its
  // rows up (0 after restoreRects).
  std::int32_t pageDx = 0, pageDy = 0;
  std::int32_t labelStubCell = -1;  // the label row's stub cell ("甲"), display mode
  // Found by init on the unmoved layout: which text and item boxes lie below
  // the table's last line, and how far below the last paginated row the
  // lowest of them reaches (layout pixels, 0 without such boxes).
  std::vector<bool> textBoxBelow, itemBoxBelow;
  std::int32_t boxesBelowRows = 0;

 private:
  // The y of the table's last horizontal line.
  std::int32_t lastLineY() const;

  TCBETAB* tab_ = nullptr;
  diskTab* def_ = nullptr;
};
