// Damaged data and memo files are refused with an error code: no crash, no
// read past the end, and nothing written to them.
#include <gtest/gtest.h>

#include <filesystem>

#include "dbf_test_util.h"

namespace {

using dbftest::TempDir;

// A good file: CODE C(4), V N(6,2), NOTE M, two records with memos.
void writeGood(Code4& code, const std::string& path) {
  // The memo field is declared 10 wide, so each record is 1 + 4 + 6 + 10 = 21 bytes. The later
  // offset constants and the expected file size depend on this layout. The nullptr entry ends the
  // field list.
  FIELD4INFO f[] = {{"CODE", 'C', 4, 0}, {"V", 'N', 6, 2}, {"NOTE", 'M', 10, 0}, {nullptr, 0, 0, 0}};
  Data4* d = d4create(code, path.c_str(), f);
  ASSERT_NE(d, nullptr);
  // Two records are filled the same way, so the memo file holds one memo per record. Record 1's
  // memo pointer is the one the pointer cases overwrite.
  for (const char* c : {"A", "B"}) {
    d4appendBlank(d);
    d4fieldJ(d, 1)->assign(c);
    d4fieldJ(d, 2)->assignDouble(1.5);
    Field4memo(*d, 3).assign(std::string("memo of ") + c);
  }
  // Closing puts the header, records and memos on disk, so readFile in the tests sees complete
  // files.
  d4close(d);
}

// Writes v into s little-endian, four bytes from at, overwriting what is there; at + 3 must lie
// inside s. v = 3 gives 03 00 00 00, the layout of the record count at offset 4.
void put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = static_cast<char>(v >> (8 * i));
}
// The two-byte form, used at offset 8 for the header length and at offset 10 for the record
// length.
void put16(std::string& s, std::size_t at, std::uint16_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}

// Header: 32 + 3 * 32 + 1 = 129 bytes; record 1 + 4 + 6 + 10 = 21 bytes.
constexpr std::size_t kField1 = 32, kField2 = 64, kTerminator = 128, kRecords = 129;

