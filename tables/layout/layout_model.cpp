/*
 * Keeps a table layout as a pool of cell records addressed by slot and a singly linked list of
 * horizontal segments whose storage lives in lineStore_. Each segment names the first cell hanging
 * below it and the first standing on it, and cells link sideways along their top and bottom edges.
 * buildGrid lays out a fresh grid, GetRect then derives segment ends and the table rectangle from
 * the cells, and usedCell gives a pointer only for an occupied slot. The chain walkers and list
 * loops are bounded by the pool's slot count or the number of stored segments, so a damaged graph
 * cannot make them spin forever.
 */
#include "tables/layout/layout_model.h"

#include "data/system/messages.h"
#include "platform/ui/message_seam.h"

#include <algorithm>
#include <limits>

// The destructor resets this when it names the model being destroyed.
TCBETABModel* CurCBETAB = nullptr;
int InputWindowOpen = 0;

namespace {
// Top-left corner of the grid initTable builds; InitTable takes its corner from its arguments
// instead.
constexpr int gridLeft = 56;
constexpr int gridTop = 120;
}  // namespace

TCBETABModel::TCBETABModel(bool display, std::int32_t poolSlots)
    : displayMode(display), scratch(2048, 0), pool_(std::make_unique<MyMem>()) {
  pool_->init(poolSlots);
}

TCBETABModel::~TCBETABModel() {
  if (currentNoMeaningCells() == &fixTextTable_) setCurrentNoMeaningCells(nullptr);
  if (CurCBETAB == this) CurCBETAB = nullptr;
}

std::size_t LayoutFixTexts::size() const { return model_.fixTexts.size(); }

const std::string* LayoutFixTexts::textAt(std::size_t index) const {
  // An empty entry counts as absent, so callers get null both past the end and for an unset text.
  if (index >= model_.fixTexts.size() || model_.fixTexts[index].empty()) return nullptr;
  return &model_.fixTexts[index];
}

bool TCBETABModel::readVMMCell(std::int32_t slot, bx& buffer) const {
  const bx* p = pool_->at(slot);
  if (!p) return false;
  buffer = *p;
  return true;
}

void TCBETABModel::saveVMMCell(std::int32_t slot, const bx& record) { pool_->write(slot, record); }

void TCBETABModel::InitCel() { curCell = bx{}; }

// The new segment is owned by lineStore_ and becomes curLine, but it is not yet in the list: the
// caller must set its next and its predecessor's next.
hx* TCBETABModel::Inithx() {
  lineStore_.push_back(std::make_unique<hx>());
  curLine = lineStore_.back().get();
  return curLine;
}

// Only the head of the list is unlinked here; for any other segment the caller must relink its
// predecessor first, since the pointer is gone once erased.
void TCBETABModel::deleteLine(hx* line) {
  if (curLine == line) curLine = nullptr;
  if (firstLine == line) firstLine = line->next;
  auto it = std::find_if(lineStore_.begin(), lineStore_.end(),
                         [line](const std::unique_ptr<hx>& p) { return p.get() == line; });
  if (it != lineStore_.end()) lineStore_.erase(it);
}

// Reads nextTop before calling fn, so fn may rewrite or drop the cell it is given. Returns false
// when pool_->at gives no cell or the walk reaches slotCount steps, true when the chain ends at
// noSlot.
bool TCBETABModel::walkTopChain(std::int32_t first, const std::function<void(std::int32_t)>& fn) const {
  std::int32_t slot = first;
  for (std::int32_t steps = 0; slot != noSlot; ++steps) {
    const bx* c = pool_->at(slot);
    if (!c || steps >= pool_->slotCount()) return false;
    std::int32_t next = c->nextTop;
    fn(slot);
    slot = next;
  }
  return true;
}

// Same walk along nextBottom, over the cells standing on a segment.
bool TCBETABModel::walkBottomChain(std::int32_t first,
                                   const std::function<void(std::int32_t)>& fn) const {
  std::int32_t slot = first;
  for (std::int32_t steps = 0; slot != noSlot; ++steps) {
    const bx* c = pool_->at(slot);
    if (!c || steps >= pool_->slotCount()) return false;
    std::int32_t next = c->nextBottom;
    fn(slot);
    slot = next;
  }
  return true;
}

