/*
 * Tests how readExplain finds column captions in a CONTROL.DBF. In that file the DATABASE field
 * names a table file and each record's Explain field gives one caption. The fixture writes the
 * control file into a temporary directory and reads it through captionsOf, which opens it by
 * explicit path, reads it and checks captionCount against the captions vector. The cases cover
 * matching by bare file name regardless of directory, case and blanks, and keeping only the first
 * run of matching records. They also cover finding the year directory's control file from sysInfo,
 * a cap of 138 captions, and silent failure on missing, fieldless or damaged files.
 */
#include "data/system/system_info.h"
#include "data/system/read_explain.h"
#include "data/formula/error4.h"
#include "support/scripted_seam.h"
#include "support/dbf_tables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::writeDbf;

class ControlFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  std::string path() const { return dir.filePath("CONTROL.DBF").toStdString(); }
  void write(const std::vector<std::vector<std::string>>& rows) {
    writeDbf(path(), {{"DATABASE", 'C', 12}, {"Explain", 'C', 30}}, rows);
  }
  std::vector<std::string> captionsOf(const std::string& database) {
    readExplain r(database);
    // A failed open returns a marker list, so a test can tell a file that never opened from one
    // that opened but held no captions.
    if (!r.openFile(path())) return {"<not open>"};
    r.read();
    EXPECT_EQ(r.captionCount, static_cast<int>(r.captions.size()));
    return r.captions;
  }
  QTemporaryDir dir;
};

TEST_F(ControlFile, CaptionsOfTheFirstGroupOfTheFileWhateverTheCase) {
  // The SLIST records are split by an MLIST record, so only the first two count. The padded
  // lower-case " slist.dbf " still matches.
  write({{"MLIST.DBF", "m"},
         {" slist.dbf ", " 单位代码 "},
         {"SLIST.DBF", "单位名称"},
         {"MLIST.DBF", "other"},
         {"SLIST.DBF", "late"}});
  EXPECT_EQ(captionsOf("/data/2002/SLIST.DBF"), (std::vector<std::string>{"单位代码", "单位名称"}));
  // A backslash path with a lower-case name still selects MLIST's first record only.
  EXPECT_EQ(captionsOf("C:\\R\\2002\\mlist.DBF"), (std::vector<std::string>{"m"}));
  // A table absent from the control file gives an empty list, not a failure.
  EXPECT_EQ(captionsOf("/data/2002/NONE.DBF"), std::vector<std::string>{});
}

TEST_F(ControlFile, OpensTheControlFileOfTheYearDirectory) {
  ASSERT_TRUE(QDir(dir.path()).mkpath("2002"));
  writeDbf(dir.filePath("2002/control.dbf").toStdString(), {{"DATABASE", 'C', 12}, {"Explain", 'C', 30}},
           std::vector<std::vector<std::string>>{{"slist.dbf", "代码"}});
  // sysInfo is global: it is swapped for a fresh record here and the saved one is put back at the
  // end.
  auto saved = std::move(sysInfo);
  sysInfo = std::make_unique<SysInfo>();
  sysInfo->instPath = dir.path().toStdString();
  sysInfo->year = "2002";
  // The table path lies in instPath/2002, and open() without an argument finds the lower-case
  // control.dbf there, returning 1.
  readExplain r(makeYearPath("SLIST.DBF"));
  EXPECT_EQ(r.open(), 1);
  r.read();
  EXPECT_EQ(r.captions, std::vector<std::string>{"代码"});
  sysInfo = std::move(saved);
}

TEST_F(ControlFile, CaptionsAreBounded) {
  std::vector<std::vector<std::string>> rows;
  // 150 rows for one table. Only the first 138 are kept, so the last kept caption is c137.
  for (int k = 0; k < 150; ++k) rows.push_back({"BIG.DBF", "c" + std::to_string(k)});
  write(rows);
  auto captions = captionsOf("BIG.DBF");
  ASSERT_EQ(captions.size(), 138u);
  EXPECT_EQ(captions.back(), "c137");
}

TEST_F(ControlFile, NoFileOrNoFieldsGiveNoCaptionsAndNoMessage) {
  // The program shows the table engine's errors; captions never do.
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  error4install();
  readExplain missing("SLIST.DBF");
  // No control file exists yet, so openFile returns 0. read still runs safely and leaves
  // captionCount at 0.
  EXPECT_EQ(missing.openFile(path()), 0);
  missing.read();
  EXPECT_EQ(missing.captionCount, 0);

  // A control file lacking the DATABASE and Explain fields opens but yields no captions.
  writeDbf(path(), {{"NAME", 'C', 12}}, std::vector<std::vector<std::string>>{{"SLIST.DBF"}});
  EXPECT_EQ(captionsOf("SLIST.DBF"), std::vector<std::string>{});
  // Cut to 40 bytes, shorter than its header declares, the file no longer opens at all.
  QFile::resize(QString::fromStdString(path()), 40);  // damaged: shorter than its header says
  EXPECT_EQ(captionsOf("SLIST.DBF"), std::vector<std::string>{"<not open>"});
  // None of the three failures may record any event on the scripted seam.
  EXPECT_TRUE(seam.events.empty()) << seam.lastText().toStdString();
}

}  // namespace
