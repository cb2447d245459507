// Standard layouts: the layout of a table definition built from its columns,
// rows, notes and supplementary items, the single boxes around a table, the
// free text box, and the test whether a layout is still a standard one.
#include "tables/control/cbetab.h"

#include "data/system/messages.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/control/qz_edit.h"
#include "tables/definition/disk_tab.h"
#include "tables/layout/layout_attributes.h"

#include <QString>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// A definition may have at most this many data cells (rows x columns).
constexpr std::int64_t maxDataCells = 7200;
// Item boxes: the first lies this far below the table, each next one this
// much lower.
constexpr std::int32_t itemGap = 40;
constexpr std::int32_t itemPitch = 50;
constexpr std::int32_t itemBlanks = 30;

std::string number(int n) { return std::to_string(n); }

// The column's display length: the definition keeps it in a signed byte.
int displayLength(const repColumn& c) { return static_cast<std::int8_t>(c.colWidth); }

std::int32_t width8(std::string_view s) { return 8 * static_cast<std::int32_t>(s.size()); }

// Depth of a box of the given width for a note: 40 pixels (the rows of
// the title and the unit label) for one line, 16 more for each further
// line, its lines (CR LF) wrapped at 8 pixels a byte.
std::int32_t noteDepth(std::string_view note, std::int32_t width) {
  const std::int32_t perLine = std::max<std::int32_t>(1, (width - 8) / 8);
  std::int32_t lines = 0;
  for (std::size_t from = 0;;) {
    const std::size_t end = std::min(note.find('\r', from), note.size());
    const auto bytes = static_cast<std::int32_t>(end - from);
    lines += std::max<std::int32_t>(1, (bytes + perLine - 1) / perLine);
    if (end == note.size()) break;
    from = end + 1;
    if (from < note.size() && note[from] == '\n') ++from;
  }
  return 40 + 16 * (lines - 1);
}

}  // namespace

bx* TCBETAB::addTextBox(const LayoutRect& r, std::string_view text, std::int32_t align) {
  auto box = std::make_unique<bx>();  // the defaults of a new cell
  box->left = r.left - originX;
  box->top = r.top - originY;
  box->right = r.right - originX;
  box->bottom = r.bottom - originY;
  box->text = std::string(text);
  box->align = align;
  textBoxes.push_back(std::move(box));
  return textBoxes.back().get();
}

void TCBETAB::insertUnit() {
  if (!firstLine) return;
  const std::int32_t l = firstLine->left, t = tableRect.top;
  addTextBox({l, t - 50, l + 320, t - 10}, text::gbLiteral("填报单位:"), alignLeft | alignVCentre);
}

void TCBETAB::insertHead(std::string_view title) {
  if (!firstLine) return;
  // The box is as wide as the title shows: blanks padding a stored title
  // would widen it and move it off the table's middle.
  const std::string shown = text::trim(title);
  const std::int32_t l = firstLine->left, r = firstLine->right, t = tableRect.top;
  const std::int32_t n = static_cast<std::int32_t>(shown.size());
  const std::int32_t x = l + (r - l - 14 * n - 28) / 2;
  bx* box = addTextBox({x, t - 90, x + 14 * n + 28, t - 50}, shown, alignCentre | alignVCentre);
  box->fontName = faceHei();
  box->fontSize = box->fontHeight = 28;
  update();
}

void TCBETAB::insertCondi(std::string_view condition) {
  if (!firstLine) return;
  const std::int32_t l = firstLine->left, t = tableRect.top;
  const std::int32_t r = l + width8(condition) + 16;
  // 80 pixels above the table, left; where a longer text would run into a
  // box of the head (the title beside it), it goes up above that box, as
  // long as it stays on the layout.
  constexpr std::int32_t height = 30, gap = 4;
  auto overlapping = [&](std::int32_t top) -> const bx* {
    auto hits = [&](const bx& b) {
      return b.left < r && l < b.right && b.top < top + height && top < b.bottom;
    };
    for (const auto& b : textBoxes)
      if (hits(*b)) return b.get();
    for (const auto& b : itemBoxes)
      if (hits(*b)) return b.get();
    return nullptr;
  };
  std::int32_t top = t - 80;
  for (std::size_t tries = textBoxes.size() + itemBoxes.size(); tries > 0; --tries) {
    const bx* hit = overlapping(top);
    if (!hit) break;
    top = hit->top - gap - height;
  }
  if (top < 0 || overlapping(top)) top = t - 80;
  bx* box = addTextBox({l, top, r, top + height}, condition, alignLeft | alignVCentre);
  box->fontName = text::gbLiteral("Fixedsys体");
  box->fontSize = box->fontHeight = 16;
}

