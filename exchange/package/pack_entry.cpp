/*
 * Converts entries and trailers to and from their fixed byte layouts. The put and get helpers
 * advance a cursor passed by reference, so each field lands right after the previous one. unitSlot
 * maps field numbers 1 to 9 onto the trailer's unit strings, letting the trailer functions loop
 * over them with unitWidths.
 */
#include "exchange/package/pack_entry.h"

#include "platform/text/gb2312.h"

#include <cstring>

namespace package {

namespace {

void putText(std::uint8_t*& out, const std::string& text, int width) {
  // Zeroing the whole width and cutting to width - 1 bytes leaves at least one NUL inside every
  // written field.
  std::memset(out, 0, static_cast<std::size_t>(width));
  const std::string fitted = text::cut(text, static_cast<std::size_t>(width - 1));
  std::memcpy(out, fitted.data(), fitted.size());
  out += width;
}

void putInt(std::uint8_t*& out, std::uint32_t value, int bytes) {
  // Writes the least significant byte first; 0x01020304 in 4 bytes becomes 04 03 02 01.
  for (int i = 0; i < bytes; ++i) *out++ = static_cast<std::uint8_t>(value >> (8 * i));
}

std::string getText(const std::uint8_t*& in, int width) {
  const char* p = reinterpret_cast<const char*>(in);
  std::string s(p, ::strnlen(p, static_cast<std::size_t>(width)));
  in += width;
  return s;
}

std::uint32_t getInt(const std::uint8_t*& in, int bytes) {
  std::uint32_t v = 0;
  // Rebuilds the value from the highest byte down, so 04 03 02 01 reads back as 0x01020304.
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | in[i];
  in += bytes;
  return v;
}

}  // namespace

std::string* unitSlot(packTrailer& t, int field) {
  std::string* places[9] = {&t.unitCode, &t.unitName, &t.level, &t.field4, &t.address,
                           &t.postcode, &t.phone,    &t.fax,   &t.contact};
  // Any other field number gives nullptr; the loops in this file pass only 1 to 9.
  return field >= 1 && field <= 9 ? places[field - 1] : nullptr;
}

const std::string* unitSlot(const packTrailer& t, int field) {
  return unitSlot(const_cast<packTrailer&>(t), field);
}

void writeEntry(const packEntry& e, std::uint8_t* out) {
  putText(out, e.tableCode, 7);
  putText(out, e.year, 5);
  putText(out, e.period, 3);
  putText(out, e.memberName, memberNameWidth);
  // The widths add up to 7 + 5 + 3 + 12 + 4 + 4 + 41 = 76 bytes, which is entrySize.
  putInt(out, static_cast<std::uint32_t>(e.offset), 4);
  putInt(out, static_cast<std::uint32_t>(e.length), 4);
  putText(out, e.tableName, 41);
}

packEntry readEntry(const std::uint8_t* in) {
  packEntry e;
  e.tableCode = getText(in, 7);
  e.year = getText(in, 5);
  e.period = getText(in, 3);
  e.memberName = getText(in, memberNameWidth);
  e.offset = static_cast<std::int32_t>(getInt(in, 4));
  e.length = static_cast<std::int32_t>(getInt(in, 4));
  e.tableName = getText(in, 41);
  return e;
}

void writeTrailer(const packTrailer& t, std::uint8_t* out) {
  putText(out, t.kind, kindWidth);
  // The trailer takes 256 + 2 + 2 bytes plus the unit widths, which sum to 163, giving 423 bytes.
  putInt(out, static_cast<std::uint16_t>(t.count), 2);
  putInt(out, static_cast<std::uint16_t>(t.version), 2);
  for (int f = 1; f <= 9; ++f) putText(out, *unitSlot(t, f), unitWidths[f - 1]);
}

packTrailer readTrailer(const std::uint8_t* in) {
  packTrailer t;
  t.kind = getText(in, kindWidth);
  // Count and version are stored as 16 bits and read back as signed, so stored values above 32767
  // come out negative.
  t.count = static_cast<std::int16_t>(getInt(in, 2));
  t.version = static_cast<std::int16_t>(getInt(in, 2));
  for (int f = 1; f <= 9; ++f) *unitSlot(t, f) = getText(in, unitWidths[f - 1]);
  return t;
}

}  // namespace package
