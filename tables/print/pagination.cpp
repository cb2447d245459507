/*
 * Measures a bound report table and cuts it into printed pages. init reads the column and row
 * spans, the stub and head sizes and the boxes below the table; setArea must supply the usable
 * size before paginate cuts rows and columns into bands and makes one page for each pair.
 * collectPageCells picks the cells each page needs, and computeSizes then shifts those cells page
 * by page, measures the page and puts everything back. printScale, shared by the whole process,
 * converts layout pixels into printed pixels throughout.
 */
#include "tables/print/pagination.h"

#include "data/system/messages.h"
#include "data/system/process_values.h"
#include "platform/ui/message_seam.h"
#include "tables/control/cbetab.h"
#include "tables/definition/disk_tab.h"

#include <QString>
#include <algorithm>

// cutBands compares scaled band totals with the usable size, and computeSizes scales each page
// extent by the same factor.
double printScale = 1.0;
std::int32_t currentPage = 0;
std::int32_t pageTotal = 0;
std::int32_t paginationFailed = 0;

void computePages::setArea(std::int32_t left, std::int32_t top, std::int32_t layoutW, std::int32_t layoutH,
                           std::int32_t usableW, std::int32_t usableH) {
  areaLeft = left;
  areaTop = top;
  layoutWidth = layoutW;
  layoutHeight = layoutH;
  usableWidth = usableW;
  usableHeight = usableH;
}

tuvo4_tabInfo::tuvo4_tabInfo(TCBETAB* tab, diskTab* def) { bind(tab, def); }

tuvo4_tabInfo::~tuvo4_tabInfo() { clear(); }

void tuvo4_tabInfo::bind(TCBETAB* tab, diskTab* def) {
  tab_ = tab;
  def_ = def;
  // A null tab gives zero text and item boxes.
  textBoxCount = tab ? static_cast<std::int32_t>(tab->textBoxes.size()) : 0;
  itemBoxCount = tab ? static_cast<std::int32_t>(tab->itemBoxes.size()) : 0;
}

// Resets the lists and counts left by an earlier init or pagination; a labelStubCell of -1 means
// no stub cell was found.
void tuvo4_tabInfo::clear() {
  columnCells.clear();
  rowCells.clear();
  boxLeftFractions.clear();
  boxRightFractions.clear();
  pageEntries.clear();
  pageSizes.clear();
  savedRects.clear();
  savedRectCount = 0;
  pageCount = 0;
  columnCount = 0;
  rowsToPaginate = 0;
  labelStubCell = -1;
  columnSpans.clear();
  rowSpans.clear();
  dataLeft = 0;
  pageDx = pageDy = 0;
  textBoxBelow.clear();
  itemBoxBelow.clear();
  boxesBelowRows = 0;
}

namespace {

// How far down an item box reaches: the whole box, and never less than the
// line its text takes.
std::int32_t itemBottom(const bx& b) { return std::max(b.bottom, b.top + 20); }

}  // namespace

