// Turning a loaded layout into a data-entry face. The data area is found
// below the label-row cell "甲"; its first row's data cells are merged into
// the one cell gridCell that hosts the record grid; the two stub columns are
// split into one row per data row and take their texts; every other cell is
// sorted into the head, stub and fixed cells the display-mode drawing uses.
// Whatever cannot be done leaves the layout as it was.
#include "data/grid/cb_grid.h"
#include "data/kernel/input_knl.h"
#include "platform/dbf/dbf.h"
#include "data/system/messages.h"
#include "data/system/process_values.h"
#include "data/system/text_helpers.h"
#include "platform/ui/message_seam.h"
#include "tables/control/cbetab.h"
#include "tables/layout/label_marker.h"
#include "tables/layout/layout_data_area.h"
#include "tables/definition/disk_tab.h"
#include "tables/layout/layout_reader.h"

#include <QString>
#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* notOurForm = "非本系统的报表格式!";
constexpr const char* noStubColumn = "甲栏未定义!";

void refuse(const char* text) {
  ui::errorBeep();
  showInfo(QString::fromUtf8(text));
}

// Face name of a stub font by its face code and size.
std::string faceName(std::int32_t code, std::int32_t size) {
  switch (code) {
    case 1: return "\xb7\xc2\xcb\xce";  // 仿宋
    case 2: return "\xba\xda\xcc\xe5";  // 黑体
    case 3: return "\xbf\xac\xcc\xe5";  // 楷体
    default: return size == 16 ? "Fixedsys" : "\xcb\xce\xcc\xe5";  // 宋体
  }
}

// Data rows of the current table: the definition's, else the kernel's rows
// per unit; at least one.
std::int32_t tableRows(const TCBGrid* grid) {
  std::int32_t rows = CurDiskTab ? CurDiskTab->rowCount : grid->kernelRows;
  return std::max(1, rows);
}

}  // namespace

std::int32_t TCBETAB::findDataArea(std::int32_t& x0, std::int32_t& y0) {
  gridCell = noSlot;
  const std::int32_t marker = findLabelMarker(*this);
  if (marker == noSlot) {
    refuse(notOurForm);
    return noSlot;
  }
  const std::int32_t below = GetDownCell(marker);
  if (below == noSlot) {
    refuse(noStubColumn);
    return noSlot;
  }
  // The third cell of the first data row; a row without it is no data row.
  bx c;
  std::int32_t slot = below;
  for (int step = 0; step < 2; ++step) {
    if (!readVMMCell(slot, c) || c.nextTop == noSlot) {
      refuse(notOurForm);
      return noSlot;
    }
    slot = c.nextTop;
  }
  if (!readVMMCell(slot, c)) return noSlot;
  x0 = c.left;
  y0 = c.top;
  return slot;
}

std::vector<std::int32_t> TCBETAB::dataRowWidths(std::int32_t x0, std::int32_t y0, bool thinBottoms) {
  std::vector<std::int32_t> widths;
  const int guard = pool().slotCount();
  int lines = 0;
  for (const hx* l = firstLine; l && widths.empty() && lines <= guard; l = l->next, ++lines)
    walkTopChain(l->firstBelow, [&](std::int32_t s) {
      bx* c = pool().at(s);
      if (thinBottoms) c->bottomType = borderThin;
      if (c->left >= x0 && c->top >= y0) widths.push_back(c->right - c->left);
    });
  return widths;
}

void TCBETAB::mergeDataRow(std::int32_t cols) {
  for (std::int32_t i = 1; i < cols; ++i) {
    curSlot = gridCell;
    DeleteShortVolLine();
  }
}

void TCBETAB::classifyCells(std::int32_t x0, std::int32_t y0) {
  std::vector<std::int32_t> head, stub, fixed;
  const int guard = pool().slotCount();
  int lines = 0;
  for (const hx* l = firstLine; l && lines <= guard; l = l->next, ++lines)
    walkTopChain(l->firstBelow, [&](std::int32_t s) {
      if (s == gridCell) return;
      const bx* c = pool().at(s);
      if (c->left >= x0)
        head.push_back(s);
      else if (c->top >= y0)
        stub.push_back(s);
      else
        fixed.push_back(s);
    });
  headCells = std::move(head);
  stubCells = std::move(stub);
  fixedCells = std::move(fixed);
  dataCells.clear();
}

