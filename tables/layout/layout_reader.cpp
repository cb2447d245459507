/*
 * Loads a layout file into a TCBETABModel. diskTable first reads the whole file into image_, then
 * run drives a fixed chain of steps: the head, the lines, the cell slots, the cell geometry and
 * links, line linking with validation, attributes, cell texts, free text boxes and supplementary
 * items, and, in a merged load, per-row fonts. The first step that does not return ok ends the
 * chain; the model is then cleared and a format message is shown unless a step already showed its
 * own. In a merged load the last rows x (columns + 2) cells form the data area, whose stub and
 * fixed texts are also collected into the model.
 */
#include "tables/layout/layout_reader.h"

#include "data/system/messages.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/layout/byte_order.h"
#include "tables/layout/head_page_setup.h"
#include "tables/layout/layout_attributes.h"
#include "tables/layout/layout_invariants.h"
#include "tables/print/page_setup.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <unordered_map>

// Per-data-row font heights and face codes of the last merged load; they are replaced only when a
// merged load reads them successfully.
std::vector<std::int32_t> rowFontHeights;
std::vector<std::int32_t> rowFontFaces;

namespace {

// Longest text kept for a cell or free text box; longer texts are cut with text::cut.
constexpr std::size_t cellTextLimit = 1023;
constexpr std::size_t itemTextLimit = 255;
// Largest fixed-text array a load makes (rows x columns entries).
constexpr std::int64_t fixTextLimit = std::int64_t{1} << 22;

void beepAndShow(const QString& text) {
  ui::errorBeep();
  showInfo(text);
}

// The n bytes at `at` as a string cut to `limit`; callers check the range with le::fits first.
std::string bytesText(std::span<const std::uint8_t> b, std::size_t at, std::size_t n, std::size_t limit) {
  return text::cut(std::string_view(reinterpret_cast<const char*>(b.data() + at), n), limit);
}

}  // namespace

diskTable::diskTable(std::string path) : path_(std::move(path)) {}

// On any failure it shows a message and returns false with image_ untouched. A file whose size is
// outside the int32 range is refused as a format error before anything is read.
bool diskTable::readFile() {
  QFile f(QString::fromStdString(path_));
  if (!f.open(QIODevice::ReadOnly)) {
    showError(f.errorString());
    return false;
  }
  const qint64 size = f.size();
  if (size < 0 || size > std::numeric_limits<std::int32_t>::max()) {
    showError(QStringLiteral("文件格式不对"));
    return false;
  }
  QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    showError(f.errorString());
    return false;
  }
  image_.assign(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                reinterpret_cast<const std::uint8_t*>(bytes.constData()) + bytes.size());
  return true;
}

bool diskTable::load(TCBETABModel& model, const LayoutLoadContext& context) {
  return run(model, context, false);
}

bool diskTable::loadMerged(TCBETABModel& model, const LayoutLoadContext& context) {
  return run(model, context, true);
}

bool diskTable::run(TCBETABModel& model, const LayoutLoadContext& context, bool merged) {
  // merged_ holds only for this run and is reset below whatever the outcome; messageShown_ lets a
  // step's own message (such as the full pool) replace the generic one.
  merged_ = merged ? 1 : 0;
  messageShown_ = false;
  auto steps = [&]() {
    if (readHead(context) != Outcome::ok) return false;
    if (readLines(model) != Outcome::ok) return false;
    if (allocCells(model) != Outcome::ok) return false;
    if (readCells(model) != Outcome::ok) return false;
    if (linkLines(model) != Outcome::ok) return false;
    if (readAttributes(model) != Outcome::ok) return false;
    if (readCellTexts(model, context) != Outcome::ok) return false;
    if (readTextBoxes(model) != Outcome::ok) return false;
    if (readSupplementaryItems(model) != Outcome::ok) return false;
    // The fonts go into local vectors first, so a failed read leaves the globals as they were.
    if (merged_ && !(context.resultViewMode && context.analysisMode)) {
      std::vector<std::int32_t> heights(static_cast<std::size_t>(context.rows), 0);
      std::vector<std::int32_t> faces(static_cast<std::size_t>(context.rows), 0);
      if (!codec_.readCellFont(heights, faces)) return false;
      rowFontHeights = std::move(heights);
      rowFontFaces = std::move(faces);
    }
    return true;
  };
  const bool ok = steps();
  merged_ = 0;
  if (!ok) {
    // Removes the lines and cells built so far, so a failed load leaves an empty layout rather
    // than a partial one.
    model.ClearAllTable();
    if (!messageShown_) beepAndShow(QStringLiteral("文件格式不对"));
    return false;
  }
  // The page setup is taken over only after a complete load.
  storePageSetup();
  return true;
}

