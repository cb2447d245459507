// Step resizes (deepen, shorten, widen, narrow a grid line by a fixed step),
// adding and removing a row on top of the table head, moving the whole
// layout, and applying a font to the chosen cells. Each checks what it
// needs before it changes anything; removing a head row, which works in
// several steps, gives back the layout it started from when a step finds
// the layout other than it must be.
#include "tables/layout/layout_model.h"

#include "data/system/messages.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

#include <algorithm>
#include <limits>
#include <vector>

int rowHeight = 36;

namespace {

constexpr std::int64_t coordMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t coordMin = std::numeric_limits<std::int32_t>::min();
// A layout file keeps line ends in 16 bits: a wider table is not widened.
constexpr std::int32_t widestTable = 32767;

constexpr int keyOriginX = 168;
constexpr int keyOriginY = 170;
constexpr int keyStepWidth = 333;
constexpr int keyStepHeight = 405;

bool fits(std::int64_t v) { return v >= coordMin && v <= coordMax; }

}  // namespace

void TCBETABModel::finishEditing() {
  activeCell = noSlot;
  for (auto& b : textBoxes) b->active = 0;
  for (auto& b : itemBoxes) b->active = 0;
}

int TCBETABModel::GetValue(int key) const {
  switch (key) {
    case keyOriginX: return originX;
    case keyOriginY: return originY;
    case keyStepWidth: return stepWidth;
    case keyStepHeight: return stepHeight;
    default: return 0;
  }
}

void TCBETABModel::PutValue(int key, int value) {
  switch (key) {
    case keyOriginX: originX = value; break;
    case keyOriginY: originY = value; break;
    case keyStepWidth: stepWidth = value; break;
    case keyStepHeight: stepHeight = value; break;
    default: break;
  }
}

// --- step resizes -----------------------------------------------------------

bool TCBETABModel::stepResize(bool vertical, bool grow) {
  const bx* c = usedCell(curSlot);
  if (!c || !firstLine) return false;
  const std::int32_t d = vertical ? stepWidth : stepHeight;
  if (d <= 0) return false;
  const std::int32_t edge = vertical ? c->right : c->bottom;
  const std::int32_t nearSide = vertical ? c->left : c->top;
  // The nearest parallel edge before the moved one, and the farthest edge.
  std::int64_t previous = vertical ? firstLine->left : firstLine->y;
  std::int64_t farthest = edge;
  int guard = lineCount();
  for (hx* l = firstLine; l && guard-- > 0; l = l->next)
    walkBottomChain(l->firstAbove, [&](std::int32_t s) {
      const bx* x = pool_->at(s);
      const std::int32_t hi = vertical ? x->right : x->bottom;
      if (s != curSlot && hi < edge && hi > previous) previous = hi;
      farthest = std::max<std::int64_t>(farthest, hi);
    });
  if (grow) {
    if (vertical && firstLine->right > widestTable) return false;
    if (farthest + d > coordMax) return false;
    shiftEdges(vertical, edge, d);
  } else {
    if (previous >= static_cast<std::int64_t>(edge) - d) return false;
    shiftEdges(vertical, edge, -d);
  }
  GetRect();
  ReXie();
  changed = 1;
  modified = 1;
  if (vertical) invalidateClient(nearSide + originX, 0);
  else invalidateClient(0, nearSide + originY);
  return true;
}

void TCBETABModel::xia_kuo(int) { stepResize(false, true); }
void TCBETABModel::up_shou(int) { stepResize(false, false); }
void TCBETABModel::right_kuo(int) { stepResize(true, true); }
void TCBETABModel::right_shou(int) { stepResize(true, false); }

// --- moving -------------------------------------------------------------------