int TCBETABModel::lineCount() const {
  int n = 0;
  // Counting stops once it passes the number of stored segments, so a looping list yields at most
  // one more than that.
  for (const hx* l = firstLine; l && n <= static_cast<int>(lineStore_.size()); l = l->next) ++n;
  return n;
}

std::int32_t TCBETABModel::GetAllCellNo() {
  std::int32_t n = 0;
  int lines = 0;
  for (const hx* l = firstLine; l && lines <= static_cast<int>(lineStore_.size()); l = l->next, ++lines)
    walkTopChain(l->firstBelow, [&](std::int32_t s) { pool_->at(s)->cellNo = ++n; });
  return n;
}

std::int32_t TCBETABModel::GetCellNo(std::int32_t slot) const {
  // Zero means no number, since numbering starts at 1.
  if (slot == noSlot || pool_->isFree(slot)) return 0;
  const bx* c = pool_->at(slot);
  return c ? c->cellNo : 0;
}

bool TCBETABModel::buildGrid(int x0, int y0, int rows, int columns, int w, int h,
                             std::uint8_t outerSide) {
  if (rows <= 0 || columns <= 0 || w < 0 || h < 0) return false;
  // Widened to 64 bits so rows times height cannot overflow before the range check; at x0 56 with
  // 3 columns of 100, right is 356.
  const std::int64_t cells = static_cast<std::int64_t>(rows) * columns;
  const std::int64_t right = x0 + static_cast<std::int64_t>(columns) * w;
  const std::int64_t bottom = y0 + static_cast<std::int64_t>(rows) * h;
  constexpr std::int64_t maxCoord = std::numeric_limits<std::int32_t>::max();
  if (right > maxCoord || bottom > maxCoord) return false;
  // Checked before any segment or slot is taken, so a refusal leaves the model unchanged.
  if (cells > pool_->freeCount()) {
    ui::errorBeep();
    showInfo(QStringLiteral("单元数超过限制"));
    return false;
  }

  std::vector<hx*> lines;
  for (int i = 0; i <= rows; ++i) {
    hx* l = Inithx();
    l->left = x0;
    l->y = y0 + i * h;
    l->right = static_cast<std::int32_t>(right);
    if (!lines.empty()) lines.back()->next = l;
    lines.push_back(l);
  }
  firstLine = lines.front();

  // Slots as the pool hands them out; links follow the slots actually given.
  std::vector<std::int32_t> slot(static_cast<std::size_t>(cells));
  for (auto& s : slot) s = pool_->alloc();
  auto at = [&](int i, int j) { return slot[static_cast<std::size_t>(i) * columns + j]; };

  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      InitCel();
      bx& c = curCell;
      c.left = x0 + j * w;
      c.top = y0 + i * h;
      c.right = x0 + (j + 1) * w;
      c.bottom = y0 + (i + 1) * h;
      c.topLine = lines[static_cast<std::size_t>(i)];
      c.bottomLine = lines[static_cast<std::size_t>(i) + 1];
      // Outer top and bottom edges are thick, inner ones thin; the outer sides use outerSide,
      // which initTable passes as thick and InitTable as none.
      c.topType = i == 0 ? std::uint8_t{borderThick} : std::uint8_t{borderThin};
      c.bottomType = i == rows - 1 ? std::uint8_t{borderThick} : std::uint8_t{borderThin};
      c.leftType = j == 0 ? outerSide : std::uint8_t{borderThin};
      c.rightType = j == columns - 1 ? outerSide : std::uint8_t{borderThin};
      // Cells of one row share both their top and bottom segments, so the same neighbours serve
      // both chains.
      c.prevTop = c.prevBottom = j == 0 ? noSlot : at(i, j - 1);
      c.nextTop = c.nextBottom = j == columns - 1 ? noSlot : at(i, j + 1);
      saveVMMCell(at(i, j), c);
    }
  }
  for (int i = 0; i <= rows; ++i) {
    // The first segment has no cells above and the last none below.
    lines[static_cast<std::size_t>(i)]->firstBelow = i < rows ? at(i, 0) : noSlot;
    lines[static_cast<std::size_t>(i)]->firstAbove = i > 0 ? at(i - 1, 0) : noSlot;
  }
  return true;
}