diskTable::Outcome diskTable::readHead(const LayoutLoadContext& context) {
  // An image shorter than 6 bytes counts as having no marker.
  marker_ = image_.size() >= 6 && std::memcmp(image_.data(), layoutMarker, 6) == 0;
  codec_.setMem(image_, context.columns, context.rows, merged_);
  // Start from the current page setup; GetTableHead may replace these values with the file's own.
  customWidth_ = pageSetup.customWidth;
  customHeight_ = pageSetup.customHeight;
  if (!codec_.GetTableHead(head_, customWidth_, customHeight_)) return Outcome::refused;
  if (head_.formatWord != layoutFormatWord) return Outcome::refused;
  if (head_.cellCount < 0 || head_.lineCount < 0 || head_.textBoxCount < 0 || head_.itemCount < 0)
    return Outcome::refused;
  // A cell needs a line to hang from and a lower line to stand on, so cells with fewer than two
  // lines are impossible.
  if (head_.cellCount > 0 && head_.lineCount < 2) return Outcome::refused;
  // Non-finite numbers would reach the page setup and the zoom, so they are refused here.
  if (!std::isfinite(head_.zoom) || head_.zoom <= 0 || !std::isfinite(customWidth_) ||
      !std::isfinite(customHeight_))
    return Outcome::refused;
  for (float m : head_.margins)
    if (!std::isfinite(m)) return Outcome::refused;
  if (context.columns < 0 || context.rows < 0) return Outcome::refused;
  auto lines = codec_.ReadHeng();
  auto cells = codec_.ReadCell();
  auto attrs = codec_.readExpandCell();
  if (!lines || !cells || !attrs) return Outcome::refused;
  lines_ = std::move(*lines);
  cells_ = std::move(*cells);
  attrs_ = std::move(*attrs);
  if (merged_) {
    // The data area is the last rows x (columns + 2) cells, its lines the
    // last rows lines: the file must hold them.
    const std::int64_t dataCells = static_cast<std::int64_t>(context.columns + 2) * context.rows;
    // Example: columns 3 and rows 2 need at least 5 x 2 = 10 cells and at least 2 lines; the
    // second test is lineCount >= rows.
    if (context.rows < 1 || head_.lineCount - context.rows + 1 < 1 || dataCells > head_.cellCount)
      return Outcome::refused;
  }
  return Outcome::ok;
}

void diskTable::storePageSetup() const { takePageSetup(pageSetup, head_, customWidth_, customHeight_); }

// One model line per record, in file order, chained through next; their cell chains are filled in
// by linkLines.
diskTable::Outcome diskTable::readLines(TCBETABModel& model) {
  hx* last = nullptr;
  for (const hengStruct& r : lines_) {
    hx* l = model.Inithx();
    l->left = r.left;
    l->y = r.y;
    l->right = r.right;
    if (last)
      last->next = l;
    else
      model.firstLine = l;
    last = l;
  }
  return Outcome::ok;
}

// cellSlots_ gets one entry per cell of the file, but only codec_.cellsToRead() cells are built;
// the rest stay noSlot. The free count is checked before any alloc, so a refusal allocates
// nothing.
diskTable::Outcome diskTable::allocCells(TCBETABModel& model) {
  cellSlots_.assign(static_cast<std::size_t>(head_.cellCount), noSlot);
  const std::int32_t build = codec_.cellsToRead();
  MyMem& pool = model.pool();
  pool.reset();
  if (build > pool.freeCount()) {
    beepAndShow(QStringLiteral("单元数超过限制"));
    messageShown_ = true;
    return Outcome::refused;
  }
  for (std::int32_t i = 0; i < build; ++i) {
    std::int32_t slot = pool.alloc();
    model.InitCel();
    model.saveVMMCell(slot, model.curCell);
    cellSlots_[static_cast<std::size_t>(i)] = slot;
  }
  return Outcome::ok;
}

