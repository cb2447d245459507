/*
 * Converts a table-layout file between its little-endian byte image and the record structs,
 * keeping the image, a write position and the section addresses as shared state. For reading,
 * setMem copies the bytes and GetTableHead parses the head into members, and the section readers
 * take their addresses and counts only from those members. For writing, NewMem reserves a zeroed
 * head, and each Set...Addr call records the current position as a section start. The Save calls
 * append records at that position, and saveTableHead, called last, turns the position into the
 * file length and writes the head at offset 0.
 */
#include "tables/layout/layout_codec.h"

#include "platform/text/gb2312.h"
#include "tables/layout/byte_order.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using Bytes = std::span<const std::uint8_t>;

// The bytes of a text field up to its first NUL, never more than maxBytes
// and never ending inside a double-byte pair.
std::string fieldText(Bytes b, std::size_t at, std::size_t maxBytes) {
  // Precondition: at + maxBytes must lie inside b, because the NUL scan indexes the span without a
  // bound check; both callers check the head or item size first.
  std::size_t n = 0;
  while (n < maxBytes && b[at + n] != 0) ++n;
  return text::cut(std::string_view(reinterpret_cast<const char*>(b.data() + at), n), maxBytes);
}

// Writes no terminator. The field is NUL-padded only because every caller's buffer is
// value-initialised to zeros; the text is cut to maxBytes by the same call fieldText uses.
void putText(std::span<std::uint8_t> b, std::size_t at, std::string_view s, std::size_t maxBytes) {
  std::string t = text::cut(s, maxBytes);
  std::memcpy(b.data() + at, t.data(), t.size());
}

// Offsets of the two print blocks in the head.
constexpr std::size_t newBlock = 211;
constexpr std::size_t oldBlock = 413;
// This is the inverse of the 96 / 75 applied when reading the old block: a zoom of 1.0 is stored
// there as 0.78125 and is read back as 1.0.
constexpr double oldZoomFactor = 75.0 / 96.0;

}  // namespace

// --- image -----------------------------------------------------------------

void TDOSRead::NewMem() {
  // The zeroed head placeholder keeps the first section at layoutHeadSize until saveTableHead
  // fills it in. A savedLength_ of 0 makes GetMem return nothing until then.
  image_.assign(layoutHeadSize, 0);
  pos_ = layoutHeadSize;
  savedLength_ = 0;
  textRunAddr_ = lineAddr_ = cellAddr_ = attrAddr_ = textAddr_ = boxAddr_ = itemAddr_ = 0;
}

void TDOSRead::setMem(std::span<const std::uint8_t> bytes, std::int32_t columns, std::int32_t rows,
                      std::int32_t merged) {
  image_.assign(bytes.begin(), bytes.end());
  // savedLength_ covers the whole copy, so GetMem returns the bytes unchanged. head_ is reset
  // here, so counts come only from GetTableHead.
  savedLength_ = static_cast<std::int64_t>(image_.size());
  pos_ = 0;
  columns_ = columns;
  rows_ = rows;
  merged_ = merged;
  marker_ = false;
  head_ = tableHead{};
}

std::vector<std::uint8_t> TDOSRead::GetMem() const {
  // Bytes past the saved length are dropped. Box texts placed by SaveEditBoxs ahead of the
  // position survive only if SettextAddr moved the position past them before saveTableHead.
  auto n = std::min<std::int64_t>(savedLength_, static_cast<std::int64_t>(image_.size()));
  return {image_.begin(), image_.begin() + n};
}

bool TDOSRead::GetFromMem(std::int64_t pos, std::int64_t count, std::uint8_t* out) const {
  if (!le::fits(image_, pos, count)) return false;
  std::copy_n(image_.begin() + pos, count, out);
  return true;
}