bool TCBETABModel::initTable(int rows, int columns, int cellWidth, int cellHeight) {
  if (!buildGrid(gridLeft, gridTop, rows, columns, cellWidth, cellHeight, borderThick)) return false;
  GetRect();
  hPos = vPos = 0;
  hPage = vPage = 40;
  hMax = tableRect.right;
  vMax = tableRect.bottom;
  scrollBarsChanged();
  activeCell = noSlot;
  return true;
}

bool TCBETABModel::InitTable(int x1, int y1, int x2, int y2, int columns, int rows) {
  if (columns <= 0 || rows <= 0) return false;
  // Integer division drops any remainder: x1 0, x2 305 and 3 columns give width 101, so the grid
  // ends at 303.
  const std::int64_t w = (static_cast<std::int64_t>(x2) - x1) / columns;
  const std::int64_t h = (static_cast<std::int64_t>(y2) - y1) / rows;
  if (w < 0 || h < 0 || w > std::numeric_limits<std::int32_t>::max() ||
      h > std::numeric_limits<std::int32_t>::max())
    return false;
  if (!buildGrid(x1, y1, rows, columns, static_cast<int>(w), static_cast<int>(h), borderNone))
    return false;
  GetRect();
  activeCell = noSlot;
  return true;
}

// The first segment takes its left and y from the first cell below it, and the table's right edge
// from the last. Every other segment takes its left and y from the first cell standing on it and
// its right from the cell with no nextBottom; tableRect.bottom ends up as the y of the last
// segment that has cells above.
void TCBETABModel::GetRect() {
  if (!firstLine) return;
  bool first = true;
  walkTopChain(firstLine->firstBelow, [&](std::int32_t s) {
    const bx* c = pool_->at(s);
    if (first) {
      firstLine->left = c->left;
      firstLine->y = c->top;
      first = false;
    }
    tableRect.right = c->right;
  });
  tableRect.left = firstLine->left;
  tableRect.top = firstLine->y;
  firstLine->right = tableRect.right;

  int guard = static_cast<int>(lineStore_.size());
  for (hx* l = firstLine; l && guard-- > 0; l = l->next) {
    bool firstAbove = true;
    walkBottomChain(l->firstAbove, [&](std::int32_t s) {
      const bx* c = pool_->at(s);
      if (firstAbove) {
        l->left = c->left;
        l->y = c->bottom;
        tableRect.bottom = c->bottom;
        firstAbove = false;
      }
      if (c->nextBottom == noSlot) l->right = c->right;
    });
  }
  hMax = tableRect.right;
  vMax = tableRect.bottom;
  scrollBarsChanged();
}

const LayoutRect& TCBETABModel::GetCellRect(const bx& cell) {
  // The returned reference is to a member, so the next call overwrites what it shows.
  cellRect = cell.rect();
  return cellRect;
}

void TCBETABModel::ClearAllTable() {
  endEditing();
  // Every used slot is emptied before the pool is reset, so no cell keeps its text.
  for (std::int32_t s = 0; s < pool_->slotCount(); ++s)
    if (!pool_->isFree(s)) pool_->write(s, bx{});
  pool_->reset();
  firstLine = nullptr;
  curLine = nullptr;
  lineStore_.clear();
  textBoxes.clear();
  itemBoxes.clear();
  originX = originY = 0;
  activeCell = noSlot;
  gridCell = noSlot;
  curSlot = noSlot;
  stubCells.clear();
  headCells.clear();
  fixedCells.clear();
  dataCells.clear();
  rowTexts.clear();
  fixTexts.clear();
}

void TCBETABModel::ClearBlock() {
  // The walk runs only when blockSelected is set, then clears the selected mark on every cell
  // standing on a segment.
  if (!blockSelected) return;
  int guard = static_cast<int>(lineStore_.size());
  for (hx* l = firstLine; l && guard-- > 0; l = l->next)
    walkBottomChain(l->firstAbove, [&](std::int32_t s) { pool_->at(s)->selected = 0; });
  blockSelected = 0;
}

bx* TCBETABModel::usedCell(std::int32_t slot) {
  if (slot == noSlot || pool_->isFree(slot)) return nullptr;
  return pool_->at(slot);
}

void TCBETABModel::dropCell(std::int32_t slot) {
  // The slot is emptied before release; activeCell is cleared and cellRemoved runs only after
  // that.
  pool_->write(slot, bx{});  // frees the text at once
  pool_->release(slot);
  if (activeCell == slot) activeCell = noSlot;
  cellRemoved(slot);
}
