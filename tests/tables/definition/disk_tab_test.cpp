// The table definition over report-definition files written by the test
// writer: every section, the counts, the upward-report variant and damaged
// files.
#include "tables/definition/disk_tab.h"

#include "data/system/process_values.h"
#include "platform/text/gb2312.h"
#include "support/rep_writer.h"
#include "support/scripted_seam.h"

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Turns a QString into GB2312 bytes through text::encode and unwraps the result, so every expected
// text uses the same encoding as the bytes in the definition file.
std::string gb(const QString& s) { return *text::encode(s); }

// Builds two numeric columns that differ only in code and times, and three rows where the middle
// one has a condition and spare 9. It adds both notes, a head text, two calculation formulas, one
// check formula and one item. Each test copies it and changes what it needs.
RepDefinition sampleDefinition() {
  RepDefinition d;
  RepColumnDef a1;
  a1.code = "A1";
  a1.name = gb(QStringLiteral("本年产值"));
  a1.code2 = "X1";
  a1.type = 'N';
  a1.width = 14;
  a1.dec = 2;
  a1.unit = gb(QStringLiteral("千元"));
  a1.number1 = 0xFFFF;  // a 16-bit number becomes an int with the upper bytes 0
  a1.number2 = 7;
  a1.level = 'B';
  a1.yearKind = '2';
  a1.showUnit = gb(QStringLiteral("万元"));
  a1.showDec = 1;
  a1.times = 10;
  // Copying a1 keeps every other field equal, so seeing A2 with times 100 proves the second record
  // was read, not the first one twice.
  RepColumnDef a2 = a1;
  a2.code = "A2";
  a2.times = 100;
  d.columns = {a1, a2};
  // Each row is given as text, condition, number1, number2, level and spare, the same order the
  // readRows assertions check.
  d.rows = {{gb(QStringLiteral("合计")), "", 1, 2, 'A', 0},
            {gb(QStringLiteral("其中:工业")), "A(01)", 3, 4, 'B', 9},
            {gb(QStringLiteral("农业")), "A(02,03)", 5, 6, 'A', 0}};
  d.upNote = gb(QStringLiteral("上注"));
  d.downNote = gb(QStringLiteral("下注:单位负责人"));
  d.headText = gb(QStringLiteral("工业产值表"));
  d.calcFormulas = {"H1=H2+H3", "L2=L1*10"};
  d.checkFormulas = {"H1>=H2"};
  RepItemDef item;
  item.caption = gb(QStringLiteral("填表人"));
  item.field = "BZ1";
  item.text2 = "T2";
  item.spare = 3;
  item.type = 'C';
  item.width = 20;
  item.dec = 0;
  item.unit = "U";
  item.level = 'B';
  d.items = {item};
  return d;
}

// Each test gets a fresh temporary root holding a D10101 directory. It also gets a ScriptedSeam
// installed for the test's whole life, so any message diskTab raises lands in seam.events and can
// be counted.
class DiskTabFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The trailing slash lets every path be built by plain concatenation, as repPath does and as
    // the layout paths expected in the last test show.
    root = dir.path().toStdString() + "/";
    std::filesystem::create_directories(root + "D10101");
  }
  std::string repPath(const char* ext = ".rep") const { return root + "D10101/D10101" + ext; }
  std::unique_ptr<diskTab> makeTab() {
    auto t = std::make_unique<diskTab>(nullptr);
    t->setPath(root);
    return t;
  }
  // The name is padded with two blanks on each side, and EverySectionIsRead expects it back
  // without them. Selecting a row reads the section counts from the file but loads none of the
  // lists.
  void select(diskTab& t, const std::string& tableCode = "D10101") {
    t.setTableRow(tableCode, "  " + gb(QStringLiteral("工业产值")) + "  ", '2', '1', '1', 'A');
  }

  QTemporaryDir dir;
  std::string root;
  // seam is declared before scoped, so it is built first and destroyed last, outliving the
  // ScopedSeam that refers to it.
  ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
};