// Maps a 1-based file cell number to its slot. Zero, negative or too-large numbers, and cells that
// were not built, give noSlot.
std::int32_t diskTable::cellIndex(std::int32_t n) const {
  if (n < 1 || n > static_cast<std::int32_t>(cellSlots_.size())) return noSlot;
  return cellSlots_[static_cast<std::size_t>(n - 1)];
}

diskTable::Outcome diskTable::readCells(TCBETABModel& model) {
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const baseStruct& r = cells_[i];
    bx c;
    std::int32_t slot = cellSlots_[i];
    // Entries without a built cell make readVMMCell fail and are skipped.
    if (!model.readVMMCell(slot, c)) continue;
    c.left = r.left;
    c.top = r.top;
    c.right = r.right;
    c.bottom = r.bottom;
    c.nextBottom = cellIndex(r.nextBottom);
    // The prev links read here are rebuilt from the forward chains in linkLines.
    c.prevBottom = cellIndex(r.prevBottom);
    c.nextTop = cellIndex(r.nextTop);
    c.prevTop = cellIndex(r.prevTop);
    model.saveVMMCell(slot, c);
  }
  return Outcome::ok;
}

// The list built from firstLine must match the line records one to one. The last line gets no
// firstBelow because no cell hangs below the bottom line.
diskTable::Outcome diskTable::linkLines(TCBETABModel& model) {
  std::vector<hx*> list;
  for (hx* l = model.firstLine; l; l = l->next) list.push_back(l);
  if (list.size() != lines_.size()) return Outcome::refused;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i + 1 < list.size()) list[i]->firstBelow = cellIndex(lines_[i].firstBelow);
    list[i]->firstAbove = cellIndex(lines_[i].firstAbove);
  }

  // Hang every cell from its line and stand it on its line. A cell met twice
  // (in two chains, or again in its own chain) means a damaged file.
  bool damaged = false;
  // Position of each line in the list, used to check that a cell's top line lies above its bottom
  // line.
  std::unordered_map<const hx*, std::size_t> order;
  for (std::size_t i = 0; i < list.size(); ++i) order[list[i]] = i;
  for (hx* l : list) {
    std::int32_t prev = noSlot;
    // walkTopChain returns false after pool-size steps, which happens on a cyclic chain; either
    // that or a cell met twice refuses the file.
    bool ended = model.walkTopChain(l->firstBelow, [&](std::int32_t s) {
      bx* c = model.pool().at(s);
      if (damaged || c->topLine) {
        damaged = true;
        return;
      }
      c->topLine = l;
      c->prevTop = prev;  // the backward links follow the forward chain
      prev = s;
    });
    if (!ended || damaged) return Outcome::refused;
    prev = noSlot;
    ended = model.walkBottomChain(l->firstAbove, [&](std::int32_t s) {
      bx* c = model.pool().at(s);
      if (damaged || c->bottomLine) {
        damaged = true;
        return;
      }
      c->bottomLine = l;
      c->prevBottom = prev;
      prev = s;
    });
    if (!ended || damaged) return Outcome::refused;
  }

  // Every cell hanging from a line must stand on a lower one. Cells reached
  // from no line (in the merged load, the cells behind the first data row)
  // give their slots back.
  for (auto& slot : cellSlots_) {
    if (slot == noSlot) continue;
    bx* c = model.pool().at(slot);
    if (!c->topLine && !c->bottomLine) {
      model.pool().write(slot, bx{});
      model.pool().release(slot);
      slot = noSlot;
      continue;
    }
    if (!c->topLine || !c->bottomLine) return Outcome::refused;
    // Example: a cell hanging from the line at position 2 and standing on position 1 gives 2 >= 1
    // and is refused.
    if (order[c->topLine] >= order[c->bottomLine]) return Outcome::refused;
  }
  // Lines with not one cell left on them (every cell reached from none)
  // make a table with nothing in it and no extent: a damaged file.
  if (!list.empty() && std::none_of(cellSlots_.begin(), cellSlots_.end(),
                                    [](std::int32_t slot) { return slot != noSlot; }))
    return Outcome::refused;
  // Links to released cells end their chains there.
  for (auto slot : cellSlots_) {
    if (slot == noSlot) continue;
    bx* c = model.pool().at(slot);
    for (std::int32_t* link : {&c->nextTop, &c->prevTop, &c->nextBottom, &c->prevBottom})
      if (*link != noSlot && model.pool().isFree(*link)) *link = noSlot;
  }
  // Drawing and editing walk the lines and chains assuming the model's
  // invariants (ordered lines, chains that tile their lines, cells with an
  // area): a graph that breaks any of them is a damaged file.
  if (!layoutInvariantProblems(model).empty()) return Outcome::refused;
  return Outcome::ok;
}