void TDOSRead::PutToMem(std::int64_t pos, std::span<const std::uint8_t> bytes) {
  // Negative positions are ignored. Growth zero-fills any gap: with a 10-byte image, writing 4
  // bytes at 12 resizes it to 16, and bytes 10 and 11 stay zero.
  if (pos < 0) return;
  auto end = static_cast<std::size_t>(pos) + bytes.size();
  if (image_.size() < end) image_.resize(end, 0);
  std::copy(bytes.begin(), bytes.end(), image_.begin() + pos);
}

void TDOSRead::append(std::span<const std::uint8_t> bytes) {
  // Every Save method except the box texts goes through here, so sections land in the image in
  // call order, each directly behind the previous one.
  PutToMem(pos_, bytes);
  pos_ += static_cast<std::int64_t>(bytes.size());
}

bool TDOSRead::sectionFits(std::int64_t addr, std::int64_t count, std::int64_t recordSize) const {
  // The whole section is checked at once so the readers can index each record unchecked; the
  // product is computed in 64 bits.
  if (count < 0) return false;
  return le::fits(image_, addr, count * recordSize);
}

// --- reading ---------------------------------------------------------------

int TDOSRead::GetTableHead(tableHead& h, float& customWidth, float& customHeight) {
  pos_ = 0;
  // On a short image, h is left untouched, the position stays at 0 and 0 is returned.
  if (image_.size() < static_cast<std::size_t>(layoutHeadSize)) return 0;
  Bytes b(image_);
  h = tableHead{};
  h.headText = fieldText(b, 0, 65);
  // The marker is the first 6 bytes of the head text field, so a file carries it exactly when its
  // head text begins with layoutMarker.
  marker_ = std::memcmp(image_.data(), layoutMarker, 6) == 0;
  h.formatWord = le::i16(b, 66);
  h.fileLength = le::i32(b, 68);
  h.cellCount = le::i16(b, 72);
  h.lineCount = le::i16(b, 74);
  h.textBoxCount = le::i16(b, 76);
  h.lineAddr = le::i32(b, 82);
  h.cellAddr = le::i32(b, 86);
  h.attrAddr = le::i32(b, 90);
  h.textAddr = le::i32(b, 94);
  h.textBoxAddr = le::i32(b, 118);
  h.itemCount = le::i16(b, 205);
  h.itemAddr = le::i32(b, 207);

  const std::size_t blk = marker_ ? newBlock : oldBlock;
  h.orientation = le::i16(b, blk);
  h.zoom = le::f64(b, blk + 2);
  h.paperCode = le::i16(b, blk + 10);
  for (std::size_t i = 0; i < 6; ++i) h.margins[i] = le::f32(b, blk + 12 + 4 * i);
  h.centring = le::i16(b, blk + 36);
  h.spare1 = le::i16(b, blk + 38);
  h.spare2 = le::i16(b, blk + 40);
  if (marker_) {
    // For old files, customWidth and customHeight keep the values the caller passed in.
    customWidth = le::f32(b, 253);
    customHeight = le::f32(b, 257);
  } else {
    // Example: a stored 0.78125 becomes 1.0. Paper code 11 is rewritten as 39, and any other old
    // code passes through unchanged.
    h.zoom = h.zoom * 96.0 / 75.0;
    if (h.paperCode == 11) h.paperCode = 39;
  }
  // The readers depend on these members and head_, so they see this file's sections only after
  // this call has returned 1.
  lineAddr_ = h.lineAddr;
  cellAddr_ = h.cellAddr;
  attrAddr_ = h.attrAddr;
  textAddr_ = h.textAddr;
  boxAddr_ = h.textBoxAddr;
  itemAddr_ = h.itemAddr;
  head_ = h;
  pos_ = layoutHeadSize;
  return 1;
}

std::int32_t TDOSRead::linesToRead() const {
  std::int32_t n = head_.lineCount;
  // Example: 20 lines with 5 rows in merge mode gives 16. With rows_ 0 the result 21 is clamped
  // back to 20, and a negative result becomes 0.
  if (merged_) n = n - rows_ + 1;
  return std::clamp(n, 0, std::max(head_.lineCount, 0));
}

