/*
 * Tests the path helpers needed on a case-sensitive filesystem: backslash conversion and joining,
 * resolving each part of a path to the spelling that exists on disk, validators for codes and
 * single names, and checks that a relative or absolute path stays inside a base directory even
 * through ".." and symbolic links. The fixture builds Data with a TEMP subdirectory and files that
 * differ only in case, so the rules for ties and for missing parts can be checked.
 */
#include "platform/os/name_checks.h"
#include "platform/os/paths.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    root = tmp.path().toStdString();
    fs::create_directories(root + "/Data/TEMP");
    touch("Data/sdata.dbf");
    touch("Data/A.txt");
    // A.txt and a.txt both exist, so a lookup that ignores case has two candidates.
    touch("Data/a.txt");
    touch("Data/b.TXT");
  }
  void touch(const std::string& rel) { std::ofstream(root + "/" + rel) << rel; }

  QTemporaryDir tmp;
  std::string root;
};

TEST(Paths, SlashesAndJoins) {
  EXPECT_EQ(os::slashPath("BIN\\REG.DBF"), "BIN/REG.DBF");
  EXPECT_EQ(os::slashPath("\\R\\2002\\"), "/R/2002/");
  // joinPath leaves one slash between the parts, "/r/" and "/x" giving "/r/x", and with an empty
  // base it returns the second part unchanged.
  EXPECT_EQ(os::joinPath("/r/", "/x"), "/r/x");
  EXPECT_EQ(os::joinPath("/r", "x"), "/r/x");
  EXPECT_EQ(os::joinPath("", "x"), "x");
}

// "Data/A.TXT" matches both A.txt and a.txt; 'A' (0x41) sorts before 'a' (0x61), so A.txt is
// chosen.
TEST_F(PathsTest, ResolvesCaseOfExistingEntries) {
  struct Case {
    std::string asked, expected;
  } cases[] = {
      {"Data/sdata.dbf", "Data/sdata.dbf"},
      {"DATA/SDATA.DBF", "Data/sdata.dbf"},
      {"data\\Sdata.Dbf", "Data/sdata.dbf"},
      {"data/temp/", "Data/TEMP/"},
      // Exact spelling wins; otherwise the first match in byte order.
      {"Data/a.txt", "Data/a.txt"},
      {"Data/A.txt", "Data/A.txt"},
      {"Data/A.TXT", "Data/A.txt"},
      {"Data/B.txt", "Data/b.TXT"},
      // Missing parts keep their spelling after the resolved ones.
      {"data/temp/NEW.DBF", "Data/TEMP/NEW.DBF"},
      {"data/NoDir/x.dbf", "Data/NoDir/x.dbf"},
      // Doubled slashes go; "." stays, spelled as it exists or not.
      {"Data//sdata.dbf", "Data/sdata.dbf"},
      {"Data/./sdata.dbf", "Data/./sdata.dbf"},
      {"DATA/./SDATA.DBF", "Data/./sdata.dbf"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(os::resolveCase(root + "/" + c.asked), root + "/" + c.expected) << c.asked;

  // findExisting also converts backslashes and returns the resolved spelling, or an empty result
  // when an entry is missing; fileExists is false for a directory and dirExists is false for a
  // file.
  EXPECT_EQ(os::findExisting(root + "\\DATA\\SDATA.DBF"), root + "/Data/sdata.dbf");
  EXPECT_FALSE(os::findExisting(root + "/DATA/SDATA1.DBF"));
  EXPECT_TRUE(os::fileExists(root + "/DATA/SDATA.DBF"));
  EXPECT_FALSE(os::fileExists(root + "/DATA/TEMP"));
  EXPECT_TRUE(os::dirExists(root + "/data/Temp"));
  EXPECT_FALSE(os::dirExists(root + "/DATA/SDATA.DBF"));
}

TEST(NameChecks, AcceptAndRefuse) {
  struct Case {
    // Each case holds a pointer to one validator, so the cases for different checks share one
    // loop.
    bool (*check)(std::string_view);
    std::string_view name;
    bool ok;
  } cases[] = {
      {os::isTableCode, "A01B23", true},
      {os::isTableCode, "A01B2", false},
      {os::isTableCode, "A01B234", false},
      {os::isTableCode, "a01b23", false},
      {os::isTableCode, "A0/B23", false},
      {os::isTableCode, "..A123", false},
      {os::isTableCode, std::string_view("A0\0B23", 6), false},
      {os::isYear, "2026", true},
      {os::isYear, "026", false},
      {os::isYear, "20a6", false},
      {os::isYear, "../2", false},
      {os::isPeriod, "00", true},
      {os::isPeriod, "12", true},
      {os::isPeriod, "1", false},
      {os::isPeriod, "..", false},
      {os::isUnitCode, "123456789", true},
      {os::isUnitCode, "99999999X", true},
      {os::isUnitCode, "12345678", false},
      {os::isUnitCode, "1234567890", false},
      {os::isUnitCode, "1234/6789", false},
      {os::isUnitCode, "1234\\6789", false},
      {os::isUnitCode, "1234..789", false},
      {os::isUnitCode, "1234 6789", false},
      {os::isUnitCode, "1234\t6789", false},
      {os::isUnitCode, "1234\x7f" "6789", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.check(c.name), c.ok) << c.name;
}

TEST(NameChecks, PlainNames) {
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {
      {"SDATA.DBF", true},
      {"\xCA\xFD\xBE\xDD\xCF\xE4", true},  // a GB2312 data-box name
      {"FA0001", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a..b", false},
      {"../SDATA.DBF", false},
      {"TEMP/SDATA.DBF", false},
      {"TEMP\\SDATA.DBF", false},
      {"C:SDATA.DBF", false},
      {"SDATA\n.DBF", false},
      {std::string("SDATA\0.DBF", 10), false},
      {std::string(255, 'x'), true},
      {std::string(256, 'x'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(os::isPlainName(c.name), c.ok) << c.name;
  // The second argument sets a smaller length limit, so 12 characters against 11 are refused.
  EXPECT_FALSE(os::isPlainName("ABCDEFGHIJKL", 11));
}

TEST_F(PathsTest, StaysInsideItsDirectory) {
  const std::string base = root + "/Data";
  fs::create_directories(root + "/Outside");
  // The link sits inside Data but points to Outside, so the check must follow links and not just
  // the text of the path.
  fs::create_symlink(root + "/Outside", base + "/link");
  struct Case {
    std::string path;
    bool ok;
  } cases[] = {
      {"sdata.dbf", true},
      {"TEMP\\new.dbf", true},
      {"TEMP/../sdata.dbf", true},
      {".", true},
      {"..", false},
      {"../Outside/x", false},
      {"TEMP\\..\\..\\x", false},
      {"/etc/passwd", false},
      {root + "/Data/TEMP/x", true},
      {root + "/DataX/x", false},
      {"link/x", false},  // a link out of the directory
      {"link", false},
  };
  for (const auto& c : cases) EXPECT_EQ(os::staysInside(base, c.path), c.ok) << c.path;
  EXPECT_TRUE(os::staysInside(base + "/", "TEMP"));

  // joinInside returns the joined path with slashes, or an empty result when the part would leave
  // the base.
  EXPECT_EQ(os::joinInside(base, "TEMP\\LZ.TMP"), base + "/TEMP/LZ.TMP");
  EXPECT_FALSE(os::joinInside(base, "..\\x"));
  EXPECT_FALSE(os::joinInside(base, "/etc/passwd"));
}

}  // namespace
