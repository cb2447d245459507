// Text helpers, the file holder and the file helpers.
#include "data/system/cfile.h"
#include "data/system/file_helpers.h"
#include "data/system/text_helpers.h"

#include "platform/os/atomic_file.h"

#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Returns the file's bytes unchanged; a file that cannot be opened yields an empty string, because
// the stream gives no characters.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// The temporary stream truncates the file, writes the bytes, and is flushed and closed at the end
// of the statement, before the caller reads the file.
void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every trim case runs through both the std::string overload and the char-buffer overload. The
// 16-byte buffer holds every input here. The "\xB4\xF3 " case shows that bytes above 0x7F are kept
// and only the trailing blank goes.
TEST(TextHelpers, TrimBlankStripSpacesTextToLong) {
  const std::pair<std::string, std::string> trims[] = {
      {"  A B  ", "A B"}, {"   ", ""}, {"", ""}, {"\xB4\xF3 ", "\xB4\xF3"}, {"x", "x"}};
  for (const auto& [in, out] : trims) {
    std::string s = in;
    trimBlank(s);
    EXPECT_EQ(s, out) << "[" << in << "]";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s", in.c_str());
    trimBlank(buf);
    EXPECT_STREQ(buf, out.c_str());
  }
  // A null pointer must be accepted without any effect.
  trimBlank(static_cast<char*>(nullptr));  // left alone

  EXPECT_EQ(stripSpaces(" 1 2  3 "), "123");

  // textToLong skips leading blanks and stops at the first non-digit, so "  42abc" gives 42. No
  // digits gives 0, and an overflowing value is clamped to LONG_MAX.
  const std::pair<const char*, long> numbers[] = {
      {"2002", 2002}, {"  42abc", 42}, {"-7", -7}, {"abc", 0}, {"", 0}, {"99999999999999999999999", LONG_MAX}};
  for (const auto& [t, v] : numbers) EXPECT_EQ(textToLong(t), v) << t;
}

class FileTools : public ::testing::Test {
 protected:
  void SetUp() override { base = tmp.path().toStdString(); }
  QTemporaryDir tmp;
  std::string base;
};

TEST_F(FileTools, HolderReadsWritesSeeks) {
  CFILE f;
  char buf[8] = {};
  // A state of -1 marks a holder with no open file; reading, writing, seeking and closing it all
  // return 0.
  EXPECT_EQ(f.state, -1);
  EXPECT_EQ(f.read(buf, 4), 0);  // not open: nothing happens
  EXPECT_EQ(f.write("x", 1), 0);
  EXPECT_EQ(f.seek(0, 2), 0);
  EXPECT_EQ(f.close(), 0);
  EXPECT_EQ(f.open(base + "/MISSING.DAT"), -1);
  EXPECT_EQ(f.state, -1);

  ASSERT_EQ(f.create(base + "/DATA.BIN"), 0);
  EXPECT_EQ(f.write("ABCDEFGH", 8), 8);
  EXPECT_EQ(f.size(), 8);
  EXPECT_EQ(f.seek(2, 0), 2);
  EXPECT_EQ(f.seek(1, 1), 3);
  // The two seeks leave the position at 2 + 1 = 3, so asking for 8 bytes of an 8-byte file returns
  // only the 5 bytes "DEFGH".
  EXPECT_EQ(f.read(buf, 8), 5);  // fewer at the end
  EXPECT_EQ(std::string(buf, 5), "DEFGH");
  // Origin 2 counts from the end: 8 - 2 = 6.
  EXPECT_EQ(f.seek(-2, 2), 6);
  // Close returns 1 when it closed an open file, against 0 when nothing was open.
  EXPECT_EQ(f.close(), 1);

  // Found without regard to case; create truncates.
  ASSERT_EQ(f.open(base + "/data.bin"), 0);
  EXPECT_EQ(f.size(), 8);
  ASSERT_EQ(f.create(base + "/DATA.BIN"), 0);
  EXPECT_EQ(f.size(), 0);
  // Creating a file inside directories that do not exist fails with -1.
  EXPECT_EQ(f.create(base + "/no/such/dir/X"), -1);
}