std::int32_t TDOSRead::cellsToRead() const {
  std::int64_t n = head_.cellCount;
  // The arithmetic is done in 64 bits so (rows - 1) x columns cannot overflow. Example: 100 cells,
  // 5 rows and 8 columns give 100 - 32 = 68.
  if (merged_) n -= static_cast<std::int64_t>(rows_ - 1) * columns_;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, std::max(head_.cellCount, 0)));
}

std::optional<std::vector<hengStruct>> TDOSRead::ReadHeng() const {
  // A negative count is rejected here, before the clamp in linesToRead could turn it into 0.
  if (head_.lineCount < 0) return std::nullopt;
  const std::int32_t n = linesToRead();
  if (!sectionFits(lineAddr_, n, layoutLineSize)) return std::nullopt;
  Bytes b(image_);
  std::vector<hengStruct> out(static_cast<std::size_t>(n));
  // Only the first n records are read, so in merge mode the section's trailing records are not
  // returned.
  for (std::int32_t i = 0; i < n; ++i) {
    auto at = static_cast<std::size_t>(lineAddr_ + static_cast<std::int64_t>(i) * layoutLineSize);
    auto& r = out[static_cast<std::size_t>(i)];
    r.left = le::i16(b, at);
    r.right = le::i16(b, at + 2);
    r.y = le::i16(b, at + 4);
    r.reserved = le::i16(b, at + 6);
    r.firstBelow = le::i16(b, at + 8);
    r.firstAbove = le::i16(b, at + 10);
  }
  return out;
}

std::optional<std::vector<baseStruct>> TDOSRead::ReadCell() const {
  if (head_.cellCount < 0) return std::nullopt;
  const std::int32_t n = cellsToRead();
  if (!sectionFits(cellAddr_, n, layoutCellSize)) return std::nullopt;
  Bytes b(image_);
  std::vector<baseStruct> out(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    auto at = static_cast<std::size_t>(cellAddr_ + static_cast<std::int64_t>(i) * layoutCellSize);
    auto& r = out[static_cast<std::size_t>(i)];
    r.cellNo = le::i16(b, at);
    r.left = le::u16(b, at + 2);
    r.top = le::u16(b, at + 4);
    r.right = le::u16(b, at + 6);
    r.bottom = le::u16(b, at + 8);
    r.nextBottom = le::i16(b, at + 10);
    r.prevBottom = le::i16(b, at + 12);
    r.nextTop = le::i16(b, at + 14);
    r.prevTop = le::i16(b, at + 16);
  }
  return out;
}

namespace {
// Bytes 24 to 86 of the record are not decoded, and SaveExpandCell leaves them zero.
Ver100_expandStruct readAttribute(Bytes b, std::size_t at) {
  Ver100_expandStruct r;
  r.cellNo = le::i16(b, at);
  r.fontSize = le::i16(b, at + 2);
  r.fontHeight = le::i16(b, at + 4);
  r.faceCode = le::i16(b, at + 6);
  r.alignCode = le::i16(b, at + 8);
  r.valueA = le::i16(b, at + 10);
  r.valueB = le::i16(b, at + 12);
  r.valueC = le::i16(b, at + 14);
  r.valueD = le::i16(b, at + 16);
  r.topType = static_cast<std::int8_t>(b[at + 18]);
  r.bottomType = static_cast<std::int8_t>(b[at + 19]);
  r.leftType = static_cast<std::int8_t>(b[at + 20]);
  r.rightType = static_cast<std::int8_t>(b[at + 21]);
  r.reserved22 = le::i16(b, at + 22);
  r.valueE = le::i16(b, at + 87);
  r.valueF = le::i16(b, at + 89);
  r.reserved91 = le::i16(b, at + 91);
  r.reserved93 = le::i16(b, at + 93);
  return r;
}
}  // namespace

