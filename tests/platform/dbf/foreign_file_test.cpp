// Files other DBF tools write: their version bytes, dBASE memo files, and
// files the engine may only read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dbf_test_util.h"

namespace {

using dbftest::TempDir;

void put16(std::string& s, std::size_t at, std::uint16_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = static_cast<char>(v >> (8 * i));
}

TEST(DbfForeignFiles, OtherToolsVersionBytesAreRead) {
  // Other tools' version bytes with the same fields: dBASE III, FoxPro with
  // memo, Visual FoxPro (with its 263-byte trailer and 4-byte memo pointers).
  TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  FIELD4INFO f[] = {{"CODE", 'C', 4, 0}, {"V", 'N', 6, 2}, {nullptr, 0, 0, 0}};
  Data4* d = d4create(code, dir.file("P.DBF").c_str(), f);
  d4appendBlank(d);
  d4fieldJ(d, 1)->assign("ok");
  d4close(d);
  const std::string plain = dbftest::readFile(dir.file("P.DBF"));
  for (unsigned char version : {0x03, 0x83, 0x8B, 0xF5, 0x30}) {
    SCOPED_TRACE(int(version));
    std::string bytes = plain;
    bytes[0] = static_cast<char>(version);
    if (version == 0x30) {
      // Visual FoxPro: 263 bytes after the terminator.
      std::size_t term = 32 + 2 * 32;
      bytes.insert(term + 1, std::string(263, '\0'));
      put16(bytes, 8, static_cast<std::uint16_t>(term + 1 + 263));
    }
    dbftest::writeFile(dir.file("V.DBF"), bytes);
    Data4* v = d4open(code, dir.file("V.DBF").c_str());
    ASSERT_NE(v, nullptr);
    d4top(v);
    EXPECT_EQ(d4fieldJ(v, 1)->str(), "ok  ");
    d4close(v);
  }
}

// A dBASE data file with one memo field M and two records pointing at blocks 1 and 2.
std::string dbaseWithMemo(unsigned char version) {
  std::string h(32, '\0');
  h[0] = static_cast<char>(version);
  put32(h, 4, 2);
  put16(h, 8, 32 + 32 + 1);
  put16(h, 10, 11);
  std::string f(32, '\0');
  f[0] = 'M';
  f[11] = 'M';
  f[16] = 10;
  return h + f + "\x0D" + "          1" + "          2" + "\x1A";
}

TEST(DbfForeignFiles, DbaseMemoFilesAreRead) {
  struct Case {
    const char* why;
    unsigned char version;
    std::string dbt;
  };
  std::string three(512, '\0');
  put32(three, 0, 3);
  three += std::string("first memo\x1A\x1A", 12) + std::string(500, '\0');
  three += "second memo, no end mark";
  std::string four(512, '\0');
  put32(four, 0, 3);
  put16(four, 20, 512);
  std::string block1 = std::string("\xFF\xFF\x08\x00", 4) + std::string(4, '\0') + "first memo";
  put32(block1, 4, 8 + 10);
  four += block1 + std::string(512 - block1.size(), '\0');
  std::string block2 = std::string("\xFF\xFF\x08\x00", 4) + std::string(4, '\0') + "second memo, no end mark";
  put32(block2, 4, static_cast<std::uint32_t>(block2.size()));
  four += block2;
  const std::vector<Case> cases = {{"dBASE III", 0x83, three}, {"dBASE IV", 0x8B, four}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dbftest::writeFile(dir.file("MEMO.DBF"), dbaseWithMemo(c.version));
    dbftest::writeFile(dir.file("memo.dbt"), c.dbt);
    Code4 code;
    dbftest::quiet(code);
    Data4* d = d4open(code, dir.file("MEMO.DBF").c_str());
    ASSERT_NE(d, nullptr) << code.errorCode;
    d4top(d);
    EXPECT_EQ(Field4memo(*d, 1).str(), "first memo");
    d4skip(d, 1);
    EXPECT_EQ(Field4memo(*d, 1).str(), "second memo, no end mark");
    EXPECT_EQ(code.errorCode, 0);
    // These memo files are only read.
    EXPECT_EQ(Field4memo(*d, 1).assign("new"), dbf::kErrWrite);
    d4close(d);
    EXPECT_EQ(dbftest::readFile(dir.file("memo.dbt")), c.dbt);
  }
}

TEST(DbfForeignFiles, ReadOnlyFileRefusesChangesAndStillNavigates) {
  TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  d4close(dbftest::codesTable(code, dir.file("RO.DBF"), {{"A", 1}, {"B", 2}}));
  // A file without write permission is opened for reading only; so is every
  // file while the settings object says so (root may write anything).
  ::chmod(dir.file("RO.DBF").c_str(), 0444);
  code.readOnly = 1;
  const std::string before = dbftest::readFile(dir.file("RO.DBF"));
  Data4* d = d4open(code, dir.file("RO.DBF").c_str());
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d4top(d), 0);
  EXPECT_EQ(d4fieldJ(d, 1)->assign("Z"), dbf::kErrWrite);
  EXPECT_EQ(d4fieldJ(d, 3)->assignDouble(5), dbf::kErrWrite);
  EXPECT_EQ(d4delete(d), dbf::kErrWrite);
  EXPECT_EQ(d4appendBlank(d), dbf::kErrWrite);
  EXPECT_EQ(d4pack(d), dbf::kErrWrite);
  EXPECT_EQ(text::trim(d4fieldJ(d, 1)->str()), "A");
  EXPECT_EQ(d4skip(d, 1), 0);
  EXPECT_EQ(text::trim(d4fieldJ(d, 1)->str()), "B");
  d4close(d);
  EXPECT_EQ(dbftest::readFile(dir.file("RO.DBF")), before);
}

}  // namespace