void TCBETAB::insertUpNote(std::string_view note) {
  if (!firstLine) return;
  const std::int32_t r = firstLine->right, t = tableRect.top;
  addTextBox({r - 200, t - 120, r, t - 10}, note, alignLeft | alignVCentre);
}

void TCBETAB::insertDownNote(std::string_view note) {
  if (!firstLine) return;
  const std::int32_t l = firstLine->left, r = firstLine->right, b = tableRect.bottom;
  addTextBox({l, b + 20, r, b + 60}, note, alignLeft | alignVCentre);
}

void TCBETAB::insertEditBox() {
  if (!firstLine) return;
  // 20 pixels below the window's top edge wherever the view is scrolled.
  auto box = std::make_unique<bx>();
  box->left = firstLine->left;
  box->top = 20 - originY;
  box->right = firstLine->left + 200;
  box->bottom = 60 - originY;
  box->text = text::gbLiteral("文字框");
  textBoxes.push_back(std::move(box));
  update();
}

void TCBETAB::delEditBox() {
  auto it = std::find_if(textBoxes.begin(), textBoxes.end(), [](const auto& b) { return b->active == 1; });
  if (it == textBoxes.end()) return;
  const bx* gone = it->get();
  UnActiveEditBox();
  std::erase_if(textBoxes, [&](const auto& b) { return b.get() == gone; });
  update();
}

void TCBETAB::addItemBoxes(std::int32_t tableBottom, char level) {
  if (!firstLine || !CurDiskTab) return;
  const auto& items = CurDiskTab->repItems;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const repItem& item = items[k];
    if (level != 0 && item.itemLevel != level) continue;
    const std::string name = text::trim(item.itemCaption);
    std::string t = name;
    t.append(itemBlanks, ' ');
    t += item.itemUnit;
    auto box = std::make_unique<bx>();
    const std::int32_t top = tableBottom + itemGap + itemPitch * static_cast<std::int32_t>(k);
    box->left = firstLine->left - originX;
    box->top = top - originY;
    box->right = firstLine->left + width8(t) + 24 - originX;
    box->bottom = top + 40 - originY;
    box->text = t;
    box->align = alignLeft | alignVCentre;
    box->itemName = text::cut(name, 47);
    box->itemUnit = text::cut(item.itemUnit, 47);
    box->itemField = text::cut(item.itemField, 10);
    itemBoxes.push_back(std::move(box));
  }
}

void TCBETAB::insertAllOther() {
  if (!CurDiskTab) return;
  itemBoxes.clear();
  CurDiskTab->readTextItems();
  GetRect();
  addItemBoxes(tableRect.bottom, 0);
  CurDiskTab->releaseAll();
}

// A generated layout starts empty, unscrolled and at zoom 100 (the caller
// keeps the zoom to put back): columns x rows cells of 8 x rowHeight pixels
// at (32, 5 rows down), the top-left two-by-two block merged into the stub
// head. False when the pool cannot hold them.
bool TCBETAB::beginGeneratedLayout(int columns, int rows) {
  closeFramedBox();
  finishEditing();
  ClearAllTable();
  originX = originY = 0;
  hPos = vPos = 0;
  hMax = vMax = 400;
  scrollBarsChanged();
  zoom = 100.0;
  const std::int32_t rh = rowHeight;
  const std::int32_t x0 = 32, y0 = 5 * rh;
  if (!InitTable(x0, y0, columns * 8 + x0, y0 + rows * rh, columns, rows)) return false;
  // The stub head: the two top-left cells of both head rows, then the two
  // rows, merged into one.
  const std::int32_t stubHead = firstLine->firstBelow;
  curSlot = stubHead;
  DeleteShortVolLine();
  curSlot = firstLine->next->firstBelow;
  DeleteShortVolLine();
  curSlot = stubHead;
  DelHengS();
  return true;
}

void TCBETAB::setCellText(std::int32_t slot, std::string t, std::int32_t align) {
  bx cell;
  if (!readVMMCell(slot, cell)) return;
  cell.text = std::move(t);
  if (align) cell.align = align;
  saveVMMCell(slot, cell);
}

std::vector<std::int32_t> TCBETAB::cellsBelow(const hx* line) const {
  std::vector<std::int32_t> v;
  if (line) walkTopChain(line->firstBelow, [&](std::int32_t s) { v.push_back(s); });
  return v;
}