// Checks every reader against a full sample file. Selecting the row fills only the counts. Each
// read then fills its own list, and releaseAll clears what the reads loaded.
TEST_F(DiskTabFiles, EverySectionIsRead) {
  ASSERT_TRUE(writeRepFile(repPath(), sampleDefinition()));
  diskTab t(nullptr);
  t.setPath(root);
  select(t);
  EXPECT_EQ(t.name, gb(QStringLiteral("工业产值")));
  EXPECT_EQ(t.baseKind, '2');
  EXPECT_EQ(t.defLevel, 'A');
  EXPECT_EQ(t.colCount, 2);
  EXPECT_EQ(t.rowCount, 3);
  EXPECT_EQ(t.itemCount, 1);
  EXPECT_TRUE(t.repColumns.empty());  // counts only
  EXPECT_TRUE(t.image.empty());

  // Each reader returns 1 on success and 0 on failure. The tests check that return value as well
  // as the size of the list filled.
  ASSERT_EQ(t.readColumns(), 1);
  ASSERT_EQ(t.repColumns.size(), 2u);
  const repColumn& c = t.repColumns[0];
  EXPECT_EQ(c.colCode, "A1");
  EXPECT_EQ(c.colName, gb(QStringLiteral("本年产值")));
  EXPECT_EQ(c.code2, "X1");
  EXPECT_EQ(c.colType, 'N');
  EXPECT_EQ(c.colWidth, 14);
  EXPECT_EQ(c.colDec, 2);
  EXPECT_EQ(c.unit, gb(QStringLiteral("千元")));
  EXPECT_EQ(c.number1, 65535);
  EXPECT_EQ(c.number2, 7);
  EXPECT_EQ(c.colLevel, 'B');
  EXPECT_EQ(c.yearKind, '2');
  EXPECT_EQ(c.showUnit, gb(QStringLiteral("万元")));
  EXPECT_EQ(c.showDec, 1);
  EXPECT_EQ(c.times, 10u);
  EXPECT_EQ(t.repColumns[1].times, 100u);

  ASSERT_EQ(t.readRows(), 1);
  ASSERT_EQ(t.repRows.size(), 3u);
  EXPECT_EQ(t.repRows[1].rowText, gb(QStringLiteral("其中:工业")));
  EXPECT_EQ(t.repRows[1].rowCondition, "A(01)");
  EXPECT_EQ(t.repRows[1].rowNumber1, 3);
  EXPECT_EQ(t.repRows[1].rowNumber2, 4);
  EXPECT_EQ(t.repRows[1].rowLevel, 'B');
  EXPECT_EQ(t.repRows[1].rowSpare, 9);

  ASSERT_EQ(t.readTextItems(), 1);
  EXPECT_EQ(t.upNote, gb(QStringLiteral("上注")));
  EXPECT_EQ(t.downNote, gb(QStringLiteral("下注:单位负责人")));
  EXPECT_EQ(t.headText, gb(QStringLiteral("工业产值表")));
  ASSERT_EQ(t.repItems.size(), 1u);
  const repItem& it = t.repItems[0];
  EXPECT_EQ(it.itemCaption, gb(QStringLiteral("填表人")));
  EXPECT_EQ(it.itemField, "BZ1");
  EXPECT_EQ(it.itemText2, "T2");
  EXPECT_EQ(it.itemSpare, 3);
  EXPECT_EQ(it.itemType, 'C');
  EXPECT_EQ(it.itemWidth, 20);
  EXPECT_EQ(it.itemUnit, "U");
  EXPECT_EQ(it.itemLevel, 'B');

  ASSERT_EQ(t.readCalcFormulas(), 1);
  EXPECT_EQ(t.calcCount, 2);
  EXPECT_EQ(t.calcFormulas, (std::vector<std::string>{"H1=H2+H3", "L2=L1*10"}));
  ASSERT_EQ(t.readCheckFormulas(), 1);
  EXPECT_EQ(t.checkCount, 1);
  EXPECT_EQ(t.checkFormulas[0], "H1>=H2");

  t.releaseAll();
  EXPECT_TRUE(t.repColumns.empty() && t.repRows.empty() && t.repItems.empty());
  EXPECT_TRUE(t.calcFormulas.empty() && t.image.empty() && t.headText.empty());
  EXPECT_EQ(t.colCount, 2);  // the counts keep their values
  // Nothing in this full read path raises a message.
  EXPECT_EQ(seam.events.size(), 0u);
}

