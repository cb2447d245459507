// A lower level's own columns, rows and supplementary items added to the
// upper level's standard layout; no-meaning texts put into chosen cells; the
// check of the data columns' widths against their defined lengths.
#include "tables/control/cbetab.h"

#include "data/dialogs/non_mean_form.h"
#include "data/system/messages.h"
#include "data/system/system_info.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/definition/disk_tab.h"

#include <QString>
#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t maxDataCells = 7200;

int displayLength(const repColumn& c) { return static_cast<std::int8_t>(c.colWidth); }

// The upper level's column (row) an own column (row) j follows: the number
// of the nearest one before it that the upper levels defined and placed;
// else the number the first one carries, and none for the first itself.
template <class Number, class Level>
int upperPlace(std::size_t j, char own, Number number, Level level) {
  for (std::size_t i = j; i-- > 0;)
    if (number(i) != 0 && level(i) != own) return number(i);
  return j == 0 ? 0 : number(0);
}

}  // namespace

void TCBETAB::insertBIN() {
  if (!CurDiskTab) return;
  diskTab& def = *CurDiskTab;
  if (def.tableList) def.readTableRow();
  def.readColumns();
  def.readRows();
  def.readTextItems();
  originX = originY = 0;
  hPos = vPos = 0;
  hMax = vMax = 400;
  scrollBarsChanged();

  const char own = getUnitLevel();
  const auto& columns = def.repColumns;
  const auto& rows = def.repRows;
  if (own == 'A') {
    ui::errorBeep();
    showInfo(QStringLiteral("部级单位不用此功能!"));
    def.releaseAll();
    return;
  }
  if (static_cast<std::int64_t>(rows.size()) * static_cast<std::int64_t>(columns.size()) > maxDataCells) {
    ui::errorBeep();
    showInfo(QStringLiteral("甲栏 x 宾栏总数不能超过7200个!"));
    def.releaseAll();
    return;
  }
  const bx* head = firstLine ? pool().at(firstLine->firstBelow) : nullptr;
  if (!head || pool().isFree(firstLine->firstBelow) || !head->bottomLine) {
    def.releaseAll();  // no layout to extend
    return;
  }
  finishEditing();
  const double keptZoom = zoom;
  zoom = 100.0;
  const std::int32_t stubHead = firstLine->firstBelow;
  GetRect();
  const std::int32_t bottomBefore = tableRect.bottom;

  auto setText = [&](std::int32_t slot, std::string t, std::int32_t align) {
    bx cell;
    if (!readVMMCell(slot, cell) || pool().isFree(slot)) return;
    cell.text = std::move(t);
    if (align) cell.align = align;
    saveVMMCell(slot, cell);
  };
  auto chain = [&](std::int32_t first, bool bottom) {
    std::vector<std::int32_t> v;
    if (bottom) walkBottomChain(first, [&](std::int32_t s) { v.push_back(s); });
    else walkTopChain(first, [&](std::int32_t s) { v.push_back(s); });
    return v;
  };
  auto labelLine = [&] { return pool().at(stubHead)->bottomLine; };

  // The numbers of the label row are written again at the end.
  {
    const auto labels = chain(labelLine()->firstBelow, false);
    for (std::size_t k = 2; k < labels.size(); ++k) setText(labels[k], "", 0);
  }

  // Anchors: the upper columns' name cells and the upper rows' stub cells.
  std::vector<std::int32_t> colAnchors{stubHead};
  if (const bx* next = pool().at(pool().at(stubHead)->nextBottom); next && next->topLine) {
    const auto names = chain(next->topLine->firstAbove, true);
    colAnchors.insert(colAnchors.end(), names.begin(), names.end());
  }
  std::vector<std::int32_t> rowAnchors;
  for (hx* l = labelLine(); l && l->next; l = l->next) rowAnchors.push_back(l->firstBelow);

  // An upper column or row number beyond the layout's (a definition that
  // does not match it) places the own one after the last there is.
  auto anchorAt = [](const std::vector<std::int32_t>& anchors, int p) {
    return anchors[static_cast<std::size_t>(std::clamp<int>(p, 0, static_cast<int>(anchors.size()) - 1))];
  };

  bool added = false;
  for (std::size_t j = columns.size(); j-- > 0;) {
    if (columns[j].colLevel != own) continue;
    const int w = 8 * displayLength(columns[j]) + 16;
    const int p = upperPlace(j, own, [&](std::size_t i) { return columns[i].number1; },
                             [&](std::size_t i) { return columns[i].colLevel; });
    if (p > 0) {
      insertOneCol(anchorAt(colAnchors, p), w);
    } else {
      // Right of the stub columns, through the whole table: the stub head
      // and the 序号 column widen by w, and a line cuts the new column off.
      const bx* s = pool().at(stubHead);
      const std::int32_t x = s->left, W = s->right - s->left;
      curSlot = stubHead;
      stepWidth = w;
      right_kuo(0);
      InsertLongVolLine(x + W);
    }
    added = true;
  }

  for (std::size_t r = rows.size(); r-- > 0;) {
    if (rows[r].rowLevel != own || rowAnchors.empty()) continue;
    const int p = upperPlace(r, own, [&](std::size_t i) { return rows[i].rowNumber1; },
                             [&](std::size_t i) { return rows[i].rowLevel; });
    const std::int32_t anchor = anchorAt(rowAnchors, p);
    // Splitting a row hands its cells' texts to the lower parts; the upper
    // row keeps them here (its no-meaning texts among them) and the own row
    // starts empty.
    std::vector<std::pair<std::int32_t, std::string>> kept;
    const hx* rowTop = pool().at(anchor)->topLine;
    walkTopChain(rowTop->firstBelow, [&](std::int32_t s) { kept.emplace_back(s, pool().at(s)->text); });
    curSlot = anchor;
    stepHeight = 36;
    xia_kuo(0);
    InsertLonghx(pool().at(anchor)->top + 36 + originY);
    if (const hx* split = pool().at(anchor)->bottomLine; split && split != rowTop)
      walkTopChain(split->firstBelow, [&](std::int32_t s) { pool().at(s)->text.clear(); });
    for (const auto& [s, t] : kept) pool().at(s)->text = t;
    added = true;
  }
  stepHeight = stepWidth = 0;

  // A column cut from the stub head spans both head rows: its lower part
  // becomes its unit cell.
  {
    const auto units = chain(pool().at(stubHead)->nextBottom, true);
    std::int32_t unitTop = 0;
    for (std::int32_t s : units) unitTop = std::max(unitTop, pool().at(s)->top);
    for (std::int32_t s : units)
      if (pool().at(s)->top < unitTop) {
        curSlot = s;
        InsertShorthx(unitTop + originY);
      }
  }
  // Unit, stub and label texts from the definition.
  {
    const auto units = chain(pool().at(stubHead)->nextBottom, true);
    for (std::size_t k = 0; k < units.size() && k < columns.size(); ++k)
      setText(units[k], text::trim(columns[k].showUnit), alignCentre | alignVCentre);
    std::size_t r = 0;
    for (hx* l = labelLine()->next; l && l->next && r < rows.size(); l = l->next, ++r) {
      const std::int32_t first = l->firstBelow;
      setText(first, text::trim(rows[r].rowText), alignLeft | alignVCentre);
      if (const bx* c = pool().at(first)) setText(c->nextTop, std::to_string(r + 1), 0);
    }
    const auto labels = chain(labelLine()->firstBelow, false);
    for (std::size_t k = 0; k < labels.size(); ++k)
      setText(labels[k], k == 0 ? text::gbLiteral("甲") : k == 1 ? text::gbLiteral("序号") : std::to_string(k - 1), 0);
  }
  curSlot = noSlot;

  // The boxes below the table (the down note, the upper levels' items)
  // move down with its new rows rather than stand across them, and the own
  // items take their places in the definition's order below them.
  GetRect();
  const std::int32_t growth = tableRect.bottom - bottomBefore;
  for (auto* list : {&textBoxes, &itemBoxes})
    for (auto& b : *list)
      if (b->top >= bottomBefore) {
        b->top += growth;
        b->bottom += growth;
      }
  addItemBoxes(tableRect.bottom, own);
  def.releaseAll();
  zoom = keptZoom;
  GetRect();
  if (!added) {
    ui::errorBeep();
    showInfo(QStringLiteral("自动生成的表和上级表一样!若有扩充项目,请重建表样"));
  }
  update();
  modified = 1;
}