std::optional<std::vector<Ver100_expandStruct>> TDOSRead::readExpandCell() const {
  if (head_.cellCount < 0) return std::nullopt;
  const std::int32_t n = cellsToRead();
  // The attribute section is indexed like the cell section, so attribute i belongs to cell i and
  // uses the same merge count.
  if (!sectionFits(attrAddr_, n, layoutAttributeSize)) return std::nullopt;
  std::vector<Ver100_expandStruct> out;
  out.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i)
    out.push_back(readAttribute(
        image_, static_cast<std::size_t>(attrAddr_ + static_cast<std::int64_t>(i) * layoutAttributeSize)));
  return out;
}

std::optional<std::vector<editBox>> TDOSRead::readEditBox() const {
  const std::int32_t n = head_.textBoxCount;
  if (n < 0) return std::nullopt;
  // Zero boxes return success before the address check, so an unset box address does not matter.
  if (n == 0) return std::vector<editBox>{};
  if (!sectionFits(boxAddr_, n, layoutTextBoxSize)) return std::nullopt;
  Bytes b(image_);
  std::vector<editBox> out(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    auto at = static_cast<std::size_t>(boxAddr_ + static_cast<std::int64_t>(i) * layoutTextBoxSize);
    auto& r = out[static_cast<std::size_t>(i)];
    r.left = le::u16(b, at);
    r.top = le::u16(b, at + 2);
    r.right = le::u16(b, at + 4);
    r.bottom = le::u16(b, at + 6);
    r.bottomType = le::i16(b, at + 8);
    r.topType = le::i16(b, at + 10);
    r.leftType = le::i16(b, at + 12);
    r.rightType = le::i16(b, at + 14);
    r.alignCode = le::i16(b, at + 16);
    r.one = le::i16(b, at + 18);
    r.faceCode = le::i16(b, at + 20);
    r.reserved = le::i16(b, at + 22);
    r.fontHeight = le::i16(b, at + 24);
    r.textLength = le::i16(b, at + 26);
    // textOffset is an absolute image address, as SaveEditBoxs writes it. The text itself is not
    // read here; it can be fetched with GetFromMem(textOffset, textLength).
    r.textOffset = le::i32(b, at + 28);
  }
  return out;
}

std::optional<std::vector<others>> TDOSRead::readOther() const {
  const std::int32_t n = head_.itemCount;
  if (n < 0) return std::nullopt;
  std::vector<others> out;
  if (n == 0) return out;
  Bytes b(image_);
  std::int64_t at = itemAddr_;
  for (std::int32_t i = 0; i < n; ++i) {
    // A truncated head or item fails the whole read and discards the items already gathered.
    if (!le::fits(b, at, layoutDataHeadSize)) return std::nullopt;
    // A head of another kind ends the walk early, and the items gathered so far are returned as
    // success.
    if (le::i16(b, static_cast<std::size_t>(at) + 2) != dataKindItem) break;
    // The head's length field is not used; the next item is found by stepping the fixed item size.
    at += layoutDataHeadSize;
    if (!le::fits(b, at, layoutItemSize)) return std::nullopt;
    auto p = static_cast<std::size_t>(at);
    others r;
    // Code, name and unit are NUL-terminated fields of 10, 31 and 31 bytes at offsets 0, 17 and
    // 58.
    r.code = fieldText(b, p, 10);
    r.typeLetter = static_cast<std::int8_t>(b[p + 11]);
    r.width = le::i16(b, p + 12);
    r.decimals = le::i16(b, p + 14);
    r.reserved16 = b[p + 16];
    r.name = fieldText(b, p + 17, 31);
    r.unit = fieldText(b, p + 58, 31);
    r.reserved89 = b[p + 89];
    r.reserved90 = b[p + 90];
    r.nameX = le::i16(b, p + 91);
    r.nameY = le::i16(b, p + 93);
    r.nameEndX = le::i16(b, p + 95);
    r.nameEndY = le::i16(b, p + 97);
    r.unitX = le::i16(b, p + 99);
    r.unitY = le::i16(b, p + 101);
    out.push_back(std::move(r));
    at += layoutItemSize;
  }
  return out;
}

