/*
 * Parses and checks a DBF header read through a file descriptor, and builds header bytes for a new
 * file. readTableHeader() reads the fixed 32 bytes, maps the version byte to a memo kind, then
 * reads the whole header and walks its 32-byte field descriptors up to the 0x0D terminator. It
 * checks each name, type, length and decimals and gives each field its offset after the one-byte
 * deletion mark. Finally it checks that the lengths add up to the record length and that the
 * records fit in the file. buildTableHeader() writes the same layout, and stampHeaderDate() fills
 * its date bytes.
 */
#include "platform/dbf/table_header.h"

#include <unistd.h>

#include <ctime>

#include "platform/dbf/byte_order.h"
#include "platform/dbf/codes.h"

namespace dbf {

namespace {

// pread reads at absolute offsets, leaving the descriptor's position alone. Short reads are
// continued, and an error or end of file (r == 0) returns false instead of looping.
bool readAt(int fd, std::uint64_t offset, unsigned char* buf, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd, buf + done, n - done, static_cast<off_t>(offset + done));
    if (r <= 0) return false;
    done += static_cast<std::size_t>(r);
  }
  return true;
}

bool isVisualFoxPro(std::uint8_t v) { return v == 0x30 || v == 0x31 || v == 0x32; }

}  // namespace

int readTableHeader(int fd, std::uint64_t fileSize, TableHeader& h, std::string& reason) {
  // Fewer than 32 bytes cannot hold the fixed part.
  if (fileSize < 32) {
    reason = "short header";
    return kErrData;
  }
  unsigned char head[32];
  if (!readAt(fd, 0, head, sizeof head)) {
    reason = "header cannot be read";
    return kErrRead;
  }
  // Resetting h keeps fields from an earlier call from piling up in h.fields.
  h = TableHeader{};
  h.version = head[0];
  switch (h.version) {
    case 0x02:
    case 0x03:
      h.memo = MemoKind::None;
      break;
    case 0x30:
    case 0x31:
    case 0x32:
    case 0xF5:
    case 0xFB:
      h.memo = MemoKind::Fpt;
      break;
    case 0x83:
      h.memo = MemoKind::Dbt3;
      break;
    case 0x8B:
      h.memo = MemoKind::Dbt4;
      break;
    default:
      reason = "unknown version byte";
      return kErrData;
  }
  // All little-endian: record count in bytes 4..7, header length in 8..9, record length in 10..11,
  // code page in byte 29.
  h.recordCount = getLe32(head + 4);
  h.headerLength = getLe16(head + 8);
  h.recordLength = getLe16(head + 10);
  h.codePage = head[29];
  // The minimum is 32 fixed bytes, one 32-byte descriptor and the terminator, which is 65.
  if (h.headerLength < 32 + 32 + 1 || h.headerLength > fileSize) {
    reason = "wrong header length";
    return kErrData;
  }
  // The record needs the deletion mark plus at least one field byte.
  if (h.recordLength < 2) {
    reason = "wrong record length";
    return kErrData;
  }
  std::vector<unsigned char> all(h.headerLength);
  if (!readAt(fd, 0, all.data(), all.size())) {
    reason = "header cannot be read";
    return kErrRead;
  }
  std::size_t pos = 32;
  int offset = 1;
  bool anyVisible = false;
  bool anyMemo = false;
  while (true) {
    // Running off the header without meeting 0x0D fails here.
    if (pos >= h.headerLength) {
      reason = "field descriptors without terminator";
      return kErrData;
    }
    if (all[pos] == 0x0D) break;
    if (pos + 32 > h.headerLength) {
      reason = "field descriptor cut short";
      return kErrData;
    }
    const unsigned char* d = all.data() + pos;
    FieldDesc f;
    std::size_t nameLen = 0;
    while (nameLen < 11 && d[nameLen] != 0) ++nameLen;
    if (nameLen == 0 || nameLen > 10) {
      reason = "bad field name";
      return kErrData;
    }
    for (std::size_t i = 0; i < nameLen; ++i) {
      if (d[i] < 0x20) {
        reason = "bad field name";
        return kErrData;
      }
    }
    f.name.assign(reinterpret_cast<const char*>(d), nameLen);
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    f.type = static_cast<char>(d[11]);
    // Lower-case type letters are accepted as their upper-case ones.
    if (f.type >= 'a' && f.type <= 'z') f.type = static_cast<char>(f.type - 'a' + 'A');
    f.len = d[16];
    f.dec = d[17];
    bool ok = true;
    switch (f.type) {
      case 'C':
        // For example, d[16] = 0x2C and d[17] = 0x01 give 0x012C = 300 bytes.
        f.len = d[16] | (d[17] << 8);  // long character fields keep the high byte in "decimals"
        f.dec = 0;
        ok = f.len >= 1;
        break;
      case 'N':
      case 'F':
        // Decimals must leave room in the length; for example, len 5 with dec 5 fails.
        ok = f.len >= 1 && f.len <= 32 && f.dec < f.len;
        if (f.dec == 0) ok = f.len >= 1 && f.len <= 32;
        break;
      case 'D':
        ok = f.len == 8 && f.dec == 0;
        break;
      case 'L':
        ok = f.len == 1;
        f.dec = 0;
        break;
      case 'M':
        // A memo pointer takes 10 bytes, or 4 only in the Visual FoxPro versions.
        ok = f.len == 10 || (f.len == 4 && isVisualFoxPro(h.version));
        f.dec = 0;
        anyMemo = true;
        break;
      case '0':
        // Visual FoxPro's null-flags system column: skipped, never shown.
        ok = isVisualFoxPro(h.version) && f.len >= 1;
        f.hidden = true;
        break;
      default:
        reason = std::string("unknown field type '") + f.type + "' of field " + f.name;
        return kErrFieldType;
    }
    if (!ok) {
      reason = "bad field descriptor of " + f.name;
      return kErrData;
    }
    // Offsets start at 1, after the deletion mark. Fields of 10 and 8 bytes get offsets 1 and 11,
    // and offset ends at 19, which must equal recordLength.
    f.offset = offset;
    offset += f.len;
    if (!f.hidden) anyVisible = true;
    h.fields.push_back(std::move(f));
    pos += 32;
  }
  if (!anyVisible) {
    reason = "no fields";
    return kErrData;
  }
  if (static_cast<std::uint32_t>(offset) != h.recordLength) {
    reason = "record length does not match the fields";
    return kErrData;
  }
  if (!anyMemo) h.memo = MemoKind::None;  // a memo flag without memo fields needs no memo file
  if (anyMemo && h.memo == MemoKind::None) {
    // A memo field in a file whose version claims none: FoxPro's layout is
    // the most common among such files.
    h.memo = MemoKind::Fpt;
  }
  // recordCount times recordLength can exceed 32 bits, for example 2^32-1 records of 65535 bytes,
  // so it is computed in 64 bits.
  std::uint64_t need = static_cast<std::uint64_t>(h.headerLength) +
                       static_cast<std::uint64_t>(h.recordCount) * h.recordLength;
  if (need > fileSize) {
    reason = "record count larger than the file";
    return kErrData;
  }
  return 0;
}

