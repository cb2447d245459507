#include "platform/os/atomic_file.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    dir = tmp.path().toStdString();
    target = dir + "/LAYOUT.TAB";
    std::ofstream(target, std::ios::binary) << old;
  }
  void TearDown() override { os::atomicWriteFaults() = {}; }
  // The old content is still there and nothing else is in the directory.
  void expectUntouched() {
    EXPECT_EQ(readAll(target), old);
    EXPECT_EQ(entries(dir), std::vector<std::string>{"LAYOUT.TAB"});
  }

  QTemporaryDir tmp;
  std::string dir, target;
  const std::string old = "old content";
  const std::string fresh = std::string(10000, 'n') + std::string("\0\xFF", 2);
};

TEST_F(AtomicFileTest, ReplacesWholeFileAndKeepsPermissions) {
  ::chmod(target.c_str(), 0640);
  std::string error;
  ASSERT_TRUE(os::writeFileAtomic(target, fresh, &error)) << error;
  EXPECT_EQ(readAll(target), fresh);
  EXPECT_EQ(entries(dir), std::vector<std::string>{"LAYOUT.TAB"});
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // A new file is created under exactly the name given, in pieces.
  const std::string created = dir + "/new.txt";
  ASSERT_TRUE(os::writeFileAtomic(created, [](const os::ByteSink& sink) {
    return sink("ab") && sink("") && sink("cd");
  }));
  EXPECT_EQ(readAll(created), "abcd");

  // An existing file spelled in another case is replaced, not doubled.
  ASSERT_TRUE(os::writeFileAtomic(dir + "/layout.tab", "lower"));
  EXPECT_EQ(readAll(target), "lower");
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"LAYOUT.TAB", "new.txt"}));
}

TEST_F(AtomicFileTest, FailedWritesLeaveOldFileAndNoTemporary) {
  std::string error;
  // Injected failure after half the data.
  os::atomicWriteFaults().failAfterBytes = static_cast<long long>(fresh.size() / 2);
  EXPECT_FALSE(os::writeFileAtomic(target, fresh, &error));
  EXPECT_FALSE(error.empty());
  expectUntouched();

  // The same through the streaming form, failing in the second piece; the
  // producer sees the failure.
  os::atomicWriteFaults().failAfterBytes = 3;
  bool secondPieceFailed = false;
  EXPECT_FALSE(os::writeFileAtomic(target, [&](const os::ByteSink& sink) {
    if (!sink("ab")) return false;
    secondPieceFailed = !sink("cd");
    return !secondPieceFailed;
  }));
  EXPECT_TRUE(secondPieceFailed);
  expectUntouched();
  os::atomicWriteFaults() = {};

  // The producer gives up halfway.
  error.clear();
  EXPECT_FALSE(os::writeFileAtomic(target, [](const os::ByteSink& sink) {
    sink("partial");
    return false;
  }, &error));
  EXPECT_FALSE(error.empty());
  expectUntouched();

  // The final rename fails.
  os::atomicWriteFaults().failRename = true;
  EXPECT_FALSE(os::writeFileAtomic(target, fresh));
  expectUntouched();
}

TEST_F(AtomicFileTest, UnwritableOrMissingDirectoryFails) {
  std::string error;
  EXPECT_FALSE(os::writeFileAtomic(dir + "/missing/x.txt", fresh, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(os::writeFileAtomic(target + "/x.txt", fresh));  // parent is a file
  expectUntouched();
  if (::geteuid() != 0) {  // permissions do not bind the superuser
    ::chmod(dir.c_str(), 0555);
    EXPECT_FALSE(os::writeFileAtomic(target, fresh));
    ::chmod(dir.c_str(), 0755);
    expectUntouched();
  }
}

TEST_F(AtomicFileTest, ObjectDiscardsUnlessCommitted) {
  {
    os::AtomicFile f(target);
    ASSERT_TRUE(f.open());
    EXPECT_TRUE(fs::exists(f.tempPath()));
    EXPECT_EQ(fs::path(f.tempPath()).parent_path(), fs::path(dir));
    ASSERT_TRUE(f.write("never committed"));
  }
  expectUntouched();

  os::AtomicFile f(target);
  ASSERT_TRUE(f.open());
  // A writer that reopens the temporary file by name.
  std::ofstream(f.tempPath(), std::ios::binary) << "by name";
  ASSERT_TRUE(f.commit()) << f.error();
  EXPECT_EQ(readAll(target), "by name");
  EXPECT_FALSE(f.commit());
}

}  // namespace
