#pragma once
// The directory entry and the trailer of a package image, and their byte
// forms. A package image is the member files back to back from offset 0, then
// one 76-byte entry per member in member order, then the 423-byte trailer
// ending at the last byte. Texts are GB2312, NUL-terminated inside their
// width with the rest of the width zero; integers little-endian.
#include <cstddef>
#include <cstdint>
#include <string>

// One member: table code (7), year (5), period (3), member name (12), offset
// (int32), length (int32), table name (41). Entry 0, the table list, carries
// only its name, offset and length.
struct packEntry {
  std::string tableCode;
  std::string year;
  std::string period;
  std::string memberName;
  std::int32_t offset = 0;
  std::int32_t length = 0;
  std::string tableName;
};

// Kind text (256), entry count (int16, entry 0 included), version (int16,
// written 1, never tested) and the sending unit's registration fields 1 to 9.
struct packTrailer {
  std::string kind;
  std::int16_t count = 0;
  std::int16_t version = 1;
  std::string unitCode;  // 10
  std::string unitName;  // 41
  std::string level;     // 2
  std::string field4;    // 7, carried, never shown
  std::string address;   // 41
  std::string postcode;  // 7
  std::string phone;     // 21
  std::string fax;       // 21
  std::string contact;   // 13
};

namespace package {

inline constexpr int entrySize = 76;
inline constexpr int trailerSize = 423;
inline constexpr int kindWidth = 256;
inline constexpr int memberNameWidth = 12;
// The directory's room: the table list and 1022 data members.
inline constexpr int maxEntries = 1023;
// Widths of the nine unit slots of the trailer, in field order.
inline constexpr int unitWidths[9] = {10, 41, 2, 7, 41, 7, 21, 21, 13};

// The nine unit slots of a trailer in field order (1 to 9).
std::string* unitSlot(packTrailer& trailer, int field);
const std::string* unitSlot(const packTrailer& trailer, int field);

// Byte forms. Texts longer than their width less one are cut, never inside a
// double-byte character. Reading takes a text up to its first NUL (or the
// whole width when it has none).
void writeEntry(const packEntry& entry, std::uint8_t* out);
packEntry readEntry(const std::uint8_t* in);
void writeTrailer(const packTrailer& trailer, std::uint8_t* out);
packTrailer readTrailer(const std::uint8_t* in);

}  // namespace package