bool TCBETABModel::shiftLayout(std::int64_t dx, std::int64_t dy, std::int64_t boxesFrom) {
  std::vector<std::int32_t> cells;
  int guard = lineCount();
  for (hx* l = firstLine; l && guard-- > 0; l = l->next)
    walkBottomChain(l->firstAbove, [&](std::int32_t s) { cells.push_back(s); });
  std::vector<bx*> boxes;
  for (auto* list : {&textBoxes, &itemBoxes})
    for (auto& b : *list)
      if (b->top >= boxesFrom) boxes.push_back(b.get());
  auto moves = [&](const bx& c) {
    return fits(c.left + dx) && fits(c.right + dx) && fits(c.top + dy) && fits(c.bottom + dy);
  };
  for (std::int32_t s : cells)
    if (!moves(*pool_->at(s))) return false;
  for (const bx* b : boxes)
    if (!moves(*b)) return false;
  for (hx* l = firstLine; l; l = l->next)
    if (!fits(l->left + dx) || !fits(l->right + dx) || !fits(l->y + dy)) return false;

  auto move = [&](bx& c) {
    c.left = static_cast<std::int32_t>(c.left + dx);
    c.right = static_cast<std::int32_t>(c.right + dx);
    c.top = static_cast<std::int32_t>(c.top + dy);
    c.bottom = static_cast<std::int32_t>(c.bottom + dy);
  };
  for (std::int32_t s : cells) move(*pool_->at(s));
  for (bx* b : boxes) move(*b);
  for (hx* l = firstLine; l; l = l->next) {
    l->left = static_cast<std::int32_t>(l->left + dx);
    l->right = static_cast<std::int32_t>(l->right + dx);
    l->y = static_cast<std::int32_t>(l->y + dy);
  }
  return true;
}

void TCBETABModel::LocateChange(int dx, int dy) {
  finishEditing();
  if (!shiftLayout(dx, dy, std::numeric_limits<std::int64_t>::min())) {
    ui::errorBeep();
    return;
  }
  GetRect();
  modified = 1;
  invalidateClient(0, 0);
}

// --- head rows ----------------------------------------------------------------

void TCBETABModel::insertTabHead() {
  if (!firstLine || rowHeight <= 0) return;
  std::vector<std::int32_t> topRow;
  walkTopChain(firstLine->firstBelow, [&](std::int32_t s) { topRow.push_back(s); });
  if (topRow.empty()) return;
  // The shallowest top-row cell, the rightmost of several.
  std::int32_t chosen = topRow.front();
  for (std::int32_t s : topRow)
    if (pool_->at(s)->bottom <= pool_->at(chosen)->bottom) chosen = s;
  const bool leftmost = chosen == topRow.front();
  const std::size_t from = leftmost ? 0 : 1;
  const std::size_t to = leftmost ? 1 : topRow.size();
  if (static_cast<std::int64_t>(to - from) > pool_->freeCount()) {
    ui::errorBeep();
    showInfo(QStringLiteral("单元数超过限制"));
    return;
  }
  GetRect();
  const std::int32_t tableBottom = tableRect.bottom;
  for (auto* list : {&textBoxes, &itemBoxes})
    for (auto& b : *list)
      if (b->top >= tableBottom && !fits(static_cast<std::int64_t>(b->bottom) + rowHeight)) return;

  const double keptZoom = zoom;
  zoom = 100.0;
  finishEditing();
  // The head row makes its own block: one chosen before takes no part.
  ClearBlock();
  stepHeight = rowHeight;
  curSlot = chosen;
  if (!stepResize(false, true)) {
    zoom = keptZoom;
    return;
  }
  for (auto* list : {&textBoxes, &itemBoxes})
    for (auto& b : *list)
      if (b->top >= tableBottom) {
        b->top += rowHeight;
        b->bottom += rowHeight;
      }
  // A new row across the head above the old one: the texts move into the
  // lower parts. The stub head only grows, unless it is the shallowest:
  // then it alone is split and the other top cells, grown whole, are left
  // as the block.
  const std::int64_t y = static_cast<std::int64_t>(firstLine->y) + rowHeight + originY;
  for (std::size_t i = from; i < to; ++i) {
    curSlot = topRow[i];
    InsertShorthx(static_cast<int>(y));
  }
  if (leftmost)
    for (std::size_t i = 1; i < topRow.size(); ++i) {
      pool_->at(topRow[i])->selected = 1;
      blockSelected = 1;
    }
  curSlot = chosen;
  readVMMCell(chosen, curCell);
  changed = 1;
  modified = 1;
  zoom = keptZoom;
  invalidateClient(0, 0);
}

