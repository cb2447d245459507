/*
 * Builds the byte image of a table layout file from a TCBETABModel and writes it to disk in one
 * atomic step. layoutFileImage first refuses a model that breaks the layout invariants. It then
 * numbers the cells, lists them in file order and sizes the whole file before anything is encoded.
 * The codec is fed sections in a fixed order: lines, cells, cell attributes, text boxes, cell
 * texts, supplementary items, and last the head with its counts and the process-wide page set-up.
 * diskTable::WriteLayout hands the image to the atomic writer, and WriteTabFile does this for
 * CurCBETAB with item definitions taken from CurDiskTab.
 */
#include "tables/layout/layout_writer.h"

#include "platform/os/atomic_file.h"
#include "platform/text/path_text.h"
#include "tables/definition/disk_tab.h"
#include "tables/layout/head_page_setup.h"
#include "tables/layout/layout_attributes.h"
#include "tables/layout/layout_codec.h"
#include "tables/layout/layout_invariants.h"
#include "tables/layout/layout_reader.h"
#include "tables/print/page_setup.h"

#include <cstdlib>
#include <limits>

namespace {

// Text lengths are written as signed 16-bit values, so 32767 bytes is the longest text the file
// can carry; fileSize enforces it.
constexpr std::int64_t textLengthLimit = std::numeric_limits<std::int16_t>::max();

// Keeps the low 16 bits as two's complement with no range check: 40000 becomes -25536, and -1
// stays -1.
std::int16_t cut16(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }
std::uint16_t cutU16(std::int32_t v) { return static_cast<std::uint16_t>(v); }

// Cells are listed line by line from firstLine, each line giving the slots walkTopChain visits
// from its firstBelow. The cell, attribute and text sections all iterate this same list, so their
// entries line up by index.
std::vector<std::int32_t> cellsInFileOrder(const TCBETABModel& model) {
  std::vector<std::int32_t> order;
  for (const hx* l = model.firstLine; l; l = l->next)
    model.walkTopChain(l->firstBelow, [&](std::int32_t s) { order.push_back(s); });
  return order;
}

// The file's size, or -1 when a text is too long for its length field.
std::int64_t fileSize(const TCBETABModel& model, const std::vector<std::int32_t>& cells) {
  // Fixed parts come first: the head, one record per line, and per cell a base record plus an
  // attribute record. The sum is 64-bit so it cannot overflow before the limit check.
  std::int64_t size = layoutHeadSize + static_cast<std::int64_t>(model.lineCount()) * layoutLineSize +
                      static_cast<std::int64_t>(cells.size()) * (layoutCellSize + layoutAttributeSize);
  for (const auto& box : model.textBoxes) {
    // An over-long text returns -1 at once, and the caller reports it as too large.
    if (static_cast<std::int64_t>(box->text.size()) > textLengthLimit) return -1;
    size += layoutTextBoxSize + static_cast<std::int64_t>(box->text.size());
  }
  for (std::int32_t slot : cells) {
    const std::string& text = model.pool().at(slot)->text;
    if (static_cast<std::int64_t>(text.size()) > textLengthLimit) return -1;
    // Empty cell texts add nothing, matching the text section, which skips them.
    if (!text.empty()) size += layoutDataHeadSize + static_cast<std::int64_t>(text.size());
  }
  // Each item box adds a data head plus an item record.
  return size + static_cast<std::int64_t>(model.itemBoxes.size()) * (layoutDataHeadSize + layoutItemSize);
}

Ver100_expandStruct attributeOf(const bx& c) {
  Ver100_expandStruct a;
  // The font height is stored as its magnitude in both size fields, so a height of -12 is written
  // as 12.
  a.fontSize = a.fontHeight = cut16(std::abs(c.fontHeight));
  a.faceCode = static_cast<std::int16_t>(faceCodeForName(c.fontName));
  a.alignCode = static_cast<std::int16_t>(alignCodeFor(c.align));
  a.valueA = 1;
  a.valueD = cut16(c.attr4);
  a.valueE = cut16(c.attr6);
  a.valueF = cut16(c.attr5);
  a.topType = c.topType;
  a.bottomType = c.bottomType;
  a.leftType = c.leftType;
  a.rightType = c.rightType;
  return a;
}

// Without a definition, the type letter, width and decimals keep the defaults of `others`.
others itemOf(const bx& box, const repItem* def) {
  others o;
  o.code = box.itemField;
  if (def) {
    o.typeLetter = static_cast<std::uint8_t>(def->itemType);
    o.width = def->itemWidth;
    o.decimals = def->itemDec;
  }
  o.name = box.itemName;
  o.unit = box.itemUnit;
  // Positions assume 8-pixel characters: the name, the input field, the unit.
  const std::int32_t nameEnd = box.left + 8 * static_cast<std::int32_t>(o.name.size());
  o.nameX = cut16(box.left);
  o.nameY = o.nameEndY = o.unitY = cut16(box.top);
  o.nameEndX = cut16(nameEnd);
  // Worked example: left 100, a 4-byte name and width 10 give nameEnd = 132 and unitX = 132 + 80 +
  // 16 = 228.
  o.unitX = cut16(nameEnd + 8 * o.width + 16);
  return o;
}

}  // namespace

// Only exact matches count; any other name, the empty one included, gives 0.
std::int32_t textBoxFaceCode(const std::string& faceName) {
  if (faceName == faceFang() || faceName == faceHei()) return 1;
  if (faceName == faceKai()) return 2;
  return 0;
}

