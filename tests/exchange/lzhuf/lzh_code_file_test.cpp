#include "exchange/lzhuf/lzh_code_file.h"

#include "exchange/lzhuf/lzhuf.h"
#include "platform/os/atomic_file.h"
#include "support/fault_runs.h"
#include "support/scripted_seam.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using testsupport::ScriptedSeam;
using testsupport::SeamEvent;

std::string readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string sample(std::size_t size) {
  std::string s;
  for (std::size_t i = 0; s.size() < size; ++i) s += "统计报表 " + std::to_string(i % 977) + "\r\n";
  s.resize(size);
  return s;
}

class LzhCodeFile : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return tmp.path().toStdString() + "/" + name; }
  QTemporaryDir tmp;
  ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
};

TEST_F(LzhCodeFile, CompressesWithTheMeterAndExpandsBack) {
  const std::string data = sample(50000);
  writeAll(path("LZ.TMP"), data);
  ASSERT_EQ(lzhCodeFile(path("LZ.TMP"), path("OUT.PAK"), 'E'), 1);
  EXPECT_EQ(seam.lastProgressCaption, QString::fromUtf8("正在压缩文件..."));
  EXPECT_EQ(seam.lastProgressMaximum, 50000);
  EXPECT_FALSE(seam.positions.empty());
  EXPECT_EQ(seam.progressOpen, 0);
  const std::string packed = readAll(path("OUT.PAK"));
  EXPECT_EQ(packed.compare(0, lzh::marker.size(), lzh::marker), 0);
  EXPECT_LT(packed.size(), data.size() / 2);

  ASSERT_EQ(lzhCodeFile(path("OUT.PAK"), path("BACK.TMP"), 'D'), 1);
  EXPECT_TRUE(readAll(path("BACK.TMP")) == data);
  EXPECT_EQ(seam.count(SeamEvent::Information), 0);
  EXPECT_EQ(seam.beeps, 0);
  // Nothing but the three files: no temporary file is left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path().toStdString()), fs::directory_iterator{}), 3);
}

TEST_F(LzhCodeFile, EmptyFileGivesTheTwentyByteHead) {
  writeAll(path("EMPTY"), "");
  ASSERT_EQ(lzhCodeFile(path("EMPTY"), path("E.PAK"), 'E'), 1);
  EXPECT_EQ(readAll(path("E.PAK")).size(), 20u);
  ASSERT_EQ(lzhCodeFile(path("E.PAK"), path("E.OUT"), 'D'), 1);
  EXPECT_TRUE(fs::exists(path("E.OUT")));
  EXPECT_EQ(readAll(path("E.OUT")).size(), 0u);
}

// Every failure shows its message, reports 0 and leaves no output file, not
// even an old one of the same name (so no stale package can be sent).
TEST_F(LzhCodeFile, FailuresShowTheirMessageAndLeaveNoOutput) {
  const std::string good = sample(20000);
  writeAll(path("GOOD"), good);
  ASSERT_EQ(lzhCodeFile(path("GOOD"), path("GOOD.PAK"), 'E'), 1);
  const std::string packed = readAll(path("GOOD.PAK"));
  writeAll(path("FOREIGN.PAK"), "PK\x03\x04 something else entirely, not a package");
  writeAll(path("CUT.PAK"), packed.substr(0, packed.size() / 2));

  struct Case {
    const char* name;
    std::string input;
    char mode;
    const char* message;
    bool beep;
  };
  const Case cases[] = {
      {"missing input", path("NONE"), 'E', "文件打开错!", true},
      {"missing input to expand", path("NONE"), 'D', "文件打开错!", true},
      {"not ours", path("FOREIGN.PAK"), 'D', "不是本系统的压缩包,不能解包!", true},
      {"cut stream", path("CUT.PAK"), 'D', "压缩包已损坏,不能解包!", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeAll(path("STALE.OUT"), "an old output");
    seam.events.clear();
    seam.beeps = 0;
    EXPECT_EQ(lzhCodeFile(c.input, path("STALE.OUT"), c.mode), 0);
    EXPECT_FALSE(fs::exists(path("STALE.OUT")));
    ASSERT_EQ(seam.count(SeamEvent::Information), 1);
    EXPECT_EQ(seam.lastText(), QString::fromUtf8(c.message));
    EXPECT_EQ(seam.beeps, c.beep ? 1 : 0);
  }

  // The output's directory does not exist.
  seam.events.clear();
  EXPECT_EQ(lzhCodeFile(path("GOOD"), path("NODIR/X.PAK"), 'E'), 0);
  EXPECT_EQ(seam.lastText(), QString::fromUtf8("文件创建错!"));

  // A write that fails inside the code stream.
  seam.events.clear();
  writeAll(path("STALE.OUT"), "an old output");
  os::atomicWriteFaults().failAfterBytes = 100;
  EXPECT_EQ(lzhCodeFile(path("GOOD"), path("STALE.OUT"), 'E'), 0);
  os::atomicWriteFaults() = {};
  EXPECT_FALSE(fs::exists(path("STALE.OUT")));
  EXPECT_EQ(seam.lastText(), QString::fromUtf8("Unable to write"));

  // The same file as input and output is refused and kept.
  seam.events.clear();
  EXPECT_EQ(lzhCodeFile(path("GOOD"), path("GOOD"), 'E'), 0);
  EXPECT_EQ(seam.lastText(), QString::fromUtf8("文件创建错!"));
  EXPECT_TRUE(readAll(path("GOOD")) == good);
}

// Every file operation of a compression failed in turn, and the process
// ended at each: the package is there whole or not at all.
TEST_F(LzhCodeFile, EveryFailureAndEveryCrashLeavesTheWholePackageOrNone) {
  writeAll(path("GOOD"), sample(20000));
  testsupport::FaultRun run;
  run.name = "file compression";
  run.root = tmp.path().toStdString();
  run.seam = &seam;
  run.operation = [&] { return lzhCodeFile(path("GOOD"), path("GOOD.PAK"), 'E') == 1; };
  testsupport::expectWhole(testsupport::runFaultSweeps(run));
}

// A package written onto a diskette (piece head in front) expands like the
// bare package file.
TEST_F(LzhCodeFile, PackageBehindADisketteHeadExpands) {
  const std::string data = sample(9000);
  writeAll(path("IMG"), data);
  ASSERT_EQ(lzhCodeFile(path("IMG"), path("IMG.PAK"), 'E'), 1);
  std::string disk(30, '\0');
  disk.replace(0, 5, "TUVO4");
  disk[16] = 99;
  writeAll(path("DISK.PAK"), disk + readAll(path("IMG.PAK")));
  ASSERT_EQ(lzhCodeFile(path("DISK.PAK"), path("OUT"), 'D'), 1);
  EXPECT_TRUE(readAll(path("OUT")) == data);
}

}  // namespace
