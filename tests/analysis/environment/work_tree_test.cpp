// The client work tree: archive extraction, the working year and data
// root, deleting a tree, the environment check and the outside-component
// registration.
#include "analysis/environment/archive_extract.h"
#include "analysis/environment/del_tree.h"
#include "analysis/environment/register_ocx.h"
#include "analysis/environment/remote_env.h"
#include "data/system/file_names.h"
#include "support/scoped_env.h"
#include "support/scripted_seam.h"
#include "support/zip_archive.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace quelvora;
namespace fs = std::filesystem;

// Reads a whole file as raw bytes; when the file cannot be opened the stream fails at once and the
// result is an empty string.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ArchiveExtract, KeepsDirectoryNamesAndOverwritesFiles) {
  QTemporaryDir dir;
  const std::string target = dir.path().toStdString() + "/BOX1";
  // The tree already holds an older IVAR.DBF and a KEEP.DBF that the archive does not name, so
  // both overwriting and leaving other files alone are checked.
  fs::create_directories(target + "/2002");
  std::ofstream(target + "/2002/IVAR.DBF") << "old";
  std::ofstream(target + "/KEEP.DBF") << "keep";
  const auto r = extractArchiveBytes(
      testsupport::makeZip({{"2002/", ""}, {"2002/IVAR.DBF", "new"}, {"2002\\A1\\A1.TAB", "tab"}}), target);
  ASSERT_TRUE(r.ok) << r.error;
  // Only the two file entries count: the directory entry "2002/" adds nothing to files.
  EXPECT_EQ(r.files, 2);
  EXPECT_EQ(read(target + "/2002/IVAR.DBF"), "new");
  EXPECT_EQ(read(target + "/2002/A1/A1.TAB"), "tab");
  EXPECT_EQ(read(target + "/KEEP.DBF"), "keep");
  // Nothing is left beside the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path().toStdString()), fs::directory_iterator{}), 1);
}

TEST(ArchiveExtract, RefusesNamesOutsideTheTargetAndDamagedArchivesWithoutTouchingIt) {
  const std::string good = "2002/IVAR.DBF";
  // The first entry is valid, so each refusal must also undo or withhold work on a name that alone
  // would have been accepted.
  const std::string zip = testsupport::makeZip({{good, "new"}, {"2002/ICODE.DBF", std::string(4000, 'x')}});
  std::string damaged = zip;
  // A byte inside the second entry's packed data: its check fails after the
  // first entry was unpacked.
  const std::size_t second = damaged.find("PK\x03\x04", 4);
  // A zip local header has 30 fixed bytes and then the name; with no extra field this offset is
  // two bytes into the second entry's data.
  damaged[second + 30 + std::string("2002/ICODE.DBF").size() + 2] ^= 0x55;
  struct Case {
    const char* what;
    std::string archive;
  } cases[] = {
      {"parent", testsupport::makeZip({{good, "new"}, {"../escaped", "x"}})},
      {"deep parent", testsupport::makeZip({{good, "new"}, {"2002/../../escaped", "x"}})},
      {"absolute", testsupport::makeZip({{good, "new"}, {"/tmp/escaped", "x"}})},
      {"drive letter", testsupport::makeZip({{good, "new"}, {"C:\\escaped", "x"}})},
      {"backslash parent", testsupport::makeZip({{good, "new"}, {"..\\escaped", "x"}})},
      {"damaged", damaged},
      {"not a zip", "PK not really"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh tree holding only BOX1/2002/IVAR.DBF "old", so one refusal cannot
    // hide another.
    QTemporaryDir dir;
    const std::string target = dir.path().toStdString() + "/BOX1";
    fs::create_directories(target + "/2002");
    std::ofstream(target + "/2002/IVAR.DBF") << "old";
    const auto r = extractArchiveBytes(c.archive, target);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(read(target + "/2002/IVAR.DBF"), "old") << c.what;
    EXPECT_FALSE(fs::exists(target + "/2002/ICODE.DBF")) << c.what;
    // Exactly three entries under the temporary directory means nothing was unpacked inside the
    // target and nothing was left beside it.
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(dir.path().toStdString()),
                            fs::recursive_directory_iterator{}),
              3)
        << c.what;  // BOX1, 2002, IVAR.DBF
  }
}