void TCBETAB::setFix() {
  const std::int32_t active = activeCell;
  if (activeCell != noSlot) UnActiveCell(activeCell);
  std::string typed;
  if (askNonMeanText(typed)) {
    const std::string t = text::trim(typed);
    if (t.empty()) return;
    for (hx* l = firstLine; l; l = l->next)
      walkBottomChain(l->firstAbove, [&](std::int32_t s) {
        bx* c = pool().at(s);
        if (!c->selected && s != active) return;
        c->selected = 0;
        c->text = t;
      });
    blockSelected = 0;
    changed = 1;
  }
  update();
}

void TCBETAB::autoColWidth() {
  if (!CurDiskTab || !firstLine) return;
  CurDiskTab->readColumns();
  const auto& columns = CurDiskTab->repColumns;
  const bx* head = pool().at(firstLine->firstBelow);
  if (head && !pool().isFree(firstLine->firstBelow) && head->bottomLine) {
    std::vector<std::int32_t> labels;
    walkTopChain(head->bottomLine->firstBelow, [&](std::int32_t s) { labels.push_back(s); });
    for (std::size_t i = 1; i + 1 < labels.size() && i <= columns.size(); ++i) {
      const bx* c = pool().at(labels[i + 1]);
      if (c->right - c->left < 8 * displayLength(columns[i - 1])) {
        ui::errorBeep();
        showInfo(QStringLiteral("第%1列宽度不够").arg(i));
      }
    }
  }
  CurDiskTab->releaseAll();
}