// The upward-report file differs from the .rep in its single column A9, single row, formulas, item
// field and head text, so each read shows which file it came from.
TEST_F(DiskTabFiles, UpwardReportVariant) {
  RepDefinition rep = sampleDefinition();
  RepDefinition ep = sampleDefinition();
  ep.columns.resize(1);
  ep.columns[0].code = "A9";
  ep.calcFormulas = {"EP"};
  ep.checkFormulas = {"EP1", "EP2", "EP3"};
  ep.rows.resize(1);
  ep.items[0].field = "EPITEM";
  ep.headText = "EP HEAD";
  ASSERT_TRUE(writeRepFile(repPath(), rep));
  ASSERT_TRUE(writeRepFile(repPath("._ep"), ep));
  auto tab = makeTab();
    diskTab& t = *tab;
  // useEp is set before select because the counts are taken at selection. The colCount and
  // rowCount of 1 below come from ._ep, not from the .rep's 2 and 3.
  t.useEp = 1;
  select(t);
  EXPECT_EQ(t.colCount, 1);
  EXPECT_EQ(t.rowCount, 1);
  ASSERT_EQ(t.readColumns(), 1);  // with useEp the columns come from ._ep
  ASSERT_EQ(t.repColumns.size(), 1u);
  EXPECT_EQ(t.repColumns[0].colCode, "A9");
  // The Ep-named readers name the ._ep file outright. The plain readers that follow give the same
  // lists only because useEp is 1.
  ASSERT_EQ(t.readCalcFormulasEp(), 1);
  EXPECT_EQ(t.calcFormulas, std::vector<std::string>{"EP"});
  ASSERT_EQ(t.readCheckFormulasEp(), 1);
  EXPECT_EQ(t.checkCount, 3);
  // Every other list follows the switch as well: one window, one definition.
  ASSERT_EQ(t.readCalcFormulas(), 1);
  EXPECT_EQ(t.calcFormulas, std::vector<std::string>{"EP"});
  ASSERT_EQ(t.readCheckFormulas(), 1);
  EXPECT_EQ(t.checkFormulas, (std::vector<std::string>{"EP1", "EP2", "EP3"}));
  ASSERT_EQ(t.readRows(), 1);
  EXPECT_EQ(t.repRows.size(), 1u);
  ASSERT_EQ(t.readTextItems(), 1);
  ASSERT_EQ(t.repItems.size(), 1u);
  EXPECT_EQ(t.repItems[0].itemField, "EPITEM");
  EXPECT_EQ(t.headText, "EP HEAD");
  // The .rep lists stay reachable by name.
  ASSERT_EQ(t.readRepTextItems(), 1);
  EXPECT_EQ(t.repItems[0].itemField, "BZ1");

  // With useEp cleared, the Ep-named reader still gives A9. The plain readers return to the .rep's
  // two columns, one check formula and three rows.
  t.useEp = 0;
  ASSERT_EQ(t.readColumnsEp(), 1);
  EXPECT_EQ(t.repColumns[0].colCode, "A9");
  ASSERT_EQ(t.readColumns(), 1);
  EXPECT_EQ(t.repColumns.size(), 2u);
  ASSERT_EQ(t.readCheckFormulas(), 1);
  EXPECT_EQ(t.checkFormulas, std::vector<std::string>{"H1>=H2"});
  ASSERT_EQ(t.readRows(), 1);
  EXPECT_EQ(t.repRows.size(), 3u);
}

// The header counts, 10 and 40, are written larger than the two columns and three rows the
// sections actually hold.
TEST_F(DiskTabFiles, CountsComeFromTheDirectory) {
  RepDefinition d = sampleDefinition();
  d.columnCount = 10;  // the header claims more than the section holds
  d.rowCount = 40;
  ASSERT_TRUE(writeRepFile(repPath(), d));
  auto tab = makeTab();
    diskTab& t = *tab;
  select(t);
  EXPECT_EQ(t.colCount, 10);
  EXPECT_EQ(t.rowCount, 40);
  // Reading the columns replaces colCount with the number of records loaded, 2, while dirColCount
  // keeps the header's 10.
  ASSERT_EQ(t.readColumns(), 1);
  EXPECT_EQ(t.repColumns.size(), 2u);  // only the records present
  EXPECT_EQ(t.colCount, 2);
  EXPECT_EQ(t.dirColCount, 10);

  // With ResultViewMode 1, readRows sets rowCount to ViewRowCount (7) but still loads the three
  // stored rows. Both are globals, so the mode is put back to 0 before the assertions.
  ResultViewMode = 1;
  ViewRowCount = 7;
  t.readRows();
  ResultViewMode = 0;
  EXPECT_EQ(t.rowCount, 7);
  EXPECT_EQ(t.repRows.size(), 3u);
}