TEST(RemoteEnv, YearsDataRootAndTheEnvironmentCheck) {
  QTemporaryDir dir;
  // HOME points at the temporary directory, so the work directory is expected at
  // HOME/QZStat/Remote.
  testsupport::ScopedEnv home("HOME", dir.path().toStdString());
  BaseDir = fixedBaseDir();
  CurDataBox = "BOX9";
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  // A fresh environment fails the check with 0 and tells the operator exactly once.
  EXPECT_EQ(checkRemoteEnv(), 0);
  ASSERT_EQ(seam.events.size(), 1u);
  EXPECT_EQ(seam.events[0].text, QString::fromUtf8("环境未初始化,请运行分析初始化!"));
  const std::string work = dir.path().toStdString() + "/QZStat/Remote";
  EXPECT_EQ(getWorkDir(), work);
  // Asking for the work directory also leaves a TEMP directory inside it.
  EXPECT_TRUE(fs::is_directory(work + "/TEMP"));

  EXPECT_EQ(setYear("2001"), "2001");
  // Only exactly four digits are taken: two digits, a letter, five digits and an empty year are
  // each refused, as is the byte string.
  for (const char* bad : {"01", "200a", "20011", "", "\xA3\xB2\xA3\xB0\xA3\xB0\xA3\xB1"})
    EXPECT_FALSE(setYear(bad)) << bad;
  setYearDir();
  // dataDir follows the last accepted year and ends with a separator.
  EXPECT_EQ(dataDir(), work + "/2001/");
  // The result is the digit count, or 0 when the text is empty or holds any non-digit, such as the
  // blank in "20 1".
  EXPECT_EQ(isDigitString(""), 0);
  EXPECT_EQ(isDigitString("2001"), 4);
  EXPECT_EQ(isDigitString("20 1"), 0);
  EXPECT_FALSE(isDataBoxName("../BOX"));
  // A box name may have at most 79 characters; 80 is refused, as is one holding "..".
  EXPECT_FALSE(isDataBoxName(std::string(80, 'B')));
  EXPECT_TRUE(isDataBoxName(std::string(79, 'B')));
}

TEST(DelTree, RemovesReadOnlyFilesAndNestedDirectoriesAndIgnoresAMissingPath) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString() + "/T1";
  fs::create_directories(root + "/a/b/c");
  std::ofstream(root + "/a/b/c/x.dbf") << "x";
  std::ofstream(root + "/ro.dbf") << "r";
  fs::permissions(root + "/ro.dbf", fs::perms::owner_read);
  const std::string outside = dir.path().toStdString() + "/outside.dbf";
  std::ofstream(outside) << "o";
  // The link inside the tree points at a file outside it; deleting the tree must remove the link
  // but leave that file.
  fs::create_symlink(outside, root + "/link");
  TQZ_DelTree walk;
  // 0 means the whole tree, the read-only file included, is gone.
  EXPECT_EQ(walk.DelDir(root), 0);
  EXPECT_FALSE(fs::exists(root));
  EXPECT_TRUE(fs::exists(outside));
  DelTree(root);  // nothing there: nothing happens
  TQZ_DelTree missing;
  // The class reports a missing root with -1, while the free function above ignores it.
  EXPECT_EQ(missing.DelDir(root), -1);
}

TEST(RegisterOCX, AMissingFileAndAModuleWithoutTheEntryPoint) {
  try {
    RegisterOCX("/no/such/Cfx32.ocx", true);
    ADD_FAILURE() << "no exception";
  } catch (const EOleError& e) {
    // The message is the phrase followed directly by the path.
    EXPECT_EQ(std::string(e.what()), "文件不存在/no/such/Cfx32.ocx");
  }
  QTemporaryDir dir;
  const std::string junk = dir.path().toStdString() + "/junk.ocx";
  std::ofstream(junk) << "not a library";
  // A file that exists but is not a loadable library also throws EOleError.
  EXPECT_THROW(RegisterOCX(junk, true), EOleError);
}

}  // namespace