// Attribute records pair with cells by file order; records of cells that were not built are
// skipped. The face name is derived from the face code and font size.
diskTable::Outcome diskTable::readAttributes(TCBETABModel& model) {
  // The n-th record belongs to the n-th cell of the file.
  for (std::size_t i = 0; i < attrs_.size(); ++i) {
    std::int32_t slot = cellSlots_[i];
    bx c;
    if (!model.readVMMCell(slot, c)) continue;
    const Ver100_expandStruct& r = attrs_[i];
    c.attr4 = r.valueD;
    c.topType = static_cast<std::uint8_t>(r.topType);
    c.bottomType = static_cast<std::uint8_t>(r.bottomType);
    c.leftType = static_cast<std::uint8_t>(r.leftType);
    c.rightType = static_cast<std::uint8_t>(r.rightType);
    c.fontSize = r.fontSize;
    c.fontHeight = r.fontHeight;
    c.faceCode = r.faceCode;
    c.fontName = faceNameForCode(r.faceCode, r.fontSize);
    c.align = alignFromCode(r.alignCode);
    c.attr1 = r.valueA;
    c.attr2 = r.valueB;
    c.attr3 = r.valueC;
    c.attr6 = r.valueE;
    c.attr5 = r.valueF;
    model.saveVMMCell(slot, c);
  }
  return Outcome::ok;
}

// H is the number of cells before the data area (all cells in a plain load). Example: n 20, C 3, R
// 2 gives H 10; cell 11 is row 0 column 0 (stub text), cell 13 is fixTexts[0], cell 19 is row 1
// column 3, fixTexts[4].
diskTable::Outcome diskTable::readCellTexts(TCBETABModel& model, const LayoutLoadContext& ctx) {
  const std::int32_t n = head_.cellCount;
  const std::int32_t C = ctx.columns;
  const std::int32_t R = ctx.rows;
  const std::int32_t H = merged_ ? n - (C + 2) * R : n;
  // Base-table kind '1' keeps one fixed-text row instead of R.
  const std::int32_t fixRows = ctx.baseTableMode && ctx.baseKind == '1' ? 1 : R;
  model.fixTexts.clear();
  model.rowTexts.clear();
  // Above the limit both arrays stay empty, and the size checks below then drop every data-area
  // text.
  if (static_cast<std::int64_t>(C) * fixRows <= fixTextLimit && R < fixTextLimit) {
    if (!ctx.resultViewMode) model.fixTexts.assign(static_cast<std::size_t>(C) * fixRows, {});
    model.rowTexts.assign(static_cast<std::size_t>(R) + 1, {});
  }
  // Without a text area the arrays keep their sizes with every entry empty.
  if (head_.textAddr == 0) return Outcome::ok;

  std::span<const std::uint8_t> b(image_);
  std::int64_t at = head_.textAddr;
  if (!le::fits(b, at, 0)) return Outcome::refused;
  // Each record is a header holding the cell number, kind and length at byte offsets 0, 2 and 6,
  // followed by the text; the loop stops at the first record of another kind or when no full
  // header remains.
  while (le::fits(b, at, layoutDataHeadSize)) {
    auto p = static_cast<std::size_t>(at);
    const std::int32_t cellNo = le::i16(b, p);
    const std::int32_t kind = le::i16(b, p + 2);
    const std::int32_t length = le::i16(b, p + 6);
    if (kind != dataKindCellText) break;
    // A negative length or a text running past the image refuses the whole file.
    if (length < 0 || !le::fits(b, at + layoutDataHeadSize, length)) return Outcome::refused;
    std::string text = bytesText(b, p + layoutDataHeadSize, static_cast<std::size_t>(length), cellTextLimit);
    at += layoutDataHeadSize + length;
    // Empty texts and numbers of cells the file does not hold are dropped.
    if (text.empty() || cellNo < 1 || cellNo > n) continue;

    if (cellNo > H && !ctx.analysisMode && C + 2 > 0) {
      const std::int32_t d = cellNo - (H + 1);
      const std::int32_t row = d / (C + 2);
      const std::int32_t col = d % (C + 2);
      // Stub texts are kept only outside base-table mode or for base kind '2'; only the first R of
      // the R + 1 entries are filled here.
      if ((!ctx.baseTableMode || ctx.baseKind == '2') && col == 0 &&
          static_cast<std::size_t>(row) < model.rowTexts.size() && row < R)
        model.rowTexts[static_cast<std::size_t>(row)] = text;
      if (col >= 2 && !ctx.resultViewMode) {
        const std::int64_t index = static_cast<std::int64_t>(row) * C + col - 2;
        if (index < static_cast<std::int64_t>(model.fixTexts.size()))
          model.fixTexts[static_cast<std::size_t>(index)] = text;
      }
    }
    // Every text, including data-area texts, is also stored in its own cell when that cell was
    // built.
    const std::int32_t slot = cellIndex(cellNo);
    bx c;
    if (model.readVMMCell(slot, c)) {
      c.text = std::move(text);
      model.saveVMMCell(slot, c);
    }
  }
  return Outcome::ok;
}

