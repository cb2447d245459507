// Formatting of the open cell and the selected cells (border types,
// alignment, the font under the caret) and the packing of the data columns
// to the width their captions need, with its exact undo.
#include "tables/control/cbetab.h"

#include "data/grid/cb_grid.h"
#include "platform/text/gb2312.h"

#include "tables/control/qz_edit.h"
#include "tables/control/qz_edit_info.h"
#include "tables/control/set_cell_border_form.h"

#include <cmath>
#include <numeric>

namespace {
// A box that moved lays its text out in its new place.
void reflowBox(bx& box) {
  if (!box.editInfo) return;
  box.editInfo->SetCanvasRect(nullptr, {box.left + 3, box.top + 3, box.right - 2, box.bottom - 2});
  box.editInfo->WrapAll();
}
}  // namespace

void TCBETAB::SetFrameTab() {
  bx cell;
  if (activeCell == noSlot || !readVMMCell(activeCell, cell)) return;
  std::uint8_t top = cell.topType, bottom = cell.bottomType, left = cell.leftType, right = cell.rightType;
  if (!chooseCellBorders(top, bottom, left, right, window())) return;
  // Read again: the cell is stored whole, with whatever changed meanwhile.
  if (activeCell == noSlot || !readVMMCell(activeCell, cell)) return;
  cell.topType = top;
  cell.bottomType = bottom;
  cell.leftType = left;
  cell.rightType = right;
  saveVMMCell(activeCell, cell);
  modified = changed = 1;
  repaint();
}

void TCBETAB::TextLinoType(int flag, int) {
  const std::int32_t align = flag | alignVCentre;
  for (hx* l = firstLine; l; l = l->next) {
    walkTopChain(l->firstBelow, [&](std::int32_t s) {
      bx c;
      if (!readVMMCell(s, c) || (!c.selected && s != activeCell)) return;
      c.align = align;
      saveVMMCell(s, c);
      if (s == activeCell && editor->core.info) {
        editor->core.info->flags = static_cast<std::uint8_t>(align);
        editor->core.info->WrapAll();
        editor->SetCursorPos();
        editor->draw();
      }
    });
  }
  for (auto& box : textBoxes) {
    if (!box->active) continue;
    box->align = align;
    if (box->editInfo) {
      box->editInfo->flags = static_cast<std::uint8_t>(align);
      box->editInfo->WrapAll();
    }
    if (editor->core.info) {
      editor->core.info->flags = static_cast<std::uint8_t>(align);
      editor->core.info->WrapAll();
      editor->SetCursorPos();
      editor->draw();
    }
    break;  // only the first open box
  }
  update();
}

int TCBETAB::GetFont(std::string& name, int& height) const {
  bx cell;
  if (activeCell != noSlot && readVMMCell(activeCell, cell)) {
    name = cell.fontName;
    height = cell.fontHeight;
    return 1;
  }
  for (const auto& box : textBoxes) {
    if (!box->active) continue;
    name = box->fontName;
    height = box->fontHeight;
    return 1;
  }
  return 0;
}

std::int32_t TCBETAB::textWidthPixels(std::string_view text) {
  std::size_t longest = 0, run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      longest = std::max(longest, run);
      run = 0;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      ++run;
    }
  }
  return static_cast<std::int32_t>(8 * std::max(longest, run));
}

std::int32_t TCBETAB::valueWidthPixels(std::string_view value) {
  return value.empty() ? 0 : static_cast<std::int32_t>(8 * value.size() + 16);
}

std::int32_t TCBETAB::firstDataColumnCell() const {
  bx corner;
  if (!firstLine || !readVMMCell(firstLine->firstBelow, corner)) return noSlot;
  return corner.nextBottom;
}

std::vector<std::int32_t> TCBETAB::dataColumnWidths() const {
  std::vector<std::int32_t> widths;
  walkBottomChain(firstDataColumnCell(), [&](std::int32_t s) {
    bx c;
    if (readVMMCell(s, c)) widths.push_back(c.right - c.left);
  });
  return widths;
}

