#pragma once
// The header of a DBF file: reading with every consistency check a damaged
// file needs, and building the header of a new file.
#include <cstdint>
#include <string>
#include <vector>

namespace dbf {

struct FieldDesc {
  std::string name;  // as stored (raw bytes, no NUL)
  char type = 'C';
  int len = 0;
  int dec = 0;
  int offset = 0;    // in the record, after the deletion mark
  bool hidden = false;  // a system column of a Visual FoxPro file
};

enum class MemoKind { None, Fpt, Dbt3, Dbt4 };

struct TableHeader {
  std::uint8_t version = 0x03;
  std::uint32_t recordCount = 0;
  std::uint32_t headerLength = 0;
  std::uint32_t recordLength = 0;
  std::uint8_t codePage = 0;
  MemoKind memo = MemoKind::None;
  std::vector<FieldDesc> fields;  // hidden ones included
};

// Parses and checks the header of a file of fileSize bytes, reading through
// fd. Returns 0, or kErrData / kErrFieldType / kErrRead with reason set.
int readTableHeader(int fd, std::uint64_t fileSize, TableHeader& header, std::string& reason);

// Header bytes (terminator included) of a new standard file: version 0x03,
// or 0xF5 with memo fields; code page mark 0x7A (GBK / cp936).
std::vector<unsigned char> buildTableHeader(const std::vector<FieldDesc>& fields,
                                            std::uint32_t recordCount);

// Writes the date of last update (today) into header bytes 1..3.
void stampHeaderDate(unsigned char* header3);

}  // namespace dbf