// Three columns make the column section 264 bytes, 88 per record. Padding by 0, 1 or 87 bytes
// gives 264, 265 and 351 bytes, and each divides by 88 to 3, with the remainder ignored; padding
// by 88 would give 4.
TEST_F(DiskTabFiles, RecordCountIsLengthDividedBySize) {
  RepDefinition d = sampleDefinition();
  d.columns.resize(3, d.columns[0]);
  for (int extra : {0, 1, 87}) {
    SCOPED_TRACE(extra);
    std::string img = buildRepImage(d);
    // Columns are the first section: grow its length by `extra` spare bytes.
    putLe32(img, repLengthPos(0), 264 + extra);
    // The spare bytes go right after the column records, which the built image places from byte
    // 286, so the section grows in place.
    img.insert(286 + 264, std::string(extra, 'x'));
    // Every later section moves by the same number of bytes, so each nonzero offset in directory
    // entries 1 to 19 is shifted by it. Entries holding offset 0 stay 0.
    for (int e = 1; e < 20; ++e) {
      std::int32_t off = 0;
      // Reads the stored 32-bit offset little-endian, one byte at a time.
      for (int b = 0; b < 4; ++b) off |= (static_cast<unsigned char>(img[repOffsetPos(e) + b])) << (8 * b);
      if (off) putLe32(img, repOffsetPos(e), off + extra);
    }
    ASSERT_TRUE(writeBytes(repPath(), img));
    auto tab = makeTab();
    diskTab& t = *tab;
    select(t);
    ASSERT_EQ(t.readColumns(), 1);
    EXPECT_EQ(t.repColumns.size(), 3u);
    ASSERT_EQ(t.readRows(), 1);
    // Three rows still load, so the shifted row offset was followed.
    EXPECT_EQ(t.repRows.size(), 3u);
  }
}

TEST_F(DiskTabFiles, DirectoryOrderAndDuplicateIds) {
  RepDefinition d = sampleDefinition();
  // order lists the section id held by each directory entry, which puts the columns, id 1, in
  // entry 7.
  d.order = {9, 8, 6, 5, 4, 3, 2, 1};
  std::string img = buildRepImage(d);
  // Entry 8 repeats id 1 (columns) over the row section: never read.
  putLe32(img, repOffsetPos(8), 0);
  putLe32(img, repLengthPos(8), 195 * 3);
  putLe16(img, repIdPos(8), 1);
  // Entry 9 carries an unknown id: ignored.
  putLe16(img, repIdPos(9), 77);
  putLe32(img, repLengthPos(9), 5);
  ASSERT_TRUE(writeBytes(repPath(), img));
  auto tab = makeTab();
    diskTab& t = *tab;
  select(t);
  ASSERT_EQ(t.readColumns(), 1);
  ASSERT_EQ(t.repColumns.size(), 2u);
  EXPECT_EQ(t.repColumns[1].colCode, "A2");
  // findSection returns the first entry with the id, 7, so the duplicate in entry 8 never replaces
  // the real columns.
  EXPECT_EQ(t.findSection(1), 7);
  ASSERT_EQ(t.readTextItems(), 1);
  EXPECT_EQ(t.headText, gb(QStringLiteral("工业产值表")));
  EXPECT_EQ(t.repItems.size(), 1u);
}