// Returns 1 only when at least one column and one row are found, and 0 otherwise, including when
// the display-mode cell chain cannot be read.
int tuvo4_tabInfo::init() {
  clear();
  if (!tab_ || !tab_->firstLine) return 0;
  TCBETAB& t = *tab_;
  if (def_ && def_->tableList) def_->readTableRow();
  const std::int32_t definedColumns = def_ ? def_->colCount : 0;
  const std::int32_t definedRows = def_ ? def_->rowCount : 0;
  // In base-table mode a kind '1' table paginates a single row unless the result view is on; every
  // other case takes the defined row count.
  if (BaseTableMode)
    rowsToPaginate = def_ && def_->baseKind == '1' ? (ResultViewMode ? definedRows : 1) : definedRows;
  else
    rowsToPaginate = definedRows;

  // Every chain walk below stops after the pool's slot count, so a chain that loops back cannot
  // run forever.
  const int guard = t.pool().slotCount();
  if (t.displayMode) {
    // The top-left cell, the label row's stub cell below it, the sequence
    // cell beside that, and the data columns' label cells after it.
    bx topLeft, label, c;
    if (!t.readVMMCell(t.firstLine->firstBelow, topLeft) || !topLeft.bottomLine) return 0;
    labelStubCell = topLeft.bottomLine->firstBelow;
    if (!t.readVMMCell(labelStubCell, label) || !label.bottomLine) return 0;
    std::int32_t slot = label.nextBottom;
    // When the sequence cell cannot be read, slot stays on it, the loop's first read fails again
    // and no columns are collected.
    if (t.readVMMCell(slot, c)) slot = c.nextBottom;
    for (int n = 0; slot != noSlot && n < guard && t.readVMMCell(slot, c); ++n) {
      columnCells.push_back(slot);
      columnSpans.push_back({c.left, c.right});
      slot = c.nextBottom;
    }
    // A definition without columns takes the label row.
    columnCount = definedColumns > 0
                      ? std::min<std::int32_t>(definedColumns, static_cast<std::int32_t>(columnCells.size()))
                      : static_cast<std::int32_t>(columnCells.size());
    // Example: 5 defined columns and 7 label cells give columnCount 5; columnSpans is cut to 5
    // while columnCells keeps all 7.
    columnSpans.resize(static_cast<std::size_t>(columnCount));
    stubWidth = topLeft.right - topLeft.left;
    dataTop = label.bottomLine->y;
    int n = 0;
    // Each horizontal line that has a next line gives one row: the row's top and bottom come from
    // its first cell below, or form a zero-height span at the line when that cell cannot be read.
    for (const hx* l = label.bottomLine; l && l->next && n < guard; l = l->next, ++n) {
      rowCells.push_back(l->firstBelow);
      rowSpans.push_back(t.readVMMCell(l->firstBelow, c) ? LayoutSpan{c.top, c.bottom} : LayoutSpan{l->y, l->y});
    }
    // With no defined rows every row line is paginated, and more defined rows than lines are
    // capped at the number of lines.
    if (rowsToPaginate <= 0) rowsToPaginate = static_cast<std::int32_t>(rowCells.size());
    rowsToPaginate = std::min<std::int32_t>(rowsToPaginate, static_cast<std::int32_t>(rowCells.size()));
  } else {
    // A layout being edited holds what the editing made of it: every column
    // and row of its data area is printed.
    const LayoutDataArea area = locateDataArea(t);
    columnSpans = area.columns;
    rowSpans = area.rows;
    columnCount = static_cast<std::int32_t>(columnSpans.size());
    rowsToPaginate = static_cast<std::int32_t>(rowSpans.size());
    stubWidth = area.left - t.firstLine->left;
    dataTop = area.top;
  }
  // dataLeft is the left edge of the first data column, the x that shiftForPage moves each page's
  // first column to.
  dataLeft = columnSpans.empty() ? 0 : columnSpans.front().from;

  // layoutTop is the reference for the repeated height in paginate (dataTop - layoutTop).
  unsigned L = 0, T = 0, R = 0, B = 0;
  t.getStart(L, T, R, B);
  layoutLeft = static_cast<std::int32_t>(L);
  layoutTop = static_cast<std::int32_t>(T);
  layoutRight = static_cast<std::int32_t>(R);
  layoutBottom = static_cast<std::int32_t>(B);

  std::int32_t tableRight = t.firstLine->right;
  // The table's right edge is the furthest right of the first line and every cell along the top
  // chain.
  t.walkTopChain(t.firstLine->firstBelow, [&](std::int32_t s) { tableRight = std::max(tableRight, t.pool().at(s)->right); });
  const double tableLeft = t.firstLine->left;
  const double width = tableRight - t.firstLine->left;
  for (const auto& b : t.textBoxes) {
    // Example: a table from 100 to 600 and a box from 350 to 600 give fractions 0.5 and 1.0; a
    // zero width gives 0 for both.
    boxLeftFractions.push_back(width > 0 ? (b->left - tableLeft) / width : 0.0);
    boxRightFractions.push_back(width > 0 ? (b->right - tableLeft) / width : 0.0);
  }

  // Boxes whose top lies below the last horizontal line are flagged; textBoxOnPage and
  // itemBoxOnPage combine these flags with showsLastRow.
  const std::int32_t lastY = lastLineY();
  std::int32_t lowest = 0;
  for (const auto& b : t.textBoxes) {
    textBoxBelow.push_back(b->top > lastY);
    if (b->top > lastY) lowest = std::max(lowest, b->bottom);
  }
  for (const auto& b : t.itemBoxes) {
    itemBoxBelow.push_back(b->top > lastY);
    if (b->top > lastY) lowest = std::max(lowest, itemBottom(*b));
  }
  // Example: a last paginated row ending at 800 and a lowest box bottom of 860 give 60; a box that
  // ends higher gives 0.
  if (rowsToPaginate > 0)
    boxesBelowRows = std::max(0, lowest - rowSpans[static_cast<std::size_t>(rowsToPaginate) - 1].to);
  return columnCount > 0 && rowsToPaginate > 0 ? 1 : 0;
}