void TCBETAB::GetPackColWidths() {
  // The editor lies over a cell whose place is about to change.
  if (activeCell != noSlot) UnActiveCell(activeCell);
  packSaved_ = dataColumnWidths();
  std::vector<std::int32_t> widths(packSaved_.size(), 0);
  // Each column takes the widest need among its values and its caption, in
  // whatever order they come. The values are those of the record grid the
  // data area embeds; a layout shown without one packs to its captions.
  bx unit;
  if (readVMMCell(firstDataColumnCell(), unit) && unit.topLine) {
    std::size_t k = 0;
    walkBottomChain(unit.topLine->firstAbove, [&](std::int32_t s) {
      bx caption;
      if (k < widths.size() && readVMMCell(s, caption))
        widths[k] = std::max(widths[k], textWidthPixels(caption.text));
      ++k;
    });
  }
  if (TCBGrid* grid = embeddedGrid()) {
    // Every row of the grid (every row of the unit over a kernel). A cell
    // with a fixed text of this layout shows and prints that text, blanks
    // inside it included; any other shows its value, measured with its
    // blanks removed. The grid's file and kernel go back to where they were
    // after each text.
    const std::size_t columns = static_cast<std::size_t>(std::max(grid->columnCount(), 0));
    grid->forgetRows();
    for (std::int32_t row = 0; row < grid->recordCount; ++row)
      for (int col = 1; col < grid->ColCount() && static_cast<std::size_t>(col - 1) < widths.size(); ++col) {
        std::int32_t need = 0;
        const std::size_t at = static_cast<std::size_t>(row) * columns + static_cast<std::size_t>(col - 1);
        if (const std::string* fixed = fixTextTable().textAt(at)) {
          need = valueWidthPixels(text::trim(*fixed));
        } else {
          std::string shown = grid->cellText(row, col).value_or(std::string());
          std::erase(shown, ' ');
          need = valueWidthPixels(shown);
        }
        auto& w = widths[static_cast<std::size_t>(col - 1)];
        w = std::max(w, need);
      }
    grid->forgetRows();
  }
  setColWidth(widths);
  GetRect();
  syncGridColumns();
}

void TCBETAB::syncGridColumns() {
  if (TCBGrid* grid = embeddedGrid()) {
    SetGridCol(grid);
    GridFitBounds();
    grid->update();
  }
}

void TCBETAB::setColWidth(const std::vector<std::int32_t>& widths) {
  bx corner;
  if (!firstLine || !readVMMCell(firstLine->firstBelow, corner)) return;
  const std::int32_t stubWidth = corner.right - corner.left;
  auto sumOf = [](const std::vector<std::int32_t>& w) { return std::accumulate(w.begin(), w.end(), std::int64_t{0}); };
  // The boxes follow the widths the columns really get: a column that
  // cannot narrow as far as asked keeps its width.
  const std::int64_t oldSum = sumOf(dataColumnWidths());
  std::size_t k = 0;
  for (std::int32_t s = corner.nextBottom; s != noSlot && k < widths.size(); ++k) {
    bx c;
    if (!readVMMCell(s, c)) break;
    const std::int32_t d = c.right - c.left;
    curSlot = s;
    curCell = c;
    // No 32767 limit here: a packed or restored table may be as wide as its
    // columns make it.
    if (widths[k] > d) {
      stepWidth = widths[k] - d;
      widenAt(c.right, stepWidth);
    } else if (widths[k] < d) {
      stepWidth = d - widths[k];
      narrowAt(c.right, stepWidth);
    }
    if (!readVMMCell(s, c)) break;
    s = c.nextBottom;
  }
  const std::int64_t newSum = sumOf(dataColumnWidths());
  savedBoxRects_.clear();
  for (const auto& box : textBoxes) savedBoxRects_.push_back(box->rect());
  boxRectsSaved_ = true;
  if (oldSum == newSum || oldSum + stubWidth == 0) return;
  // Boxes keep their widths and the proportional place of their centres.
  const double ratio = static_cast<double>(newSum + stubWidth) / static_cast<double>(oldSum + stubWidth);
  const std::int32_t L = firstLine->left;
  for (auto& box : textBoxes) {
    const std::int32_t w = box->right - box->left;
    auto offset = static_cast<std::int32_t>(
        std::trunc((box->left - L) * ratio - std::trunc((w - w * ratio) * 0.5)));
    if (offset < 0) offset = 0;
    box->left = L + offset;
    box->right = box->left + w;
    reflowBox(*box);
  }
  update();
}

void TCBETAB::restoreEditBox() {
  if (!boxRectsSaved_) return;
  for (std::size_t i = 0; i < textBoxes.size() && i < savedBoxRects_.size(); ++i) {
    bx& box = *textBoxes[i];
    box.left = savedBoxRects_[i].left;
    box.top = savedBoxRects_[i].top;
    box.right = savedBoxRects_[i].right;
    box.bottom = savedBoxRects_[i].bottom;
    reflowBox(box);
  }
  savedBoxRects_.clear();
  boxRectsSaved_ = false;
}

void TCBETAB::RestoreColWidths() {
  if (packSaved_.empty()) return;
  if (activeCell != noSlot) UnActiveCell(activeCell);
  // The boxes go back to exactly where the packing found them, whatever the
  // widening moves them to.
  std::vector<LayoutRect> boxRects = std::move(savedBoxRects_);
  const bool boxesSaved = boxRectsSaved_;
  setColWidth(packSaved_);
  savedBoxRects_ = std::move(boxRects);
  boxRectsSaved_ = boxesSaved;
  restoreEditBox();
  GetRect();
  syncGridColumns();
  packSaved_.clear();
}