void TCBETAB::putUnitTexts(std::int32_t align) {
  if (!CurDiskTab || !firstLine) return;
  CurDiskTab->readColumns();
  bx head;
  if (readVMMCell(firstLine->firstBelow, head)) {
    std::size_t k = 0;
    std::int32_t slot = head.nextBottom;
    const int guard = pool().slotCount();
    for (int n = 0; slot != noSlot && k < CurDiskTab->repColumns.size() && n < guard; ++n, ++k) {
      bx* c = pool().at(slot);
      if (!c) break;
      std::string unit = CurDiskTab->repColumns[k].unit;
      trimBlank(unit);
      c->text = unit;
      c->align = align;
      slot = c->nextTop;
    }
  }
  CurDiskTab->releaseAll();
}

void TCBETAB::clearSelection() {
  const int guard = pool().slotCount();
  int lines = 0;
  for (const hx* l = firstLine; l && lines <= guard; l = l->next, ++lines)
    walkTopChain(l->firstBelow, [&](std::int32_t s) { pool().at(s)->selected = 0; });
  blockSelected = 0;
}

void TCBETAB::adoptGrid(TCBGrid* grid) {
  bx g;
  readVMMCell(gridCell, g);
  g.grid = grid;
  saveVMMCell(gridCell, g);
  grid->setParent(this);
  grid->OnTitleMove = [this](int left, int top) { TitleMoveFunc(left, top); };
  grid->OnWindowScroll = [this] { ScrollJL(); };
  grid->OnEdgeLeave = [this](int key) { return leaveGrid(key); };
  SetGridCol(grid);
  grid->show();
  GridFitBounds();
  update();
}

void TCBETAB::SetRowHeight(int h) {
  if (h == 0) return;
  const int guard = pool().slotCount();
  int lines = 0;
  for (hx* l = firstLine; l && lines <= guard; l = l->next, ++lines) {
    std::int32_t chosen = noSlot;
    walkTopChain(l->firstBelow, [&](std::int32_t s) {
      if (chosen == noSlot && (pool().at(s)->selected || s == activeCell)) chosen = s;
    });
    const bx* c = pool().at(chosen);
    if (!c) continue;
    const std::int32_t d = c->bottom - c->top;
    curSlot = chosen;
    if (d < h) {
      stepHeight = h - d;
      xia_kuo(0);
    } else if (d > h) {
      stepHeight = d - h;
      up_shou(0);
    }
  }
  changed = 1;
}

bool TCBETAB::autoMakeCompTable(TCBGrid* grid) {
  if (!grid) return false;
  std::int32_t x0 = 0, y0 = 0;
  const std::int32_t cell = findDataArea(x0, y0);
  if (cell == noSlot) return false;
  const std::int32_t rows = tableRows(grid);
  // Each row but the first takes two new cells (stub and sequence).
  if (pool().freeCount() < 2 * static_cast<std::int64_t>(rows - 1)) {
    refuse("单元数超过限制");
    return false;
  }
  const auto before = takeSnapshot();
  gridCell = cell;
  dataRowWidths(x0, y0, true);
  mergeDataRow(grid->columnCount());

  bx g;
  readVMMCell(gridCell, g);
  std::int32_t stub = noSlot, seq = noSlot;
  if (g.topLine) {
    stub = g.topLine->firstBelow;
    if (const bx* s = pool().at(stub)) seq = s->nextTop;
  }
  pool().at(gridCell)->selected = 1;
  SetRowHeight(rowHeight * rows);
  readVMMCell(gridCell, g);
  std::int32_t y = g.bottom;
  for (std::int32_t i = 1; i < rows; ++i) {
    curSlot = stub;
    InsertShorthx(y - rowHeight + originY);
    curSlot = seq;
    InsertShorthx(y - rowHeight + originY);
    y -= rowHeight;
  }
  lineInserted = 0;

  // Every row must now have its stub and sequence cell of rowHeight beside
  // the grid cell; otherwise the layout could not take the rows.
  readVMMCell(gridCell, g);
  bool fits = g.bottom - g.top == rowHeight * rows && g.topLine;
  if (fits) {
    std::int32_t m = 0;
    for (hx* L = g.topLine; L && L->next && m < rows; L = L->next, ++m) {
      const bx* s = pool().at(L->firstBelow);
      const bx* q = s ? pool().at(s->nextTop) : nullptr;
      if (!s || !q || s->bottom - s->top != rowHeight || q->right > x0) fits = false;
    }
    fits = fits && m == rows;
  }
  if (!fits) {
    restoreSnapshot(*before);
    GetRect();
    gridCell = noSlot;
    refuse(notOurForm);
    return false;
  }

  if (!AnalysisMode) {
    std::int32_t m = 1;
    for (hx* L = g.topLine; L && L->next && m <= rows; L = L->next, ++m) {
      bx* s = pool().at(L->firstBelow);
      const std::size_t i = static_cast<std::size_t>(m - 1);
      if (i < rowTexts.size() && !rowTexts[i].empty()) {
        s->text = rowTexts[i];
        if (i < rowFontHeights.size()) s->fontSize = s->fontHeight = rowFontHeights[i];
        if (i < rowFontFaces.size()) s->faceCode = rowFontFaces[i];
        s->fontName = faceName(s->faceCode, s->fontSize);
      }
      s->align = 5;
      if (bx* q = pool().at(s->nextTop)) {
        char number[16];
        std::snprintf(number, sizeof number, "%1d", static_cast<int>(m));
        q->text = number;
      }
    }
  }
  classifyCells(x0, y0);
  if (BaseTableMode) putUnitTexts(2);
  clearSelection();
  GetRect();
  adoptGrid(grid);
  return true;
}