TEST_F(DiskTabFiles, AbsentSectionsAndMissingFile) {
  RepDefinition d = sampleDefinition();
  d.items.clear();
  d.checkFormulas.clear();
  d.headText.clear();
  ASSERT_TRUE(writeRepFile(repPath(), d));
  auto tab = makeTab();
    diskTab& t = *tab;
  select(t);
  EXPECT_EQ(t.itemCount, 0);
  // A missing items section still reads as success, with an empty list and no head text. A missing
  // check-formula section makes readCheckFormulas return 0.
  EXPECT_EQ(t.readTextItems(), 1);
  EXPECT_TRUE(t.repItems.empty());
  EXPECT_TRUE(t.headText.empty());
  EXPECT_EQ(t.readCheckFormulas(), 0);
  EXPECT_EQ(t.checkCount, 0);

  // No file: every count 0, nothing shown.
  select(t, "D20202");
  EXPECT_EQ(t.colCount + t.rowCount + t.itemCount, 0);
  EXPECT_EQ(t.readColumns(), 0);
  EXPECT_TRUE(t.repColumns.empty());
  // Neither the absent sections nor the missing file raise a message.
  EXPECT_EQ(seam.events.size(), 0u);
}

// The file has a lower-case name and upper-case extension and is readable by its owner only. It is
// still found and read without a message.
TEST_F(DiskTabFiles, FileNameCaseAndReadOnlyFile) {
  ASSERT_TRUE(writeRepFile(root + "D10101/d10101.REP", sampleDefinition()));
  std::filesystem::permissions(root + "D10101/d10101.REP", std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::replace);
  auto tab = makeTab();
    diskTab& t = *tab;
  select(t);
  EXPECT_EQ(t.colCount, 2);
  EXPECT_EQ(t.readColumns(), 1);
  EXPECT_EQ(t.repColumns.size(), 2u);
  EXPECT_EQ(seam.events.size(), 0u);
}

TEST_F(DiskTabFiles, TableCodeFromTheListMustNotLeaveTheRoot) {
  // A directory is made outside root, so a code that climbed out would find something there
  // instead of failing for want of a directory.
  std::filesystem::create_directories(root + "../evil");
  // Each code is refused: one leaves the root, one holds a slash, one is lower-case, two are one
  // character short or long, and one holds a blank.
  for (const char* bad : {"../evi", "D1/..1", "d10101", "D1010", "D101010", "D10 01"}) {
    SCOPED_TRACE(bad);
    seam.events.clear();
    auto tab = makeTab();
    diskTab& t = *tab;
    select(t, bad);
    // Refusal leaves the counts at 0, makes readColumns fail and makes tableFilePath return an
    // empty string, so no path is formed from the code.
    EXPECT_EQ(t.colCount, 0);
    EXPECT_EQ(t.readColumns(), 0);
    EXPECT_EQ(t.tableFilePath(".rep"), "");
    EXPECT_EQ(seam.count(SeamEvent::Information), 2);  // one per attempt, with a beep each
  }
}

// Damaged files: nothing crashes or reads past the data; a damaged section
// gives an empty list and a message.
TEST_F(DiskTabFiles, DamagedFiles) {
  // Each case damages a freshly built image and states how many columns readColumns must still
  // load and whether an Information message is expected.
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    std::size_t columns;  // columns loaded afterwards
    bool message;
  };
  const Case cases[] = {
      {"shorter than the directory", [](std::string& s) { s.resize(200); }, 0, true},
      {"empty file", [](std::string& s) { s.clear(); }, 0, true},
      {"section past the end", [](std::string& s) { putLe32(s, repOffsetPos(0), 1 << 20); }, 0, true},
      {"negative offset", [](std::string& s) { putLe32(s, repOffsetPos(0), -286); }, 0, true},
      {"length past the end", [](std::string& s) { putLe32(s, repLengthPos(0), 1 << 30); }, 0, true},
      {"negative length", [](std::string& s) { putLe32(s, repLengthPos(0), -88); }, 0, true},
      {"offset and length overflow",
       [](std::string& s) {
         // Each value is positive on its own, but their sum passes the largest 32-bit int, and the
         // section must still be rejected.
         putLe32(s, repOffsetPos(0), 0x7FFFFFF0);
         putLe32(s, repLengthPos(0), 0x7FFFFFF0);
       },
       0, true},
      {"file cut inside the last section", [](std::string& s) { s.resize(s.size() - 1); }, 2, true},
      {"negative header counts",
       [](std::string& s) {
         // The values written at bytes 282 and 284 are negative. The counts must still come out at
         // zero or more, and the columns must load without a message.
         putLe16(s, 282, -5);
         putLe16(s, 284, -1);
       },
       2, false},
  };
  // Every reader runs in each case, even after one has failed, so a crash anywhere in the damaged
  // file shows up here.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seam.events.clear();
    std::string img = buildRepImage(sampleDefinition());
    c.damage(img);
    ASSERT_TRUE(writeBytes(repPath(), img));
    auto tab = makeTab();
    diskTab& t = *tab;
    select(t);
    EXPECT_GE(t.colCount, 0);
    EXPECT_GE(t.rowCount, 0);
    t.readColumns();
    EXPECT_EQ(t.repColumns.size(), c.columns);
    t.readRows();
    t.readTextItems();
    t.readCalcFormulas();
    t.readCheckFormulas();
    EXPECT_EQ(seam.count(SeamEvent::Information) > 0, c.message);
  }
}

