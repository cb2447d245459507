#include "support/demo/demo_installation.h"
#include "tables/definition/disk_tab.h"
#include "tables/layout/layout_codec.h"
#include "tables/layout/layout_model.h"
#include "tables/layout/layout_reader.h"

#include "data/system/file_helpers.h"
#include "data/system/file_names.h"
#include "data/system/process_values.h"
#include "data/system/system_info.h"
#include "platform/dbf/dbf.h"
#include "platform/os/settings.h"
#include "support/scoped_env.h"
#include "platform/text/gb2312.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>

namespace {

// The supplementary items of a layout file as the codec reads them.
std::vector<others> itemsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  TDOSRead codec;
  codec.setMem(bytes, 0, 0, 0);
  tableHead head;
  float width = 0, height = 0;
  EXPECT_EQ(codec.GetTableHead(head, width, height), 1) << path;
  auto items = codec.readOther();
  EXPECT_TRUE(items) << path;
  return items ? *items : std::vector<others>{};
}

// Record counts of every DBF file under dir, as an independent reader
// (python3-dbf) sees them, keyed by the path relative to dir.
std::map<std::string, int> countsByPeer(const QString& dir) {
  static const char* script = R"(
import dbf, os, sys
root = sys.argv[1]
for base, dirs, files in sorted(os.walk(root)):
    for name in sorted(files):
        if name.upper().endswith('.DBF'):
            path = os.path.join(base, name)
            t = dbf.Table(path, codepage='cp936')
            t.open(dbf.READ_ONLY)
            n = 0
            for rec in t:
                for f in t.field_names:
                    rec[f]
                n += 1
            t.close()
            print(os.path.relpath(path, root), n)
)";
  QProcess p;
  p.start("/usr/bin/python3", {"-c", script, dir});
  std::map<std::string, int> counts;
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << p.readAllStandardError().toStdString();
    return counts;
  }
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() == 2) counts[parts[0].toStdString()] = parts[1].toInt();
  }
  return counts;
}

TEST(DemoInstallation, ItsTablesAreReadByAnotherReader) {
  QTemporaryDir tmp;
  ASSERT_TRUE(testsupport::writeDemoInstallation(tmp.path().toStdString()));
  const auto counts = countsByPeer(tmp.path());
  const std::map<std::string, int> expected = {
      {"BIN/SYSINI.DBF", 1},       {"BIN/REG.DBF", 1},      {"BIN/YEAR.DBF", 1},
      {"2002/TABLIST.DBF", 2},     {"2002/TABSTAT.DBF", 5}, {"2002/SLIST.DBF", 4},
      {"2002/MLIST.DBF", 2},       {"2002/IVAR.DBF", 2},    {"2002/ICODE.DBF", 11},
      {"2002/CONTROL.DBF", 16},    {"2002/BETWEEN.DBF", 1},
      // Units chosen for period 1: four base units of C10101 with one row
      // each; two comprehensive units per table with all rows, and the
      // base-total pseudo-unit in C10101.
      {"2002/C10101/01/SSELE.DBF", 4}, {"2002/C10101/01/SDATA.DBF", 4},  {"2002/C10101/01/SDATA1.DBF", 4},
      {"2002/C10101/01/MSELE.DBF", 3}, {"2002/C10101/01/MDATA.DBF", 9},  {"2002/C10101/01/MDATA1.DBF", 3},
      {"2002/C10101/01/TOTAL.DBF", 0}, {"2002/A20101/01/MSELE.DBF", 2}, {"2002/A20101/01/MDATA.DBF", 8},
      {"2002/A20101/01/MDATA1.DBF", 2}, {"2002/A20101/01/REPORT.DBF", 0},
  };
  for (const auto& [file, n] : expected) {
    auto it = counts.find(file);
    ASSERT_NE(it, counts.end()) << file;
    EXPECT_EQ(it->second, n) << file;
  }
}