namespace {

// Cuts sizes into bands whose total, with the repeated part, fits the
// limit after scaling; the last index of each band, or nothing when one
// size alone does not fit. The last band also leaves room for what follows
// it (tail): when it does not, its first sizes become a band of their own,
// leaving the last band as many sizes as fit with the tail; when not even
// one does, the last band stays as cut, the tail running past the limit.
bool cutBands(std::int32_t repeated, const std::vector<std::int32_t>& sizes, std::int32_t limit, std::int32_t tail,
              std::vector<std::int32_t>& ends) {
  ends.clear();
  // The scaled total is truncated before the comparison: at scale 0.5 a total of 201 becomes 100
  // and fits a limit of 100.
  const auto fits = [&](double total) { return static_cast<std::int64_t>(total * printScale) <= limit; };
  double acc = repeated;
  std::size_t bandStart = 0;
  for (std::size_t i = 0; i < sizes.size();) {
    const double h = sizes[i];
    // An overflowing size closes the band before it and is tried again on a fresh band that holds
    // only the repeated part; failing there means the size alone is too big.
    if (!fits(acc + h)) {
      if (i == bandStart) return false;
      ends.push_back(static_cast<std::int32_t>(i) - 1);
      acc = repeated;
      bandStart = i;
      continue;
    }
    acc += h;
    ++i;
  }
  // Example at scale 1 with repeated 10, sizes 30, 30, 30, limit 100 and tail 40: one band 0..2
  // totals 100, and the tail does not fit. Working back from the end, 30 fits (80) and a second 30
  // would not (110), so end 1 is added and row 2 forms the last band with the tail.
  if (tail > 0 && !fits(acc + tail)) {
    std::size_t first = sizes.size();
    double last = static_cast<double>(repeated) + tail;
    while (first > bandStart && fits(last + sizes[first - 1])) last += sizes[--first];
    if (first > bandStart && first < sizes.size()) ends.push_back(static_cast<std::int32_t>(first) - 1);
  }
  ends.push_back(static_cast<std::int32_t>(sizes.size()) - 1);
  return true;
}

}  // namespace

// Rows repeat the part above the data and columns repeat the stub width. Pages run row band by row
// band, each across every column band: with 2 row bands and 3 column bands, page 4 is row band 2,
// column band 1.
int tuvo4_tabInfo::paginate() {
  if (!tab_ || columnCount <= 0 || rowsToPaginate <= 0) {
    ui::errorBeep();
    showInfo(QString::fromUtf8("分页失败!"));
    return 0;
  }
  std::vector<std::int32_t> heights, widths, rowEnds, colEnds;
  for (std::int32_t i = 0; i < rowsToPaginate; ++i) heights.push_back(rowSpans[i].to - rowSpans[i].from);
  for (std::int32_t j = 0; j < columnCount; ++j) widths.push_back(columnSpans[j].to - columnSpans[j].from);
  // The last row band leaves room for the boxes below the table, which are
  // printed under its last row.
  if (!cutBands(dataTop - layoutTop, heights, usableHeight, boxesBelowRows, rowEnds) ||
      !cutBands(stubWidth, widths, usableWidth, 0, colEnds)) {
    ui::errorBeep();
    showInfo(QString::fromUtf8("分页失败!"));
    return 0;
  }
  pageEntries.clear();
  for (std::size_t r = 0; r < rowEnds.size(); ++r)
    for (std::size_t k = 0; k < colEnds.size(); ++k) {
      pageEntry e;
      // Each band begins one past the end of the band before it.
      e.rowFrom = r == 0 ? 0 : rowEnds[r - 1] + 1;
      e.rowTo = rowEnds[r];
      e.colFrom = k == 0 ? 0 : colEnds[k - 1] + 1;
      e.colTo = colEnds[k];
      pageEntries.push_back(std::move(e));
    }
  pageCount = static_cast<std::int32_t>(pageEntries.size());
  return pageCount;
}