int TCBETAB::autoMakeTable(int) {
  if (!CurDiskTab) return 0;
  diskTab& def = *CurDiskTab;
  def.readColumns();
  def.readTextItems();
  def.readRows();
  const auto& columns = def.repColumns;
  const auto& rows = def.repRows;
  const int c = static_cast<int>(columns.size());
  const int r = static_cast<int>(rows.size());
  if (static_cast<std::int64_t>(r) * c > maxDataCells) {
    ui::errorBeep();
    showInfo(QStringLiteral("甲栏 x 宾栏总数不能超过7200个!"));
    def.releaseAll();
    return 0;
  }
  if (c == 0) {
    ui::errorBeep();
    showInfo(QStringLiteral("宾栏未定义"));
    def.releaseAll();
    return 0;
  }
  // The texts are taken now: the definition's lists go at the end.
  const std::string headText = text::trim(def.headText);
  const std::string upNote = text::trim(def.upNote);
  const std::string downNote = text::trim(def.downNote);

  const double keptZoom = zoom;
  if (!beginGeneratedLayout(c + 2, r + 3)) {
    def.releaseAll();
    zoom = keptZoom;
    update();
    return 0;
  }
  const std::int32_t stubHead = firstLine->firstBelow;
  auto setText = [&](std::int32_t slot, std::string t, std::int32_t align) { setCellText(slot, std::move(t), align); };
  auto chainBelow = [&](const hx* line) { return cellsBelow(line); };

  // The label row hangs from the stub head's bottom line.
  hx* labelLine = pool().at(stubHead)->bottomLine;
  const std::vector<std::int32_t> labels = chainBelow(labelLine);
  for (std::size_t k = 0; k < labels.size(); ++k)
    setText(labels[k], k == 0 ? text::gbLiteral("甲") : k == 1 ? text::gbLiteral("序号") : number(static_cast<int>(k) - 1), 0);

  // Widths, along the first row: the stub head (which widens the 序号
  // column), then each column's name cell.
  const std::vector<std::int32_t> top = chainBelow(firstLine);
  for (std::size_t k = 0; k < top.size(); ++k) {
    curSlot = top[k];
    if (k == 0) {
      stepWidth = 48;
      right_kuo(0);
      continue;
    }
    if (k - 1 >= columns.size()) break;
    const repColumn& col = columns[k - 1];
    stepWidth = 8 * displayLength(col) + 8;
    right_kuo(0);
    setText(top[k], text::trim(col.colName), alignLeft | alignVCentre);
  }

  // The unit row hangs from the second line, right of the stub head.
  const std::vector<std::int32_t> units = chainBelow(firstLine->next);
  for (std::size_t k = 0; k < units.size() && k < columns.size(); ++k)
    setText(units[k], text::trim(columns[k].showUnit), alignCentre | alignVCentre);

  // The data rows: stub text and row number.
  std::size_t longest = 0;
  int row = 0;
  for (hx* l = labelLine ? labelLine->next : nullptr; l && l->next && row < r; l = l->next, ++row) {
    const std::int32_t first = l->firstBelow;
    const bx* cell = pool().at(first);
    if (!cell) break;
    const std::int32_t second = cell->nextTop;
    const std::string t = text::trim(rows[static_cast<std::size_t>(row)].rowText);
    longest = std::max(longest, t.size());
    setText(first, t, alignLeft | alignVCentre);
    setText(second, number(row + 1), 0);
  }
  // The stub column as wide as its longest text.
  if (!labels.empty()) {
    stepWidth = 8 * static_cast<std::int32_t>(longest);
    curSlot = labels.front();
    right_kuo(0);
  }
  curSlot = noSlot;
  stepWidth = 0;

  GetRect();
  insertUnit();
  if (!headText.empty()) insertHead(headText);
  if (!upNote.empty()) {
    insertUpNote(upNote);
    // Beside the title and the unit label the up note would be written
    // across them wherever the three do not fit side by side: above a
    // narrow table, and on printed pages, which place the boxes across each
    // page's columns. It gets a band of its own above the title (above the
    // unit label without one), at the table's right, deep enough for its
    // lines and not above the top of the window.
    bx& note = *textBoxes.back();
    for (std::size_t i = 0; i + 1 < textBoxes.size(); ++i) note.bottom = std::min(note.bottom, textBoxes[i]->top);
    note.top = std::max(note.bottom - noteDepth(upNote, note.right - note.left), -originY);
  }
  addItemBoxes(tableRect.bottom, 0);
  if (!downNote.empty()) insertDownNote(downNote);

  def.releaseAll();
  zoom = keptZoom;
  GetRect();
  modified = 1;
  update();
  return 1;
}

std::string TCBETAB::fxUnitText(Data4* columnItems) {
  auto fieldText = [columnItems](const char* name) {
    const Field4* f = d4field(columnItems, name);
    return f ? text::trim(f4str(f)) : std::string();
  };
  std::string unit = fieldText("C_UNIT");
  if (unit == text::gbLiteral("无")) unit.clear();
  return text::trim(unit + fieldText("UNIT"));
}