// Configuring the demo maps the diskette drives to its own folders, so that
// the package windows' default paths (A:\2002REP.pak) name a place; a drive
// mapped already keeps its directory.
TEST(DemoInstallation, ConfiguringMapsTheDisketteDrivesToItsFolders) {
  QTemporaryDir tmp;
  const std::string config = tmp.path().toStdString() + "/config";
  testsupport::ScopedEnv env("XDG_CONFIG_HOME", config);
  const std::string elsewhere = tmp.path().toStdString() + "/floppy";
  ASSERT_TRUE(os::setDriveDirectory('B', elsewhere));
  const std::string demo = tmp.path().toStdString() + "/demo";
  QProcess p;
  p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  p.start(ZEMB_DEMO_PROGRAM, {QString::fromStdString(demo), "--configure"});
  ASSERT_TRUE(p.waitForFinished(120000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(os::instPath(), demo);
  EXPECT_EQ(os::driveDirectory('A'), testsupport::demoDriveFolder(demo, 'A'));
  EXPECT_EQ(os::driveDirectory('B'), elsewhere);
  EXPECT_TRUE(dirExist("A:\\2002REP.pak"));
  EXPECT_TRUE(std::filesystem::is_directory(testsupport::demoDriveFolder(demo, 'B')));
}

TEST(DemoInstallation, OpensAsTheWorkingYearWithBothTablesDefined) {
  QTemporaryDir tmp;
  const std::string root = tmp.path().toStdString();
  ASSERT_TRUE(testsupport::writeDemoInstallation(root));
  instPathBuffer = root;
  ASSERT_TRUE(initSystem());
  EXPECT_EQ(getYear(), "2002");
  EXPECT_EQ(getUnitLevel(), 'B');

  Code4 settings;
  Data4* list = d4open(settings, makeYearPath(fileNameTable[fnTablist]).c_str());
  ASSERT_TRUE(list);
  diskTab def(list);
  struct Want {
    const char* code;
    char baseKind;
    int columns, rows, items, epColumns;
    std::size_t boxes;  // the reporting-unit label, the title, the notes
  } wants[] = {{"C10101", '1', 4, 3, 2, 3, 4}, {"A20101", '0', 3, 4, 2, 3, 3}};
  ASSERT_EQ(d4top(list), 0);
  for (const Want& w : wants) {
    auto field = [&](int j) { return std::string(d4fieldJ(list, j)->str()); };
    def.setTableRow(field(1), field(2), field(3)[0], field(4)[0], field(5)[0], field(6)[0]);
    EXPECT_EQ(def.code, w.code);
    EXPECT_EQ(def.baseKind, w.baseKind);
    EXPECT_EQ(def.colCount, w.columns);
    EXPECT_EQ(def.rowCount, w.rows);
    EXPECT_EQ(def.itemCount, w.items);
    EXPECT_EQ(def.readCalcFormulas(), 1);
    EXPECT_EQ(def.readCheckFormulas(), 1);
    EXPECT_GE(def.calcCount, 1);
    EXPECT_GE(def.checkCount, 1);
    EXPECT_EQ(def.readColumnsEp(), 1);
    EXPECT_EQ(def.colCount, w.epColumns);

    // Both layouts load whole through the reader: the head's four lines and
    // one per row, the reporting-unit label, the title and the notes, one
    // box per supplementary item.
    ASSERT_EQ(def.readTextItems(), 1);
    const std::string title = text::trim(def.headText);
    ASSERT_FALSE(title.empty());
    for (const char* ext : {".TAB", "._AB"}) {
      TCBETABModel model(true);
      LayoutLoadContext context;
      context.columns = std::string(ext) == ".TAB" ? w.columns : w.epColumns;
      context.rows = w.rows;
      context.baseKind = w.baseKind;
      ASSERT_TRUE(loadLayoutFile(def.tableFilePath(ext), model, context, false)) << w.code << ext;
      EXPECT_EQ(model.lineCount(), w.rows + 4) << w.code << ext;
      EXPECT_EQ(model.textBoxes.size(), w.boxes) << w.code << ext;
      EXPECT_TRUE(std::any_of(model.textBoxes.begin(), model.textBoxes.end(),
                              [&](const auto& b) { return b->text == title; }))
          << w.code << ext;
      EXPECT_EQ(model.itemBoxes.size(), std::size_t(w.items)) << w.code << ext;

      // The items sit where the format places them: 8 pixels a character
      // behind the name, the unit text 16 pixels behind the field's room.
      for (const others& i : itemsOf(def.tableFilePath(ext))) {
        EXPECT_EQ(i.nameEndX, i.nameX + 8 * static_cast<int>(i.name.size())) << w.code << ext;
        EXPECT_EQ(i.unitX, i.nameEndX + 8 * i.width + 16) << w.code << ext;
        EXPECT_EQ(i.nameEndY, i.nameY);
        EXPECT_EQ(i.unitY, i.nameY);
      }
    }
    def.releaseAll();
    d4skip(list, 1);
  }
  d4close(list);
}

}  // namespace