bool TCBETAB::autoMakeBaseTable(TCBGrid* grid) {
  if (!grid) return false;
  std::int32_t x0 = 0, y0 = 0;
  const std::int32_t cell = findDataArea(x0, y0);
  if (cell == noSlot) return false;
  const std::int32_t rows = tableRows(grid);
  const auto before = takeSnapshot();
  gridCell = cell;
  putUnitTexts(6);
  dataRowWidths(x0, y0, true);
  clearSelection();
  const int guard = pool().slotCount();
  int lines = 0;
  for (const hx* l = firstLine; l && lines <= guard; l = l->next, ++lines)
    walkTopChain(l->firstBelow, [&](std::int32_t s) {
      bx* c = pool().at(s);
      if (c->left >= x0 && c->top >= y0) c->selected = 1;
    });
  blockSelected = 1;
  const std::int32_t saveActive = activeCell;
  activeCell = noSlot;
  DeleteShortVx();
  activeCell = saveActive;

  bx g;
  readVMMCell(gridCell, g);
  curSlot = gridCell;
  const std::int32_t d = g.bottom - g.top;
  if (d < rowHeight) {
    stepHeight = rowHeight - d;
    xia_kuo(0);
  } else if (d > rowHeight) {
    stepHeight = d - rowHeight;
    up_shou(0);
  }
  readVMMCell(gridCell, g);
  bx* stub = g.topLine ? pool().at(g.topLine->firstBelow) : nullptr;
  bx* seq = stub ? pool().at(stub->nextTop) : nullptr;
  if (!stub || !seq || g.bottom - g.top != rowHeight || seq->right > x0) {
    restoreSnapshot(*before);
    GetRect();
    gridCell = noSlot;
    refuse(notOurForm);
    return false;
  }
  stub->text = "\xd7\xdc\xbc\xc6";  // 总计
  seq->text = "1";
  classifyCells(x0, y0);
  clearSelection();
  GetRect();
  // The file was drawn with every row; one is left, so what stood below the
  // table moves up by the rows that went.
  const std::int32_t up = (rows - 1) * rowHeight;
  for (auto* list : {&textBoxes, &itemBoxes})
    for (auto& b : *list)
      if (b->top > tableRect.bottom) {
        b->top -= up;
        b->bottom -= up;
      }
  adoptGrid(grid);
  return true;
}