void TCBETAB::autoMakeFXTable(Data4* tableList, Data4* columnItems) {
  fxRowFile = tableList;
  fxColFile = columnItems;
  if (!columnItems) return;
  const int k = static_cast<int>(std::max<long>(0, d4recCount(columnItems)));

  const double keptZoom = zoom;
  if (!beginGeneratedLayout(k + 2, 4)) {
    zoom = keptZoom;
    update();
    return;
  }
  const std::int32_t stubHead = firstLine->firstBelow;
  auto setText = [&](std::int32_t slot, std::string t, std::int32_t align) { setCellText(slot, std::move(t), align); };
  auto chainBelow = [&](const hx* line) { return cellsBelow(line); };

  hx* labelLine = pool().at(stubHead)->bottomLine;
  const std::vector<std::int32_t> labels = chainBelow(labelLine);
  for (std::size_t i = 0; i < labels.size(); ++i)
    setText(labels[i], i == 0 ? text::gbLiteral("甲") : i == 1 ? text::gbLiteral("序号") : number(static_cast<int>(i) - 1), 0);

  // The captions: each column as wide as its item's LEN asks.
  const std::vector<std::int32_t> top = chainBelow(firstLine);
  int rc = d4top(columnItems);
  for (std::size_t i = 0; i < top.size(); ++i) {
    curSlot = top[i];
    if (i == 0) {
      stepWidth = 48;
      right_kuo(0);
      continue;
    }
    if (rc != 0) break;
    const Field4* len = d4field(columnItems, "LEN");
    stepWidth = static_cast<std::int32_t>(std::clamp<long>(len ? f4long(len) : 0, 0, 4000)) * 8 + 8;
    right_kuo(0);
    const Field4* caption = d4fieldJ(columnItems, 1);
    setText(top[i], caption ? text::trim(f4str(caption)) : std::string(), alignLeft | alignVCentre);
    rc = d4skip(columnItems, 1);
  }

  // The units: C_UNIT ("无" counting as none) followed by UNIT.
  const std::vector<std::int32_t> units = chainBelow(firstLine->next);
  rc = d4top(columnItems);
  for (std::size_t i = 0; i < units.size() && rc == 0; ++i, rc = d4skip(columnItems, 1))
    setText(units[i], fxUnitText(columnItems), alignCentre | alignVCentre);

  if (!labels.empty()) {
    stepWidth = 160;
    curSlot = labels.front();
    right_kuo(0);
  }
  curSlot = noSlot;
  stepWidth = 0;
  GetRect();
  insertUnit();
  if (tableList) {
    const Field4* name = d4fieldJ(tableList, 2);
    insertHead(name ? text::trim(f4str(name)) : std::string());
  }
  zoom = keptZoom;
  GetRect();
  modified = 1;
  update();
}

int TCBETAB::isTuvo4Table() {
  if (activeCell != noSlot) UnActiveCell(activeCell);
  if (!firstLine || !CurDiskTab) return 0;
  const std::int32_t stubHead = firstLine->firstBelow;
  const bx* head = pool().at(stubHead);
  if (!head || pool().isFree(stubHead) || !head->bottomLine) return 0;
  hx* labelLine = head->bottomLine;

  // The label row: 甲, 序号, 1, 2, ... exactly; as many numbers as columns.
  std::vector<std::int32_t> lefts;
  int k = 0;
  bool standard = true;
  walkTopChain(labelLine->firstBelow, [&](std::int32_t s) {
    const bx* cell = pool().at(s);
    const std::string want = k == 0 ? text::gbLiteral("甲") : k == 1 ? text::gbLiteral("序号") : number(k - 1);
    if (cell->text != want) standard = false;
    lefts.push_back(cell->left);
    ++k;
  });
  if (!standard || lefts.size() < 2) return 0;
  CurDiskTab->readColumns();
  const std::size_t columns = CurDiskTab->repColumns.size();
  CurDiskTab->releaseAll();
  if (lefts.size() - 2 != columns) return 0;

  // Every row below: its cells start where the label cells do.
  for (hx* l = labelLine->next; l; l = l->next) {
    std::size_t i = 0;
    walkTopChain(l->firstBelow, [&](std::int32_t s) {
      if (i >= lefts.size() || pool().at(s)->left != lefts[i]) standard = false;
      ++i;
    });
    if (!standard) return 0;
  }

  // The stub cells of the data rows become the block (and only they, so a
  // block chosen before gives no other row the height), and every data row
  // is made rowHeight deep through them.
  clearBlock();
  for (hx* l = labelLine->next; l && l->next; l = l->next)
    if (bx* stub = pool().at(l->firstBelow); stub && !pool().isFree(l->firstBelow)) {
      stub->selected = 1;
      blockSelected = 1;
    }
  SetRowHeight(rowHeight);
  stepHeight = 0;
  update();
  return 1;
}