TEST_F(FileTools, AnOpenHolderDeniesWritingToOthers) {
  const std::string path = base + "/HELD.DAT";
  writeAll(path, "abc");
  CFILE held;
  ASSERT_EQ(held.open(path), 0);

  // A writer on another descriptor that asks for the lock is refused.
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The holder's open takes an exclusive lock, so a non-blocking exclusive lock on another
  // descriptor fails with EWOULDBLOCK.
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  // So is a second holder; reading stays allowed.
  CFILE second;
  // The lower-case spelling still finds the same held file, and this second writing open is
  // refused, leaving the holder closed.
  EXPECT_EQ(second.open(base + "/held.dat"), -1);
  EXPECT_EQ(second.state, -1);
  CFILE reader;
  ASSERT_EQ(reader.openReadOnly(path), 0);
  char buf[3];
  EXPECT_EQ(reader.read(buf, 3), 3);

  // Closing gives the file free again.
  EXPECT_EQ(held.close(), 1);
  // Once the holder closes, the lock is free. The descriptor is closed before the next open so
  // that its own lock does not refuse it.
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);
  EXPECT_EQ(second.open(path), 0);
}

// fileCopy returns 0 on success and -1 on failure; an empty source still creates an empty target.
TEST_F(FileTools, FileCopySaysWhenItFails) {
  writeAll(base + "/EMPTY", "");
  EXPECT_EQ(fileCopy(base + "/E2", base + "/EMPTY"), 0);
  EXPECT_TRUE(std::filesystem::exists(base + "/E2"));
  EXPECT_EQ(readAll(base + "/E2"), "");

  std::string big(5000, 'q');
  // A 5000-byte source with one differing byte checks that a copy of several kilobytes keeps every
  // byte in its place and replaces the old target whole.
  big[1023] = 'x';
  writeAll(base + "/SRC", big);
  writeAll(base + "/DST", "old");
  EXPECT_EQ(fileCopy(base + "/DST", base + "/SRC"), 0);
  EXPECT_EQ(readAll(base + "/DST"), big);

  writeAll(base + "/DST", "old");
  EXPECT_EQ(fileCopy(base + "/DST", base + "/NONE"), -1);  // missing source
  EXPECT_EQ(readAll(base + "/DST"), "old");
  // The injected fault makes the atomic write fail after 2048 bytes. The target must still read
  // "old", so a failed copy leaves no partial file behind.
  os::atomicWriteFaults().failAfterBytes = 2048;  // the target cannot be written whole
  EXPECT_EQ(fileCopy(base + "/DST", base + "/SRC"), -1);
  // The fault setting is global, so it is reset before later copies.
  os::atomicWriteFaults() = {};
  EXPECT_EQ(readAll(base + "/DST"), "old");
  EXPECT_EQ(fileCopy(base + "/no/dir/DST", base + "/SRC"), -1);
}

TEST_F(FileTools, ExistenceAndDrives) {
  std::filesystem::create_directories(base + "/Year");
  writeAll(base + "/Year/TABLIST.DBF", "");
  // Existence is found without regard to case.
  EXPECT_TRUE(fileExist(base + "/year/tablist.dbf"));
  EXPECT_FALSE(fileExist(base + "/Year/NONE.DBF"));
  // dirExist tests only the directory part of the path, so the final name need not exist. A bare
  // name with no directory gives false.
  EXPECT_TRUE(dirExist(base + "/Year/ANY.NAME"));
  EXPECT_FALSE(dirExist(base + "/Nope/ANY.NAME"));
  EXPECT_FALSE(dirExist("JUSTANAME.DBF"));

  // The configuration home is pointed at an empty location so that no drive mapping is found; the
  // old value is restored afterwards.
  const QByteArray old = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(base + "/cfg"));
  EXPECT_EQ(driveFree('Q'), -1);  // no such drive
  qputenv("XDG_CONFIG_HOME", old);

  // randomBelow(0) gives 0; for a positive bound every draw falls in [0, bound).
  EXPECT_EQ(randomBelow(0), 0);
  for (int i = 0; i < 50; ++i) {
    int r = randomBelow(3);
    EXPECT_TRUE(r >= 0 && r < 3);
  }
}

}  // namespace
