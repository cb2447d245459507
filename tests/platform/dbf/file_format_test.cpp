// Byte-exact layout of the files the engine writes.
#include <gtest/gtest.h>

#include "dbf_test_util.h"

namespace {

using dbftest::TempDir;

// Builds one 32-byte descriptor. The name is zero-padded from byte 0, the type sits at 11, the
// little-endian offset within the record at 12 to 15, the width at 16 and the decimals at 17. All
// other bytes are zero.
std::string descriptor(const char* name, char type, std::uint32_t offset, int len, int dec) {
  std::string d(32, '\0');
  for (std::size_t i = 0; name[i]; ++i) d[i] = name[i];
  d[11] = type;
  for (int i = 0; i < 4; ++i) d[12 + std::size_t(i)] = static_cast<char>(offset >> (8 * i));
  d[16] = static_cast<char>(len);
  d[17] = static_cast<char>(dec);
  return d;
}

// The data file stores its numbers low byte first. be32 gives the high-byte-first order of the
// memo file's header and block heads.
std::string le32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[std::size_t(i)] = static_cast<char>(v >> (8 * i));
  return s;
}

std::string be32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[std::size_t(i)] = static_cast<char>(v >> (8 * (3 - i)));
  return s;
}

TEST(DbfFileFormat, StandardHeaderFieldDescriptorsRecordsAndEndMark) {
  TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  FIELD4INFO f[] = {{"code", 'C', 4, 0}, {"V", 'N', 6, 2}, {"D", 'D', 8, 0}, {"L", 'L', 1, 0}, {nullptr, 0, 0, 0}};
  Data4* d = d4create(code, dir.file("G.DBF").c_str(), f);
  ASSERT_NE(d, nullptr);
  d4appendBlank(d);
  d4fieldJ(d, 1)->assign("AB");
  d4fieldJ(d, 2)->assignDouble(1.5);
  d4fieldJ(d, 3)->assign("20240131");
  d4fieldJ(d, 4)->assign("T");
  d4appendBlank(d);
  d4delete(d);
  d4close(d);

  std::string got = dbftest::readFile(dir.file("G.DBF"));
  ASSERT_GE(got.size(), 4u);
  std::string want;
  want += '\x03';
  // Bytes 1 to 3 are copied from the output because they hold the write date. The month is checked
  // separately below.
  want += got.substr(1, 3);  // date of last update
  want += le32(2);
  want += std::string("\xA1\x00", 2);  // header length 32 + 4 * 32 + 1
  want += std::string("\x14\x00", 2);  // record length 1 + 4 + 6 + 8 + 1
  want += std::string(16, '\0');
  want += '\0';    // no production index
  want += '\x7A';  // code page mark: GBK
  want += std::string(2, '\0');
  // Each offset counts the deletion flag and the fields before it: 1, then 1 + 4 = 5, 5 + 6 = 11,
  // and 11 + 8 = 19.
  want += descriptor("CODE", 'C', 1, 4, 0);
  want += descriptor("V", 'N', 5, 6, 2);
  want += descriptor("D", 'D', 11, 8, 0);
  want += descriptor("L", 'L', 19, 1, 0);
  want += '\x0D';
  // Record 1: a blank deletion flag, "AB" padded to 4, 1.5 as "  1.50" in N(6,2), the date, then
  // "T".
  want += " AB    1.5020240131T";
  // The deleted record 2 carries '*' as its flag, and all its fields are blank.
  want += "*                   ";
  want += '\x1A';
  EXPECT_EQ(got, want);
  // Byte 2 is the month of the date in bytes 1 to 3.
  EXPECT_GE(static_cast<unsigned char>(got[2]), 1);
  EXPECT_LE(static_cast<unsigned char>(got[2]), 12);
}

TEST(DbfFileFormat, MemoFileHeaderBlocksAndPointers) {
  TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  FIELD4INFO f[] = {{"M", 'M', 10, 0}, {nullptr, 0, 0, 0}};
  Data4* d = d4create(code, dir.file("MEMO.DBF").c_str(), f);
  ASSERT_NE(d, nullptr);
  const std::string first(100, 'a');  // 108 bytes with its block head: two 64-byte blocks
  const std::string second = "b";
  d4appendBlank(d);
  Field4memo(*d, 1).assign(first);
  d4appendBlank(d);
  Field4memo(*d, 1).assign(second);
  d4appendBlank(d);  // no memo
  // Rewritten shorter: stays in its blocks.
  d4go(d, 1);
  Field4memo(*d, 1).assign("short");
  d4close(d);

  std::string dbf = dbftest::readFile(dir.file("MEMO.DBF"));
  EXPECT_EQ(static_cast<unsigned char>(dbf[0]), 0xF5);
  const std::size_t records = 32 + 32 + 1;
  // Pointers are 10 right-aligned digits, and each substr starts at a record's flag byte. The
  // 512-byte header is blocks 0 to 7, so memo 1 (108 bytes) takes blocks 8 and 9 and memo 2 takes
  // block 10.
  EXPECT_EQ(dbf.substr(records, 11), "          8");
  EXPECT_EQ(dbf.substr(records + 11, 11), "         10");
  EXPECT_EQ(dbf.substr(records + 22, 11), "           ");

  std::string fpt = dbftest::readFile(dir.file("MEMO.FPT"));
  std::string want = be32(11);                                // next free block
  want += std::string("\x00\x00\x00\x40", 4);                 // block size 64
  want += std::string(504, '\0');
  // Block 8's head is type 1 and length 5. The bytes past "short" are the old memo's, left as they
  // were.
  want += be32(1) + be32(5) + "short" + std::string(100 - 5, 'a');  // old bytes beyond the length stay
  want += std::string(128 - 108, '\0');
  want += be32(1) + be32(1) + "b" + std::string(64 - 9, '\0');
  EXPECT_EQ(fpt, want);
}

}  // namespace