bool TCBETAB::autoMakeGuoLuTable(TCBGrid* grid, int n) {
  if (!grid || n < 0) return false;
  ViewRowCount = n + 1;
  const std::int32_t tableRowCount = CurDiskTab ? CurDiskTab->rowCount : 1;
  const auto before = takeSnapshot();
  // The stub column holds unit names: at least 240 pixels wide.
  bx head, first;
  if (firstLine && readVMMCell(firstLine->firstBelow, head) && head.bottomLine &&
      readVMMCell(head.bottomLine->firstBelow, first) && first.right - first.left < 240) {
    curSlot = head.bottomLine->firstBelow;
    stepWidth = 240 - (first.right - first.left);
    right_kuo(0);
  }
  std::int32_t x0 = 0, y0 = 0;
  const std::int32_t cell = findDataArea(x0, y0);
  if (cell == noSlot || pool().freeCount() < 2 * static_cast<std::int64_t>(n + 1)) {
    restoreSnapshot(*before);
    GetRect();
    if (cell != noSlot) refuse("单元数超过限制");
    gridCell = noSlot;
    return false;
  }
  {
    const bx* c = pool().at(cell);
    const std::int32_t stub0 = c->topLine ? c->topLine->firstBelow : noSlot;
    if (bx* marker = pool().at(pool().at(stub0) ? GetUpCell(stub0) : noSlot))
      marker->text = "\xb5\xa5\xce\xbb\xc3\xfb\xb3\xc6";  // 单位名称
  }
  gridCell = cell;
  if (BaseTableMode) putUnitTexts(6);
  dataRowWidths(x0, y0, false);
  mergeDataRow(grid->columnCount());
  pool().at(gridCell)->bottomType = borderThin;
  bx g;
  readVMMCell(gridCell, g);
  const std::int32_t stub = g.topLine ? g.topLine->firstBelow : noSlot;
  const bx* s = pool().at(stub);
  const std::int32_t seq = s ? s->nextTop : noSlot;
  // One stub row per shown row plus one, rowHeight each: the stub column
  // is made deep, split into thin rows, and each row given its height.
  const std::int32_t rows = n + 2;
  pool().at(gridCell)->selected = 0;
  if (s && pool().at(seq)) {
    curSlot = stub;
    const std::int32_t d = rows * rowHeight - (s->bottom - s->top);
    stepHeight = d > 0 ? d : -d;
    if (d > 0) xia_kuo(0);
    if (d < 0) up_shou(0);
    // Split from the bottom up: the upper part keeps the slot.
    std::int32_t y = pool().at(stub)->bottom - rowHeight;
    for (std::int32_t i = 1; i < rows; ++i) {
      curSlot = stub;
      InsertShorthx(y + originY);
      curSlot = seq;
      InsertShorthx(y + originY);
      y -= rowHeight;
    }
    lineInserted = 0;
  }
  // The grid cell reaches the bottom of the stub rows.
  readVMMCell(gridCell, g);
  bool fits = s && g.topLine;
  std::int32_t m = 0;
  if (fits)
    for (hx* L = g.topLine; L && L->next; L = L->next, ++m) {
      const bx* a = pool().at(L->firstBelow);
      if (!a || a->bottom - a->top != rowHeight) fits = false;
    }
  if (!fits || m != rows) {
    restoreSnapshot(*before);
    GetRect();
    gridCell = noSlot;
    refuse(notOurForm);
    return false;
  }
  const hx* last = firstLine;
  while (last->next) last = last->next;
  walkBottomChain(last->firstAbove, [&](std::int32_t c) { pool().at(c)->bottomType = borderThin; });
  classifyCells(x0, y0);
  clearSelection();
  GetRect();
  const std::int32_t up = (std::max(1, tableRowCount) - 1) * rowHeight;
  for (auto& b : textBoxes)
    if (b->top > tableRect.bottom) {
      b->top -= up;
      b->bottom -= up;
    }
  adoptGrid(grid);
  return true;
}

void TCBETAB::changeGuoLuText() {
  TCBGrid* g = embeddedGrid();
  if (!g || g->paintLock == 1 || !g->knl || !g->knl->dataFile) return;
  if (!AnalysisMode && !ResultViewMode) return;
  INPUTKnl* k = g->knl;
  Data4* d = k->dataFile;
  const long recordBefore = d4recNo(d);
  const int rowBefore = k->row;
  k->sync();
  auto fieldText = [&](const char* name) {
    Field4* f = d4field(d, name);
    if (!f) return std::string();
    std::string t = f->str();
    trimBlank(t);
    return t;
  };
  const std::size_t pairs = stubCells.size() / 2;
  for (std::size_t p = 0; p < pairs; ++p) {
    bx* stub = pool().at(stubCells[2 * p]);
    bx* seq = pool().at(stubCells[2 * p + 1]);
    if (!stub || !seq) break;
    const bool atEnd = d4eof(d) != 0;
    if (!AnalysisMode && atEnd) {
      // A result view: the first row past the end loses its number, the
      // rest stay as they are.
      seq->text.clear();
      break;
    }
    stub->align = 5;
    stub->text.clear();
    seq->text.clear();
    if (!atEnd) {
      std::string name = d4numFields(d) >= 2 ? d4fieldJ(d, 2)->str() : std::string();
      trimBlank(name);
      if (AnalysisMode && fieldText("ISDETAIL").starts_with('1')) name = "    " + name;
      stub->text = name;
      seq->text = fieldText("LN");
    }
    d4skip(d, 1);
  }
  if (recordBefore > 0) d4go(d, recordBefore);
  k->row = rowBefore;
}