bool TDOSRead::readCellFont(std::vector<std::int32_t>& heights, std::vector<std::int32_t>& faces) const {
  const std::int32_t n = head_.cellCount;
  // This uses the full cell count rather than cellsToRead, and both the cell and attribute
  // sections must fit.
  if (n < 0 || !sectionFits(cellAddr_, n, layoutCellSize) ||
      !sectionFits(attrAddr_, n, layoutAttributeSize))
    return false;
  // Zero cells return before the first cell's left edge is read, because no cell record exists
  // then.
  if (n == 0) return true;
  Bytes b(image_);
  const std::size_t limit =
      std::min({static_cast<std::size_t>(std::max(rows_, 0)), heights.size(), faces.size()});
  // The left edge of cell 0 marks the stub column; every cell sharing that edge counts as a stub
  // cell.
  const std::uint16_t stubEdge = le::u16(b, static_cast<std::size_t>(cellAddr_) + 2);
  int skipped = 0;
  std::size_t k = 0;
  for (std::int32_t i = 0; i < n && k < limit; ++i) {
    auto cell = static_cast<std::size_t>(cellAddr_ + static_cast<std::int64_t>(i) * layoutCellSize);
    if (le::u16(b, cell + 2) != stubEdge) continue;
    // Example: with rows_ 3 and stub cells at 0, 4, 8, 12 and 16, cells 0 and 4 are skipped and
    // entries 0 to 2 are filled from cells 8, 12 and 16. Entries at and beyond k keep their old
    // values.
    if (skipped < 2) {
      ++skipped;
      continue;
    }
    auto attr = static_cast<std::size_t>(attrAddr_ + static_cast<std::int64_t>(i) * layoutAttributeSize);
    // Offsets 4 and 6 are the fontHeight and faceCode fields, as readAttribute decodes them.
    heights[k] = le::i16(b, attr + 4);
    faces[k] = le::i16(b, attr + 6);
    ++k;
  }
  return true;
}

// --- writing ---------------------------------------------------------------

int TDOSRead::SethengStartAddr() {
  // Each Set...Addr records the current position as a section start for saveTableHead, so it must
  // be called right before that section's first Save.
  lineAddr_ = pos_;
  return 1;
}
int TDOSRead::SetBaseStructAddr() {
  cellAddr_ = pos_;
  return 1;
}
int TDOSRead::SetexpandStructAddr() {
  attrAddr_ = pos_;
  return 1;
}
int TDOSRead::SetotherAddr() {
  itemAddr_ = pos_;
  return 1;
}
int TDOSRead::SetEditBoxAddr(int count) {
  boxAddr_ = pos_;
  // Box records go at the position, while their texts go at textRunAddr_, just past room for count
  // records. Example: position 1000 and count 3 put the first text at 1096. Saving more than count
  // boxes would write records over those texts.
  textRunAddr_ = pos_ + static_cast<std::int64_t>(layoutTextBoxSize) * std::max(count, 0);
  return 1;
}
int TDOSRead::SettextAddr() {
  // This jumps the position past all box texts, so it must follow the last SaveEditBoxs. The
  // resize makes the image reach the position even when no text was written.
  pos_ = textRunAddr_;
  if (image_.size() < static_cast<std::size_t>(pos_)) image_.resize(static_cast<std::size_t>(pos_), 0);
  textAddr_ = pos_;
  return 1;
}

int TDOSRead::SaveHeng(const hengStruct& r) {
  std::array<std::uint8_t, layoutLineSize> b{};
  le::put16(b, 0, r.left);
  le::put16(b, 2, r.right);
  le::put16(b, 4, r.y);
  le::put16(b, 6, r.reserved);
  le::put16(b, 8, r.firstBelow);
  le::put16(b, 10, r.firstAbove);
  append(b);
  return 1;
}