void TCBETABModel::deleteOneRow() {
  if (!firstLine || !firstLine->next) return;
  const bx* c0 = usedCell(firstLine->firstBelow);
  const bx* c1 = c0 ? usedCell(c0->nextBottom) : nullptr;
  if (!c1 || !c1->topLine || c1->topLine == firstLine) return;
  const bx* c2 = usedCell(c1->topLine->firstAbove);
  if (!c2 || c2->top == firstLine->y) return;  // no row above the row of c2

  std::vector<std::int32_t> topRow;
  walkTopChain(firstLine->firstBelow, [&](std::int32_t s) { topRow.push_back(s); });
  if (topRow.size() < 2) return;
  std::int32_t m = std::numeric_limits<std::int32_t>::max();
  for (std::size_t i = 1; i < topRow.size(); ++i) m = std::min(m, pool_->at(topRow[i])->bottom);
  // The stub head must reach at least as deep as the row that goes.
  if (pool_->at(topRow.front())->bottom < m) return;
  std::int64_t splits = 0;
  for (std::int32_t s : topRow) splits += pool_->at(s)->bottom > m;
  if (splits > pool_->freeCount()) {
    ui::errorBeep();
    return;
  }

  finishEditing();
  GetRect();
  const std::int32_t tableBottom = tableRect.bottom;
  const auto snapshot = takeSnapshot();
  auto giveBack = [&] {
    restoreSnapshot(*snapshot);
    GetRect();
    ui::errorBeep();
  };
  const double keptZoom = zoom;
  zoom = 100.0;
  for (std::int32_t s : topRow) {
    if (pool_->at(s)->bottom <= m) continue;
    curSlot = s;
    InsertShorthx(static_cast<int>(static_cast<std::int64_t>(m) + originY));
  }
  zoom = keptZoom;

  // Every top-row cell now ends at m, and the segments at m (directly after
  // the first line) cover the table's width: they become one first line.
  std::vector<std::int32_t> row;
  walkTopChain(firstLine->firstBelow, [&](std::int32_t s) { row.push_back(s); });
  std::vector<hx*> segments;
  for (hx* l = firstLine->next; l && l->y == m; l = l->next) segments.push_back(l);
  bool sound = !segments.empty() && segments.front()->left == firstLine->left &&
               segments.back()->right == firstLine->right;
  for (std::int32_t s : row) sound = sound && pool_->at(s)->bottom == m;
  for (std::size_t i = 1; sound && i < segments.size(); ++i)
    sound = segments[i - 1]->right == segments[i]->left && segments[i]->firstBelow != noSlot;
  if (!sound || segments.front()->firstBelow == noSlot) return giveBack();

  hx* top = segments.front();
  for (std::size_t i = 1; i < segments.size(); ++i) {
    hx* b = segments[i];
    std::int32_t last = noSlot;
    walkTopChain(top->firstBelow, [&](std::int32_t s) { last = s; });
    pool_->at(last)->nextTop = b->firstBelow;
    pool_->at(b->firstBelow)->prevTop = last;
    walkTopChain(b->firstBelow, [&](std::int32_t s) { pool_->at(s)->topLine = top; });
    top->right = b->right;
    top->next = b->next;
    deleteLine(b);
  }
  for (std::int32_t s : row) dropCell(s);
  hx* old = firstLine;
  deleteLine(old);  // the next line, `top`, becomes the first
  firstLine = top;
  top->firstAbove = noSlot;
  walkTopChain(top->firstBelow, [&](std::int32_t s) { pool_->at(s)->topType = borderThick; });

  // The table moves up by one row height, and the boxes below it with it.
  if (!shiftLayout(0, -static_cast<std::int64_t>(rowHeight), tableBottom)) return giveBack();
  GetRect();
  changed = 1;
  modified = 1;
  curSlot = noSlot;
  invalidateClient(0, 0);
}

// --- fonts ----------------------------------------------------------------------

void TCBETABModel::SetFont(const ui::FontSpec& font) {
  // The name field holds 19 bytes; a longer name is cut between characters.
  const std::string face = text::cut(font.face, fontNameCapacity);
  std::int32_t style = 1;
  if (font.bold) style |= 1;
  if (font.italic) style |= 2;
  if (font.underline) style |= 4;
  for (std::int32_t s = 0; s < pool_->slotCount(); ++s) {
    if (pool_->isFree(s)) continue;
    bx* c = pool_->at(s);
    if (!c->selected && s != activeCell) continue;
    c->selected = 0;
    c->fontHeight = font.pixelHeight;
    c->fontName = face;
    c->fontStyle = style;
  }
  blockSelected = 0;
  for (auto& b : textBoxes)
    if (b->active) {
      b->fontHeight = font.pixelHeight;
      b->fontName = face;
    }
  if (activeCell != noSlot) readVMMCell(activeCell, curCell);
  fontApplied(ui::FontSpec{face, font.pixelHeight, font.bold, font.italic, font.underline});
  invalidateClient(0, 0);
}