void TCBETAB::getFix() {
  if (displayMode || !firstLine) return;
  // The corner is found from the cells' shape, so that a layout the editing
  // operations changed (a stub cell split, the stub head split at the unit
  // row) is still sorted the way it is drawn.
  const LayoutDataArea area = locateDataArea(*this);
  const std::int32_t x0 = area.left, y0 = area.top;
  gridCell = noSlot;
  std::vector<std::int32_t> head, stub, data, fixed;
  const int guard = pool().slotCount();
  int lines = 0;
  for (const hx* l = firstLine; l && lines <= guard; l = l->next, ++lines)
    walkTopChain(l->firstBelow, [&](std::int32_t s) {
      const bx* e = pool().at(s);
      if (e->left >= x0 && e->bottom <= y0) {
        head.push_back(s);
      } else if (e->top >= y0 && e->right <= x0) {
        stub.push_back(s);
      } else if (e->left >= x0 && e->top >= y0) {
        data.push_back(s);
        if (e->left == x0 && e->top == y0) gridCell = s;
      } else {
        fixed.push_back(s);
      }
    });
  headCells = std::move(head);
  stubCells = std::move(stub);
  dataCells = std::move(data);
  fixedCells = std::move(fixed);
}

void TCBETAB::clearFix() {
  if (displayMode) return;
  headCells.clear();
  stubCells.clear();
  dataCells.clear();
  fixedCells.clear();
}

void TCBETAB::MakeOneCellForTuvo() {
  bx head;
  if (!firstLine || !readVMMCell(firstLine->firstBelow, head) || !head.bottomLine) return;
  // The label row's bottom line: the line under the cell below the head.
  bx label;
  if (!readVMMCell(head.bottomLine->firstBelow, label) || !label.bottomLine) return;
  const std::int32_t first = label.bottomLine->firstBelow;
  if (!pool().at(first)) return;
  gridCell = first;
  walkTopChain(first, [&](std::int32_t s) { pool().at(s)->selected = 1; });
  blockSelected = 1;
  const std::int32_t saveActive = activeCell;
  activeCell = noSlot;
  DeleteShortVx();
  activeCell = saveActive;
  if (bx* g = pool().at(gridCell)) {
    g->selected = 0;
    const std::int32_t rows = CurDiskTab ? CurDiskTab->rowCount : 0;
    if (rows > 0) downExtend(g->bottom + 18 * rows + originY, gridCell);
  }
}

void TCBETAB::getStart(unsigned& left, unsigned& top, unsigned& right, unsigned& bottom) {
  if (!firstLine) return;
  const unsigned x0 = static_cast<unsigned>(firstLine->left), y0 = static_cast<unsigned>(firstLine->y);
  std::int32_t lastRight = firstLine->right;
  walkTopChain(firstLine->firstBelow, [&](std::int32_t s) { lastRight = pool().at(s)->right; });
  tableRect.right = lastRight;
  const hx* last = firstLine;
  for (int guard = pool().slotCount(); last->next && guard > 0; --guard) last = last->next;
  const unsigned yl = static_cast<unsigned>(last->y);
  top = 60000;
  bottom = 0;
  for (const auto& b : textBoxes) {
    const auto t = static_cast<unsigned>(b->top), bo = static_cast<unsigned>(b->bottom);
    if (0 < t && t < top) top = t;
    if (bo > bottom && bo > 0) bottom = bo;
  }
  // An item box is printed whole (and never less than the line its text
  // takes), so fitting the layout to the paper keeps it on the page.
  for (const auto& b : itemBoxes) bottom = std::max(bottom, static_cast<unsigned>(std::max(b->bottom, b->top + 20)));
  top = std::min(top, y0);
  bottom = std::max(bottom, yl);
  left = 60000;
  right = 0;
  for (const auto& b : textBoxes) {
    left = std::min(left, static_cast<unsigned>(b->left));
    right = std::max(right, static_cast<unsigned>(b->right));
  }
  left = std::min(left, x0);
  right = std::max(right, static_cast<unsigned>(tableRect.right));
}