int TDOSRead::SaveBaseCell(const baseStruct& r) {
  std::array<std::uint8_t, layoutCellSize> b{};
  le::put16(b, 0, r.cellNo);
  le::put16(b, 2, r.left);
  le::put16(b, 4, r.top);
  le::put16(b, 6, r.right);
  le::put16(b, 8, r.bottom);
  le::put16(b, 10, r.nextBottom);
  le::put16(b, 12, r.prevBottom);
  le::put16(b, 14, r.nextTop);
  le::put16(b, 16, r.prevTop);
  append(b);
  return 1;
}

int TDOSRead::SaveExpandCell(const Ver100_expandStruct& r) {
  std::array<std::uint8_t, layoutAttributeSize> b{};
  // cellNo at offset 0 is never written and stays zero. Offsets 12 and 14 get fixed values rather
  // than valueB and valueC.
  le::put16(b, 2, r.fontSize);
  le::put16(b, 4, r.fontHeight);
  le::put16(b, 6, r.faceCode);
  le::put16(b, 8, r.alignCode);
  le::put16(b, 10, r.valueA);
  le::put16(b, 12, 15);
  le::put16(b, 14, 0);
  le::put16(b, 16, r.valueD);
  b[18] = static_cast<std::uint8_t>(r.topType & 0xFF);
  b[19] = static_cast<std::uint8_t>(r.bottomType & 0xFF);
  b[20] = static_cast<std::uint8_t>(r.leftType & 0xFF);
  b[21] = static_cast<std::uint8_t>(r.rightType & 0xFF);
  le::put16(b, 22, r.reserved22);
  le::put16(b, 87, r.valueE);
  le::put16(b, 89, r.valueF);
  le::put16(b, 91, r.reserved91);
  le::put16(b, 93, r.reserved93);
  append(b);
  return 1;
}

int TDOSRead::SaveEditBoxs(const editBox& r, std::string_view text) {
  // A negative textLength writes no text. Example: textLength 5 with text "ab" stores ab and three
  // NULs, while textLength 2 with "abcd" stores ab.
  const std::size_t len = static_cast<std::size_t>(std::max<std::int16_t>(r.textLength, 0));
  std::vector<std::uint8_t> t(len, 0);
  if (len > 0 && !text.empty()) std::memcpy(t.data(), text.data(), std::min(len, text.size()));
  // The offset is captured before textRunAddr_ advances, so it points at this box's own text.
  const std::int64_t textOffset = textRunAddr_;
  PutToMem(textRunAddr_, t);
  textRunAddr_ += static_cast<std::int64_t>(len);

  std::array<std::uint8_t, layoutTextBoxSize> b{};
  le::put16(b, 0, r.left);
  le::put16(b, 2, r.top);
  le::put16(b, 4, r.right);
  le::put16(b, 6, r.bottom);
  // The four border types get a fixed value and offset 18 gets 1, whatever the record holds.
  // fontHeight goes to both 22 and 24, and the reader takes it from 24.
  for (std::size_t i = 0; i < 4; ++i) le::put16(b, 8 + 2 * i, 4);
  le::put16(b, 16, r.alignCode);
  le::put16(b, 18, 1);
  le::put16(b, 20, r.faceCode);
  le::put16(b, 22, r.fontHeight);
  le::put16(b, 24, r.fontHeight);
  le::put16(b, 26, static_cast<std::int32_t>(len));
  le::puti32(b, 28, static_cast<std::int32_t>(textOffset));
  append(b);
  return 1;
}