// Needs paginate first. A head cell joins a page when it overlaps the page's columns horizontally
// and a stub cell when it overlaps its rows vertically, cells that only touch an edge excluded;
// fixed cells join every page.
void tuvo4_tabInfo::collectPageCells() {
  if (!tab_) return;
  TCBETAB& t = *tab_;
  bx c;
  for (pageEntry& e : pageEntries) {
    e.pageCells.clear();
    // The head cells over the page's columns and the stub cells beside its
    // rows, each cell that reaches into the band.
    const std::int32_t bandLeft = columnSpans[e.colFrom].from, bandRight = columnSpans[e.colTo].to;
    for (std::int32_t s : t.headCells)
      if (t.readVMMCell(s, c) && c.right > bandLeft && c.left < bandRight) e.pageCells.push_back(s);
    const std::int32_t bandTop = rowSpans[e.rowFrom].from, bandBottom = rowSpans[e.rowTo].to;
    for (std::int32_t s : t.stubCells)
      if (t.readVMMCell(s, c) && c.bottom > bandTop && c.top < bandBottom) e.pageCells.push_back(s);
    for (std::int32_t s : t.fixedCells) e.pageCells.push_back(s);
    e.pageCellCount = static_cast<std::int32_t>(e.pageCells.size());
  }
}

// Records head cells, stub cells, text boxes and item boxes in that order, one entry per cell even
// when its read fails, so restoreRects can walk the same order index by index.
void tuvo4_tabInfo::saveRects() {
  savedRects.clear();
  if (!tab_) return;
  TCBETAB& t = *tab_;
  bx c;
  for (const auto* list : {&t.headCells, &t.stubCells})
    for (std::int32_t s : *list) {
      t.readVMMCell(s, c);
      savedRects.push_back({c.left, c.top, c.right, c.bottom});
    }
  for (const auto* boxes : {&t.textBoxes, &t.itemBoxes})
    for (const auto& b : *boxes) savedRects.push_back({b->left, b->top, b->right, b->bottom});
  savedRectCount = static_cast<std::int32_t>(savedRects.size());
}

void tuvo4_tabInfo::restoreRects() {
  // The page offsets return to zero with the rects, so columnOnPage and rowOnPage give layout
  // positions again.
  pageDx = pageDy = 0;
  if (!tab_) return;
  TCBETAB& t = *tab_;
  std::size_t i = 0;
  bx c;
  for (const auto* list : {&t.headCells, &t.stubCells})
    for (std::int32_t s : *list) {
      if (i >= savedRects.size()) return;
      if (t.readVMMCell(s, c)) {
        c.left = savedRects[i].left;
        c.top = savedRects[i].top;
        c.right = savedRects[i].right;
        c.bottom = savedRects[i].bottom;
        t.saveVMMCell(s, c);
      }
      ++i;
    }
  for (const auto* boxes : {&t.textBoxes, &t.itemBoxes})
    for (const auto& b : *boxes) {
      if (i >= savedRects.size()) return;
      b->left = savedRects[i].left;
      b->top = savedRects[i].top;
      b->right = savedRects[i].right;
      b->bottom = savedRects[i].bottom;
      ++i;
    }
}

// Follows the line chain to its end in at most slotCount steps; with no tab or no first line the
// result is 0.
std::int32_t tuvo4_tabInfo::lastLineY() const {
  const hx* last = tab_ ? tab_->firstLine : nullptr;
  for (int guard = tab_ ? tab_->pool().slotCount() : 0; last && last->next && guard > 0; --guard) last = last->next;
  return last ? last->y : 0;
}

bool tuvo4_tabInfo::textBoxOnPage(std::size_t i, const pageEntry& page) const {
  return showsLastRow(page) || i >= textBoxBelow.size() || !textBoxBelow[i];
}

bool tuvo4_tabInfo::itemBoxOnPage(std::size_t i, const pageEntry& page) const {
  return showsLastRow(page) || i >= itemBoxBelow.size() || !itemBoxBelow[i];
}