void stampHeaderDate(unsigned char* p) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  p[0] = static_cast<unsigned char>(tm.tm_year % 256);  // years since 1900
  p[1] = static_cast<unsigned char>(tm.tm_mon + 1);
  p[2] = static_cast<unsigned char>(tm.tm_mday);
}

std::vector<unsigned char> buildTableHeader(const std::vector<FieldDesc>& fields,
                                            std::uint32_t recordCount) {
  bool memo = false;
  // Starts at 1 for the deletion mark, matching the reader's offset count.
  std::uint32_t recordLength = 1;
  for (const FieldDesc& f : fields) {
    if (f.type == 'M') memo = true;
    recordLength += static_cast<std::uint32_t>(f.len);
  }
  // 32 fixed bytes, 32 per field and the terminator; three fields give 161.
  std::uint32_t headerLength = 32 + 32 * static_cast<std::uint32_t>(fields.size()) + 1;
  std::vector<unsigned char> h(headerLength, 0);
  h[0] = memo ? 0xF5 : 0x03;
  stampHeaderDate(&h[1]);
  putLe32(&h[4], recordCount);
  putLe16(&h[8], static_cast<std::uint16_t>(headerLength));
  putLe16(&h[10], static_cast<std::uint16_t>(recordLength));
  h[29] = 0x7A;  // code page mark: Chinese GBK (936)
  std::size_t pos = 32;
  for (const FieldDesc& f : fields) {
    unsigned char* d = &h[pos];
    // Names are cut to 10 bytes, leaving byte 10 zero as the name's NUL.
    for (std::size_t i = 0; i < f.name.size() && i < 10; ++i) d[i] = static_cast<unsigned char>(f.name[i]);
    d[11] = static_cast<unsigned char>(f.type);
    // The reader never reads bytes 12..15; it recomputes offsets from the lengths.
    putLe32(d + 12, static_cast<std::uint32_t>(f.offset));
    // Character lengths span bytes 16 and 17, as readTableHeader reads them back.
    if (f.type == 'C') {
      d[16] = static_cast<unsigned char>(f.len & 0xFF);
      d[17] = static_cast<unsigned char>(f.len >> 8);
    } else {
      d[16] = static_cast<unsigned char>(f.len);
      d[17] = static_cast<unsigned char>(f.dec);
    }
    pos += 32;
  }
  // The terminator is what the reader's descriptor loop stops at.
  h[pos] = 0x0D;
  return h;
}

}  // namespace dbf