diskTable::Outcome diskTable::readTextBoxes(TCBETABModel& model) {
  auto boxes = codec_.readEditBox();
  if (!boxes) return Outcome::refused;
  std::span<const std::uint8_t> b(image_);
  // The texts follow the fixed-size box records and lie back to back in box order, so textAt
  // advances by each box's length.
  std::int64_t textAt = static_cast<std::int64_t>(head_.textBoxAddr) +
                        static_cast<std::int64_t>(layoutTextBoxSize) * head_.textBoxCount;
  for (const editBox& r : *boxes) {
    if (r.textLength < 0 || !le::fits(b, textAt, r.textLength)) return Outcome::refused;
    auto box = std::make_unique<bx>();
    box->left = r.left;
    box->top = r.top;
    box->right = r.right;
    box->bottom = r.bottom;
    box->align = alignFromCode(r.alignCode);
    box->fontName = faceHei();
    box->fontSize = r.fontHeight;
    box->fontHeight = r.fontHeight;
    box->fontStyle = 1;
    box->text = bytesText(b, static_cast<std::size_t>(textAt), static_cast<std::size_t>(r.textLength),
                          cellTextLimit);
    textAt += r.textLength;
    model.textBoxes.push_back(std::move(box));
  }
  return Outcome::ok;
}

// Each item becomes a box at the name position, 40 pixels high, reaching 8 pixels per unit
// character plus 40 past unitX. Its text is the name, width + 2 blanks (0 to 255) and the unit:
// width 4 gives the name, 6 blanks, then the unit.
diskTable::Outcome diskTable::readSupplementaryItems(TCBETABModel& model) {
  auto items = codec_.readOther();
  if (!items) return Outcome::refused;
  for (const others& r : *items) {
    auto box = std::make_unique<bx>();
    box->left = r.nameX;
    box->top = r.nameY;
    box->right = r.unitX + 8 * static_cast<std::int32_t>(r.unit.size()) + 40;
    box->bottom = r.nameY + 40;
    box->align = alignLeft | alignVCentre;
    box->fontName = "Fixedsys";
    box->fontHeight = 16;
    std::string t = r.name;
    const std::int32_t blanks = std::max(r.width + 2, 0);
    t.append(static_cast<std::size_t>(std::min<std::int32_t>(blanks, itemTextLimit)), ' ');
    t += r.unit;
    box->text = text::cut(t, itemTextLimit);
    box->itemName = r.name;
    box->itemUnit = r.unit;
    box->itemField = r.code;
    model.itemBoxes.push_back(std::move(box));
  }
  return Outcome::ok;
}

bool loadLayoutFile(const std::string& path, TCBETABModel& model, const LayoutLoadContext& context,
                    bool merged) {
  // The model is emptied before the file is read, so even an unreadable file leaves an empty
  // layout.
  model.ClearAllTable();
  diskTable table(path);
  if (!table.readFile()) return false;
  return merged ? table.loadMerged(model, context) : table.load(model, context);
}

bool loadLayoutFile(const std::string& path, const LayoutLoadContext& context) {
  if (!CurCBETAB) return false;
  // The current layout is used, and the merged load is chosen whenever a data-entry or browse
  // window is open.
  return loadLayoutFile(path, *CurCBETAB, context, InputWindowOpen != 0);
}