// The span in the current page's shifted coordinates: the layout span minus the offset set by
// shiftForPage.
LayoutSpan tuvo4_tabInfo::columnOnPage(std::int32_t c) const {
  const LayoutSpan& s = columnSpans[static_cast<std::size_t>(c)];
  return {s.from - pageDx, s.to - pageDx};
}

LayoutSpan tuvo4_tabInfo::rowOnPage(std::int32_t r) const {
  const LayoutSpan& s = rowSpans[static_cast<std::size_t>(r)];
  return {s.from - pageDy, s.to - pageDy};
}

void tuvo4_tabInfo::shiftForPage(int p) {
  if (!tab_ || p < 0 || p >= static_cast<int>(pageEntries.size())) return;
  TCBETAB& t = *tab_;
  const pageEntry& e = pageEntries[static_cast<std::size_t>(p)];
  const std::int32_t x0 = dataLeft;
  const std::int32_t dx = columnSpans[e.colFrom].from - x0;
  const std::int32_t xLimit = columnSpans[e.colTo].to - dx;
  const std::int32_t topY = dataTopY();
  const std::int32_t dy = rowSpans[e.rowFrom].from - topY;
  pageDx = dx;
  pageDy = dy;
  bx c;
  for (std::int32_t s : e.pageCells) {
    if (!t.readVMMCell(s, c)) continue;
    // A head cell moves left with the page's columns, cut at the band's
    // edges; a stub cell moves up with its rows.
    if (c.bottom <= topY && c.left >= x0) {
      c.left = std::max(c.left - dx, x0);
      c.right = std::min(c.right - dx, xLimit);
    }
    if (c.top >= topY && c.right <= x0) {
      c.top -= dy;
      c.bottom -= dy;
    }
    t.saveVMMCell(s, c);
  }
  const std::int32_t lastY = lastLineY();
  // Boxes below the last line move up by the same dy as the rows.
  for (const auto* boxes : {&t.textBoxes, &t.itemBoxes})
    for (const auto& b : *boxes)
      if (b->top > lastY) {
        b->top -= dy;
        b->bottom -= dy;
      }
}

// Call after shiftForPage, since the spans are read in shifted coordinates. Width runs from the
// table's left edge to the end of the page's last column; height runs from the first line, or any
// shown text box above it, down to the lowest of the last row and the shown boxes.
void tuvo4_tabInfo::pageExtent(std::int32_t& x, std::int32_t& y, std::int32_t& width, std::int32_t& height, int p) {
  x = y = width = height = 0;
  if (!tab_ || !tab_->firstLine || p < 0 || p >= static_cast<int>(pageEntries.size())) return;
  TCBETAB& t = *tab_;
  const pageEntry& e = pageEntries[static_cast<std::size_t>(p)];
  width = columnOnPage(e.colTo).to - t.firstLine->left;
  // The boxes the page shows, each whole.
  std::int32_t top = t.firstLine->y, bottom = rowOnPage(e.rowTo).to;
  for (std::size_t i = 0; i < t.textBoxes.size(); ++i) {
    if (!textBoxOnPage(i, e)) continue;
    top = std::min(top, t.textBoxes[i]->top);
    bottom = std::max(bottom, t.textBoxes[i]->bottom);
  }
  for (std::size_t i = 0; i < t.itemBoxes.size(); ++i)
    if (itemBoxOnPage(i, e)) bottom = std::max(bottom, itemBottom(*t.itemBoxes[i]));
  height = bottom - top;
}

// Needs paginate and collectPageCells first, because shiftForPage moves only the page's cells.
// Saving before and restoring after each page returns every cell and box to its layout position,
// and the result is always 1.
int tuvo4_tabInfo::computeSizes() {
  pageSizes.clear();
  for (int p = 0; p < static_cast<int>(pageEntries.size()); ++p) {
    saveRects();
    shiftForPage(p);
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    pageExtent(x, y, w, h, p);
    // Example: a page of 800 by 600 layout pixels at printScale 1.25 is stored as 1000 by 750,
    // with its origin at 0, 0.
    pageSizes.push_back({0, 0, static_cast<std::int32_t>(w * printScale), static_cast<std::int32_t>(h * printScale)});
    restoreRects();
  }
  return 1;
}