// Each text fills its whole field with no NUL and comes back one byte short: 7 to 6, 41 to 40, 61
// to 60, 128 to 127 and 252 to 251.
TEST_F(DiskTabFiles, TextsWithoutTerminatingNul) {
  RepDefinition d = sampleDefinition();
  d.columns[0].code = "ABCDEFG";           // 7 bytes fill the field
  d.columns[0].name = std::string(41, 'N');
  // 20 Han characters then one more lead byte in the last place.
  d.columns[1].name = gb(QString(20, QChar(0x5927))) + "\xB4";
  d.rows[0].text = std::string(61, 'R');
  d.rows[0].condition = std::string(128, 'C');
  d.items[0].caption = std::string(41, 'I');
  d.calcFormulas = {std::string(252, 'F')};
  ASSERT_TRUE(writeRepFile(repPath(), d));
  auto tab = makeTab();
    diskTab& t = *tab;
  select(t);
  ASSERT_EQ(t.readColumns(), 1);
  EXPECT_EQ(t.repColumns[0].colCode, "ABCDEF");
  EXPECT_EQ(t.repColumns[0].colName, std::string(40, 'N'));
  // The 41st byte, the lone lead byte, falls in the dropped last place, so the name comes back as
  // its 20 whole characters.
  EXPECT_EQ(t.repColumns[1].colName, gb(QString(20, QChar(0x5927))));
  // The next field starts where it should despite the missing NUL.
  EXPECT_EQ(t.repColumns[0].code2, "X1");
  ASSERT_EQ(t.readRows(), 1);
  EXPECT_EQ(t.repRows[0].rowText.size(), 60u);
  EXPECT_EQ(t.repRows[0].rowCondition.size(), 127u);
  ASSERT_EQ(t.readTextItems(), 1);
  EXPECT_EQ(t.repItems[0].itemCaption.size(), 40u);
  ASSERT_EQ(t.readCalcFormulas(), 1);
  EXPECT_EQ(t.calcFormulas[0].size(), 251u);
}

// setLayoutLoader replaces the layout reader. This one records each path and returns true, so
// loadTAB and loadAB succeed without reading a layout.
TEST_F(DiskTabFiles, LayoutFilesGoThroughTheInstalledReader) {
  std::vector<std::string> loaded;
  setLayoutLoader([&](const std::string& p) {
    loaded.push_back(p);
    return true;
  });
  ASSERT_TRUE(writeRepFile(repPath("._ep"), sampleDefinition()));
  auto tab = makeTab();
    diskTab& t = *tab;
  select(t);
  EXPECT_EQ(t.loadTAB(), 1);
  EXPECT_EQ(t.loadAB(), 1);
  EXPECT_EQ(t.colCount, 2);  // loadAB reads the upward-report counts
  select(t, "../x/y");
  EXPECT_EQ(t.loadTAB(), 0);  // no path is built from a bad code
  // The loader is removed before the assertions, so a failed ASSERT cannot leave it installed for
  // later tests.
  setLayoutLoader(nullptr);
  ASSERT_EQ(loaded.size(), 2u);
  // Only two paths were recorded, so the refused code made no call. loadTAB asked for .TAB and
  // loadAB for ._AB in the table's directory.
  EXPECT_EQ(loaded[0], root + "D10101/D10101.TAB");
  EXPECT_EQ(loaded[1], root + "D10101/D10101._AB");
}

}  // namespace