// Each case writes a fresh good pair of files and damages the bytes in memory, then writes them
// back. Open must fail with the case's code and report exactly once. Both files must stay byte for
// byte as written.
TEST(DbfDamagedFiles, RefusedAtOpenAndLeftUntouched) {
  struct Case {
    const char* why;
    // damage edits the data and memo bytes in place. code is the errorCode the open must leave.
    // removeMemo deletes the memo file instead of rewriting it.
    std::function<void(std::string& dbf, std::string& fpt)> damage;
    int code;
    bool removeMemo = false;
  };
  // Descriptor bytes used below: +11 is the type, +16 the width, +17 the decimals. With two
  // records the file is 172 bytes, so a count of 3 would need 193 bytes.
  const std::vector<Case> cases = {
      {"empty file", [](std::string& d, std::string&) { d.clear(); }, dbf::kErrData},
      {"short header", [](std::string& d, std::string&) { d.resize(20); }, dbf::kErrData},
      {"header cut inside the field descriptors", [](std::string& d, std::string&) { d.resize(100); },
       dbf::kErrData},
      {"unknown version", [](std::string& d, std::string&) { d[0] = '\x99'; }, dbf::kErrData},
      {"header length past the end", [](std::string& d, std::string&) { put16(d, 8, 60000); }, dbf::kErrData},
      {"header length too small", [](std::string& d, std::string&) { put16(d, 8, 40); }, dbf::kErrData},
      {"record length too large", [](std::string& d, std::string&) { put16(d, 10, 22); }, dbf::kErrData},
      {"record length too small", [](std::string& d, std::string&) { put16(d, 10, 1); }, dbf::kErrData},
      {"record count larger than the file", [](std::string& d, std::string&) { put32(d, 4, 3); },
       dbf::kErrData},
      {"huge record count", [](std::string& d, std::string&) { put32(d, 4, 0xFFFFFFFFu); }, dbf::kErrData},
      {"no terminator", [](std::string& d, std::string&) { d[kTerminator] = ' '; }, dbf::kErrData},
      {"unknown field type", [](std::string& d, std::string&) { d[kField1 + 11] = 'Q'; }, dbf::kErrFieldType},
      {"empty field name", [](std::string& d, std::string&) { d[kField1] = '\0'; }, dbf::kErrData},
      {"field width zero", [](std::string& d, std::string&) { d[kField2 + 16] = 0; }, dbf::kErrData},
      {"decimals not below the width", [](std::string& d, std::string&) { d[kField2 + 17] = 6; },
       dbf::kErrData},
      {"date field of 7 bytes",
       [](std::string& d, std::string&) {
         // Retypes the second descriptor as a date of width 7 with no decimals, and also rewrites
         // the record length at offset 10.
         d[kField2 + 11] = 'D';
         d[kField2 + 16] = 7;
         d[kField2 + 17] = 0;
         put16(d, 10, 20);
       },
       dbf::kErrData},
      {"memo file missing", [](std::string&, std::string&) {}, dbf::kErrOpen, true},
      {"memo file cut short", [](std::string&, std::string& m) { m.resize(100); }, dbf::kErrData},
      {"memo block size zero", [](std::string&, std::string& m) { m[6] = m[7] = 0; }, dbf::kErrData},
  };
  // Every case gets its own directory and settings object, so damage or error state cannot carry
  // over into the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    Code4 code;
    dbftest::quiet(code);
    writeGood(code, dir.file("T.DBF"));
    std::string dbfBytes = dbftest::readFile(dir.file("T.DBF"));
    std::string fptBytes = dbftest::readFile(dir.file("T.FPT"));
    // 129 header bytes, plus 2 records of 21, plus 1 end byte, gives 172. This confirms the
    // offsets the cases edit before any damage is done.
    ASSERT_EQ(dbfBytes.size(), kRecords + 2 * 21 + 1);
    c.damage(dbfBytes, fptBytes);
    dbftest::writeFile(dir.file("T.DBF"), dbfBytes);
    // With the memo file gone the open is expected to fail with kErrOpen, and only the data file
    // is compared afterwards.
    if (c.removeMemo) ::unlink(dir.file("T.FPT").c_str());
    else dbftest::writeFile(dir.file("T.FPT"), fptBytes);

    int reported = 0;
    // quiet set errOff to 1 and errOpen to 0. Clearing errOff alone shows whether damage is still
    // reported while open errors stay off.
    dbf::setErrorReporter([&](Code4&, int, const char*, const char*, const char*) { ++reported; });
    code.errOff = 0;
    EXPECT_EQ(d4open(code, dir.file("T.DBF").c_str()), nullptr);
    EXPECT_EQ(code.errorCode, c.code);
    EXPECT_EQ(reported, 1) << "a damaged file is reported even with open errors silenced";
    // The reporter captures this iteration's local counter by reference, so it is removed before
    // that counter goes out of scope.
    dbf::setErrorReporter(nullptr);
    code.initUndo();
    // The data file must equal the damaged bytes written just before, which proves the failed open
    // wrote nothing.
    EXPECT_EQ(dbftest::readFile(dir.file("T.DBF")), dbfBytes);
    if (!c.removeMemo) {
      EXPECT_EQ(dbftest::readFile(dir.file("T.FPT")), fptBytes);
    }
  }
}