int TDOSRead::SaveText(const dataHead& h, std::string_view text) {
  std::array<std::uint8_t, layoutDataHeadSize> b{};
  le::put16(b, 0, h.cellNo);
  le::put16(b, 2, h.kind);
  le::put16(b, 4, h.flag);
  le::put16(b, 6, h.length);
  append(b);
  // The text gets exactly head.length bytes, padded or cut like the box texts, so the next head
  // starts right behind it.
  const std::size_t len = static_cast<std::size_t>(std::max<std::int16_t>(h.length, 0));
  std::vector<std::uint8_t> t(len, 0);
  if (len > 0 && !text.empty()) std::memcpy(t.data(), text.data(), std::min(len, text.size()));
  append(t);
  return 1;
}

int TDOSRead::SaveOtherInput(const dataHead& h, const others& r) {
  std::array<std::uint8_t, layoutDataHeadSize> hb{};
  le::put16(hb, 0, h.cellNo);
  le::put16(hb, 2, h.kind);
  le::put16(hb, 4, h.flag);
  le::put16(hb, 6, h.length);
  // head.length is written as given, but readOther ignores it and steps by the fixed item size; it
  // keeps reading only while head.kind is dataKindItem.
  append(hb);
  std::array<std::uint8_t, layoutItemSize> b{};
  // Bytes 10, 16, 89 and 90 stay zero from the value-initialised buffer.
  putText(b, 0, r.code, 10);
  b[11] = static_cast<std::uint8_t>(r.typeLetter & 0xFF);
  le::put16(b, 12, r.width);
  le::put16(b, 14, r.decimals);
  putText(b, 17, r.name, 31);
  putText(b, 58, r.unit, 31);
  le::put16(b, 91, r.nameX);
  le::put16(b, 93, r.nameY);
  le::put16(b, 95, r.nameEndX);
  le::put16(b, 97, r.nameEndY);
  le::put16(b, 99, r.unitX);
  le::put16(b, 101, r.unitY);
  append(b);
  return 1;
}

int TDOSRead::saveTableHead(const tableHead& h, float customWidth, float customHeight) {
  // The position becomes the file length, so this must be the last write; any later append would
  // fall outside GetMem.
  savedLength_ = pos_;
  std::array<std::uint8_t, layoutHeadSize> b{};
  putText(b, 0, h.headText, 65);
  le::put16(b, 66, h.formatWord);
  le::puti32(b, 68, static_cast<std::int32_t>(savedLength_));
  le::put16(b, 72, h.cellCount);
  le::put16(b, 74, h.lineCount);
  le::put16(b, 76, h.textBoxCount);
  le::puti32(b, 82, static_cast<std::int32_t>(lineAddr_));
  le::puti32(b, 86, static_cast<std::int32_t>(cellAddr_));
  le::puti32(b, 90, static_cast<std::int32_t>(attrAddr_));
  le::puti32(b, 94, static_cast<std::int32_t>(textAddr_));
  le::puti32(b, 118, static_cast<std::int32_t>(boxAddr_));
  le::put16(b, 205, h.itemCount);
  le::puti32(b, 207, static_cast<std::int32_t>(itemAddr_));
  // Both print blocks share the orientation, margins, centring and spares of h; only zoom and
  // paper differ between them.
  auto block = [&](std::size_t at, double zoom, std::int32_t paper) {
    le::put16(b, at, h.orientation);
    le::putf64(b, at + 2, zoom);
    le::put16(b, at + 10, paper);
    for (std::size_t i = 0; i < 6; ++i) le::putf32(b, at + 12 + 4 * i, h.margins[i]);
    le::put16(b, at + 36, h.centring);
    le::put16(b, at + 38, h.spare1);
    le::put16(b, at + 40, h.spare2);
  };
  block(newBlock, h.zoom, h.paperCode);
  // The old block gets the zoom scaled by 75 / 96 and always paper code 11, which the reader maps
  // to 39.
  block(oldBlock, h.zoom * oldZoomFactor, 11);
  le::putf32(b, 253, customWidth);
  le::putf32(b, 257, customHeight);
  // This overwrites the zeroed placeholder that NewMem reserved.
  PutToMem(0, b);
  return 1;
}