std::optional<std::vector<std::uint8_t>> layoutFileImage(TCBETABModel& model, const std::vector<repItem>& items,
                                                         QString& error) {
  // Walking and numbering a broken graph would write a file no reader takes.
  if (!layoutInvariantProblems(model).empty()) {
    error = QStringLiteral("表格结构有错,不能存盘!");
    return std::nullopt;
  }
  // Must run before any section is written, because number() below reads the cell numbers this
  // assigns.
  model.GetAllCellNo();
  const std::vector<std::int32_t> cells = cellsInFileOrder(model);
  const std::int64_t size = fileSize(model, cells);
  // A size of -1 means a text was too long; it is refused with the same message as an oversized
  // file.
  if (size < 0 || size > layoutImageLimit) {
    error = QStringLiteral("表格太大(超过1MB),不能存盘!");
    return std::nullopt;
  }
  // Every cell reference is written as its GetAllCellNo number, narrowed to 16 bits.
  auto number = [&](std::int32_t slot) { return cut16(model.GetCellNo(slot)); };

  // The image is filled section by section, and each Set...Addr call opens the section whose
  // records follow it.
  TDOSRead codec;
  codec.NewMem();
  codec.SethengStartAddr();
  for (const hx* l = model.firstLine; l; l = l->next) {
    hengStruct h;
    h.left = cut16(l->left);
    h.right = cut16(l->right);
    h.y = cut16(l->y);
    h.firstBelow = number(l->firstBelow);
    h.firstAbove = number(l->firstAbove);
    codec.SaveHeng(h);
  }
  codec.SetBaseStructAddr();
  for (std::int32_t slot : cells) {
    const bx& c = *model.pool().at(slot);
    baseStruct b;
    b.cellNo = cut16(c.cellNo);
    b.left = cutU16(c.left);
    b.top = cutU16(c.top);
    b.right = cutU16(c.right);
    b.bottom = cutU16(c.bottom);
    b.nextBottom = number(c.nextBottom);
    b.prevBottom = number(c.prevBottom);
    b.nextTop = number(c.nextTop);
    b.prevTop = number(c.prevTop);
    codec.SaveBaseCell(b);
  }
  codec.SetexpandStructAddr();
  for (std::int32_t slot : cells) codec.SaveExpandCell(attributeOf(*model.pool().at(slot)));

  // Only the text box section is given its record count up front.
  codec.SetEditBoxAddr(static_cast<int>(model.textBoxes.size()));
  for (const auto& box : model.textBoxes) {
    editBox e;
    e.left = cutU16(box->left);
    e.top = cutU16(box->top);
    e.right = cutU16(box->right);
    e.bottom = cutU16(box->bottom);
    e.alignCode = static_cast<std::int16_t>(alignCodeFor(box->align));
    e.faceCode = static_cast<std::int16_t>(textBoxFaceCode(box->fontName));
    e.fontHeight = cut16(box->fontHeight);
    e.textLength = static_cast<std::int16_t>(box->text.size());
    codec.SaveEditBoxs(e, box->text);
  }
  // Only cells with a text get an entry: the model keeps no empty text apart
  // from none, and the reader drops empty entries.
  codec.SettextAddr();
  for (std::int32_t slot : cells) {
    const bx& c = *model.pool().at(slot);
    if (c.text.empty()) continue;
    // Each entry holds the cell number, the data kind, a 1 and the byte length; the text's bytes
    // follow it.
    codec.SaveText({cut16(c.cellNo), dataKindCellText, 1, static_cast<std::int16_t>(c.text.size())}, c.text);
  }
  codec.SetotherAddr();
  // The i-th item box takes the i-th definition; boxes past the end of items get none and keep the
  // default type, width and decimals.
  for (std::size_t i = 0; i < model.itemBoxes.size(); ++i)
    codec.SaveOtherInput({0, dataKindItem, 0, 0}, itemOf(*model.itemBoxes[i], i < items.size() ? &items[i] : nullptr));

  // The head is saved last, once every count is known. It carries the process-wide pageSetup,
  // whose custom width and height are passed separately.
  tableHead head;
  head.cellCount = static_cast<std::int32_t>(cells.size());
  head.lineCount = model.lineCount();
  head.textBoxCount = static_cast<std::int32_t>(model.textBoxes.size());
  head.itemCount = static_cast<std::int32_t>(model.itemBoxes.size());
  putPageSetup(head, pageSetup);
  codec.saveTableHead(head, pageSetup.customWidth, pageSetup.customHeight);
  return codec.GetMem();
}

// Only a complete image reaches the disk. On a failed write, error gets the path and the system's
// failure text.
bool diskTable::WriteLayout(TCBETABModel& model, const std::vector<repItem>& items, QString& error) {
  const auto image = layoutFileImage(model, items, error);
  if (!image) return false;
  std::string failure;
  if (os::writeFileAtomic(path_, std::string_view(reinterpret_cast<const char*>(image->data()), image->size()),
                          &failure))
    return true;
  error = QStringLiteral("不能建立文件%1\n%2").arg(text::pathText(path_), QString::fromLocal8Bit(failure.c_str()));
  return false;
}

bool WriteTabFile(const std::string& path, QString& error) {
  if (!CurCBETAB) {
    error = QStringLiteral("没有表格可存盘!");
    return false;
  }
  std::vector<repItem> items;
  // Definitions are used only when readTextItems returns 1; otherwise items stays empty and every
  // item is written without one.
  if (CurDiskTab && CurDiskTab->readTextItems() == 1) items = CurDiskTab->repItems;
  diskTable table(path);
  return table.WriteLayout(*CurCBETAB, items, error);
}