// These damages pass the checks at open. Reading record 1's memo must give an empty string and
// kErrData. Record 2's memo must still read, and neither file may change.
TEST(DbfDamagedFiles, BadMemoPointersAreRefusedWhenRead) {
  struct Case {
    const char* why;
    std::function<void(std::string& dbf, std::string& fpt)> damage;
  };
  // Record 1's memo pointer lives at 129 + 1 + 4 + 6.
  const std::size_t pointer = kRecords + 11;
  // Each replacement is exactly 10 bytes, so the record keeps its width. With 64-byte blocks,
  // block 1 starts at byte 64, inside the 512-byte memo header.
  const std::vector<Case> cases = {
      {"pointer past the end", [&](std::string& d, std::string&) { d.replace(pointer, 10, "     99999"); }},
      {"pointer into the header", [&](std::string& d, std::string&) { d.replace(pointer, 10, "         1"); }},
      {"pointer that is no number", [&](std::string& d, std::string&) { d.replace(pointer, 10, "     12x45"); }},
      {"length past the end",
       [](std::string&, std::string& m) {
         // The first memo starts right after the 512-byte header. Its 4-byte type precedes a
         // big-endian 4-byte length, so byte 516 is the length's high byte.
         m[512 + 4] = '\x7F';  // first block's length: about 2 GB
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    Code4 code;
    dbftest::quiet(code);
    writeGood(code, dir.file("T.DBF"));
    std::string dbfBytes = dbftest::readFile(dir.file("T.DBF"));
    std::string fptBytes = dbftest::readFile(dir.file("T.FPT"));
    c.damage(dbfBytes, fptBytes);
    dbftest::writeFile(dir.file("T.DBF"), dbfBytes);
    dbftest::writeFile(dir.file("T.FPT"), fptBytes);

    Data4* d = d4open(code, dir.file("T.DBF").c_str());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4top(d), 0);
    EXPECT_EQ(Field4memo(*d, "NOTE").str(), "");
    EXPECT_EQ(code.errorCode, dbf::kErrData);
    // Clears the error so the next check shows that record 2 raises none of its own.
    error4set(&code, 0);
    EXPECT_EQ(d4skip(d, 1), 0);
    EXPECT_EQ(Field4memo(*d, "NOTE").str(), "memo of B") << "the other record's memo is fine";
    EXPECT_EQ(code.errorCode, 0);
    d4close(d);
    // Reading a bad memo and closing must not write to either file.
    EXPECT_EQ(dbftest::readFile(dir.file("T.DBF")), dbfBytes);
    EXPECT_EQ(dbftest::readFile(dir.file("T.FPT")), fptBytes);
  }
}

// The memo file's next-free pointer is only a hint: one far past the end of
// the file (damaged) must not make a new memo land gigabytes out.
TEST(DbfDamagedFiles, NewMemosGoToTheEndOfTheMemoFileWhateverItsHeaderSays) {
  TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  writeGood(code, dir.file("T.DBF"));
  std::string fptBytes = dbftest::readFile(dir.file("T.FPT"));
  const std::size_t sizeBefore = fptBytes.size();
  // Only the first 4 bytes, the next-free block number, are overwritten; the block size and both
  // memos stay intact.
  fptBytes.replace(0, 4, std::string("\x90\x00\x00\x0A", 4));  // big-endian block number: 150 GB out
  dbftest::writeFile(dir.file("T.FPT"), fptBytes);

  Data4* d = d4open(code, dir.file("T.DBF").c_str());
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d4top(d), 0);
  // Record 1's old memo, 9 bytes plus an 8-byte head, fits one 64-byte block. 700 + 8 = 708 bytes
  // needs 12 blocks (768 bytes), so the memo cannot be rewritten in place and new blocks are
  // taken.
  const std::string longer(700, 'm');
  EXPECT_EQ(Field4memo(*d, "NOTE").assign(longer), 0);
  EXPECT_EQ(d4close(d), 0);
  // 768 new bytes stay under the 1024 margin. A memo placed at the header's block number would
  // grow the file far beyond it.
  EXPECT_LE(std::filesystem::file_size(dir.file("T.FPT")), sizeBefore + 1024);

  d = d4open(code, dir.file("T.DBF").c_str());
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d4top(d), 0);
  // After reopening, the long memo reads back from wherever it landed, and record 2's memo is
  // unharmed.
  EXPECT_EQ(Field4memo(*d, "NOTE").str(), longer);
  EXPECT_EQ(d4skip(d, 1), 0);
  EXPECT_EQ(Field4memo(*d, "NOTE").str(), "memo of B");
  d4close(d);
}

}  // namespace
