// The period files of a table: where they lie, which fields they get from
// the table definition, how a changed definition re-creates them, and how
// the rows of the units are kept.
#include "platform/os/file_commit.h"
#include "tables/period_files/period_file_sets.h"
#include "tables/period_files/period_paths.h"
#include "tables/period_files/unit_rows.h"

#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "support/dbf_tables.h"
#include "support/installation.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using testsupport::DbfField;
using testsupport::readDbf;
using testsupport::writeDbf;

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The fields of a DBF as python3-dbf reads them: "NAME T len dec" each.
std::vector<std::string> peerFields(const std::string& path) {
  QProcess p;
  const QString script = QStringLiteral(DBF_PEER_SCRIPT);
  p.start("/usr/bin/python3", {script, "read", QString::fromStdString(path)});
  std::vector<std::string> out;
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << path << ": " << p.readAllStandardError().toStdString();
    return out;
  }
  const QJsonArray fields = QJsonDocument::fromJson(p.readAllStandardOutput()).object()["fields"].toArray();
  for (const QJsonValue& f : fields) {
    const QJsonArray a = f.toArray();
    out.push_back(QStringLiteral("%1 %2 %3 %4")
                      .arg(a[0].toString(), a[1].toString())
                      .arg(a[2].toInt())
                      .arg(a[3].toInt())
                      .toStdString());
  }
  return out;
}

// A table shape without a definition file.
TableShape shape(const std::string& code, char baseKind, int rows, std::vector<std::pair<std::string, int>> columns,
                 std::vector<std::string> items = {}) {
  TableShape t;
  t.code = code;
  t.baseKind = baseKind;
  t.rowCount = rows;
  for (const auto& [name, width] : columns) {
    repColumn c;
    c.colCode = name;
    c.colType = 'N';
    c.colWidth = static_cast<std::uint8_t>(width);
    c.colDec = 2;
    c.colLevel = name == "A3" ? 'B' : 'A';
    t.columns.push_back(c);
  }
  for (const std::string& name : items) {
    repItem i;
    i.itemField = name;
    i.itemType = 'C';
    i.itemWidth = 10;
    i.itemLevel = name == "BZ2" ? 'B' : 'A';
    t.items.push_back(i);
  }
  return t;
}

struct Scratch {
  QTemporaryDir tmp;
  std::string root = tmp.path().toStdString() + "/";
  Scratch() { QDir(tmp.path()).mkpath("D10101/05"); }
  PeriodPaths paths() const { return *periodPathsOf(root, "D10101", 5); }
};

TEST(PeriodPaths, CodesAndPeriodsAreCheckedBeforeTheyNameADirectory) {
  Scratch s;
  QDir(s.tmp.path()).mkpath("c20101/12");  // found without regard to case
  struct Case {
    const char* code;
    int period;
    const char* dir;  // relative to the root; null: refused
  } cases[] = {
      {"D10101", 5, "D10101/05/"}, {"C20101", 12, "c20101/12/"}, {"A20101", 0, "A20101/00/"},
      {"D1010", 1, nullptr},       {"../../", 1, nullptr},        {"D10101", -1, nullptr},
      {"D10101", 100, nullptr},    {"d10101", 1, nullptr},        {"D1/101", 1, nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> dir = periodDirOf(s.root, c.code, c.period);
    if (!c.dir) {
      EXPECT_FALSE(dir) << c.code << " " << c.period;
      continue;
    }
    ASSERT_TRUE(dir) << c.code;
    EXPECT_EQ(*dir, s.root + c.dir);
  }
  EXPECT_EQ(periodText(5), "05");
  EXPECT_EQ(periodText(12), "12");
  EXPECT_FALSE(periodFileOf(s.root, "D10101", 5, "../SLIST.DBF"));
}

TEST(PeriodFiles, TheBaseChoiceCreatesEveryFileWithTheFieldsOfTheDefinition) {
  Scratch s;
  const PeriodPaths p = s.paths();
  const TableShape t = shape("D10101", '2', 3, {{"A1", 12}, {"A2", 10}, {"A3", 8}}, {"BZ1", "BZ2"});
  Code4 settings;
  settings.errOpen = 0;
  ASSERT_EQ(prepareBaseFiles(settings, p, t, {}), FileResult::Ready);

  const std::vector<std::string> data = {"LN N 3 0", "A1 N 12 2", "A2 N 10 2", "A3 N 8 2"};
  const std::vector<std::string> items = {"BZ1 C 10 0", "BZ2 C 10 0"};
  auto with = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  EXPECT_EQ(peerFields(p.sdata), with({"SA01 C 9 0"}, data));
  EXPECT_EQ(peerFields(p.sdata1), with({"SA01 C 9 0"}, items));
  EXPECT_EQ(peerFields(p.mdata), with({"MA01 C 9 0"}, data));
  EXPECT_EQ(peerFields(p.mdata1), with({"MA01 C 9 0"}, items));
  EXPECT_EQ(peerFields(p.total), data);
  EXPECT_EQ(peerFields(p.total1), items);
  EXPECT_EQ(peerFields(p.ssele), (std::vector<std::string>{"SA01 C 9 0", "SA02 C 30 0", "STAT C 1 0"}));
  EXPECT_FALSE(std::filesystem::exists(p.msele));
  EXPECT_FALSE(std::filesystem::exists(p.report));

  // The comprehensive choice below level A adds the upward report (what the
  // other levels defined) and its list.
  ASSERT_EQ(prepareCompFiles(settings, p, t, 'B', {}), FileResult::Ready);
  EXPECT_EQ(peerFields(p.report), (std::vector<std::string>{"LN N 3 0", "A1 N 12 2", "A2 N 10 2"}));
  EXPECT_EQ(peerFields(p.report1), (std::vector<std::string>{"BZ1 C 10 0"}));
  EXPECT_EQ(peerFields(p.msele),
            (std::vector<std::string>{"MA01 C 9 0", "MA02 C 30 0", "HZ C 1 0", "STAT C 1 0"}));
}

TEST(PeriodFiles, WithoutItemsOrAtTheTopLevelTheirFilesAreNotMade) {
  Scratch s;
  const PeriodPaths p = s.paths();
  Code4 settings;
  ASSERT_EQ(prepareCompFiles(settings, p, shape("D10101", '1', 2, {{"A1", 12}}), 'A', {}), FileResult::Ready);
  for (const std::string* f : {&p.sdata1, &p.mdata1, &p.total1, &p.report, &p.report1})
    EXPECT_FALSE(std::filesystem::exists(*f)) << *f;
  EXPECT_TRUE(std::filesystem::exists(p.mdata));
}

// SDATA with two units of two rows, values in every column.
void fillSdata(const PeriodPaths& p) {
  writeDbf(p.sdata, {{"SA01", 'C', 9}, {"LN", 'N', 3}, {"A1", 'N', 12, 2}, {"A2", 'N', 10, 2}, {"A3", 'N', 8, 2}},
           {{"110000001", "1", "11.00", "12.00", "13.00"},
            {"110000001", "2", "21.00", "22.00", "23.00"},
            {"110000002", "1", "31.00", "32.00", "33.00"},
            {"110000002", "2", "41.00", "42.00", "99999.00"}});
}

TEST(PeriodFiles, AChangedDefinitionRecreatesOnlyTheFilesWhoseFieldsChangedAndKeepsWhatStays) {
  Scratch s;
  const PeriodPaths p = s.paths();
  Code4 settings;
  settings.errOpen = 0;
  const TableShape before = shape("D10101", '2', 2, {{"A1", 12}, {"A2", 10}, {"A3", 8}}, {"BZ1"});
  ASSERT_EQ(prepareBaseFiles(settings, p, before, {}), FileResult::Ready);
  fillSdata(p);
  writeDbf(p.sdata1, {{"SA01", 'C', 9}, {"BZ1", 'C', 10}}, {{"110000001", "Wang"}});
  const std::string items = bytesOf(p.sdata1);
  const std::string mdata = bytesOf(p.mdata);

  // Only a width changes: nothing is re-created.
  const TableShape wider = shape("D10101", '2', 2, {{"A1", 14}, {"A2", 10}, {"A3", 8}}, {"BZ1"});
  const std::string sdata = bytesOf(p.sdata);
  ASSERT_EQ(prepareBaseFiles(settings, p, wider, {}), FileResult::Ready);
  EXPECT_EQ(bytesOf(p.sdata), sdata);

  // A column is added: every value stays, so nothing is asked.
  int asked = 0;
  auto ask = [&](const std::string&, long, long) { return ++asked, true; };
  const TableShape added = shape("D10101", '2', 2, {{"A1", 12}, {"A2", 10}, {"A3", 8}, {"A4", 8}}, {"BZ1"});
  ASSERT_EQ(prepareBaseFiles(settings, p, added, ask), FileResult::Ready);
  EXPECT_EQ(asked, 0);
  auto rows = readDbf(p.sdata);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3].values, (std::vector<std::string>{"110000002", "  2", "       41.00", "     42.00", "99999.00",
                                                      "        "}));
  EXPECT_EQ(bytesOf(p.sdata1), items);
  EXPECT_EQ(bytesOf(p.mdata), mdata);

  // A2 is renamed and A3 narrowed: A2's values would go, and 99999.00 no
  // longer fits; answered no, the file stays as it was.
  const TableShape renamed = shape("D10101", '2', 2, {{"A1", 12}, {"B2", 10}, {"A3", 6}}, {"BZ1"});
  const std::string beforeRename = bytesOf(p.sdata);
  long lostValues = 0, lostRecords = 0;
  auto no = [&](const std::string&, long v, long r) { return lostValues = v, lostRecords = r, false; };
  EXPECT_EQ(prepareBaseFiles(settings, p, renamed, no), FileResult::Declined);
  EXPECT_EQ(lostValues, 4 + 1);  // A2 of four rows, A3 too wide once; the blank A4 loses nothing
  EXPECT_EQ(lostRecords, 4);
  EXPECT_EQ(bytesOf(p.sdata), beforeRename);

  // Answered yes: A1 and the fitting A3 values stay, B2 starts blank.
  ASSERT_EQ(prepareBaseFiles(settings, p, renamed, ask), FileResult::Ready);
  rows = readDbf(p.sdata);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].values, (std::vector<std::string>{"110000001", "  1", "       11.00", "          ", " 13.00"}));
  EXPECT_EQ(rows[3].values, (std::vector<std::string>{"110000002", "  2", "       41.00", "          ", "      "}));
  EXPECT_EQ(peerFields(p.sdata).size(), 5u);
  EXPECT_FALSE(std::filesystem::exists(os::FileCommit::stagedNameFor(p.sdata)));
}

TEST(PeriodFiles, AReCreationThatCannotBeWrittenLeavesTheOldFile) {
  Scratch s;
  const PeriodPaths p = s.paths();
  Code4 settings;
  settings.errOpen = 0;
  settings.errOff = 1;
  ASSERT_EQ(prepareBaseFiles(settings, p, shape("D10101", '2', 2, {{"A1", 12}, {"A2", 10}, {"A3", 8}}), {}),
            FileResult::Ready);
  fillSdata(p);
  const std::string old = bytesOf(p.sdata);
  // The place of the new file is taken by a directory.
  std::filesystem::create_directory(os::FileCommit::stagedNameFor(p.sdata));
  EXPECT_EQ(prepareBaseFiles(settings, p, shape("D10101", '2', 2, {{"A1", 12}, {"B2", 10}}), {}),
            FileResult::Failed);
  EXPECT_EQ(bytesOf(p.sdata), old);
}

// The code and LN of every row, in record order.
std::vector<std::string> keys(const std::string& path) {
  std::vector<std::string> out;
  for (const auto& r : readDbf(path))
    out.push_back(text::trim(r.values[0]) + (r.values.size() > 1 ? "/" + text::trim(r.values[1]) : ""));
  return out;
}

TEST(UnitRows, RowsAreFoundByCodeAndLnWhateverTheirPosition) {
  Scratch s;
  const PeriodPaths p = s.paths();
  const std::vector<DbfField> fields = {{"SA01", 'C', 9}, {"LN", 'N', 3}, {"A1", 'N', 8, 0}};
  // Written when the table had two rows; it has three now.
  writeDbf(p.sdata, fields,
           {{"U1", "1", "11"}, {"U1", "2", "12"}, {"U2", "1", "21"}, {"U2", "2", "22"}, {"U3", "1", "31"},
            {"U3", "2", "32"}});
  Code4 settings;
  Data4* data = d4open(settings, p.sdata.c_str());
  ASSERT_TRUE(data);
  d4go(data, 6);
  d4delete(data);  // a mark of another unit stays
  EXPECT_EQ(deleteUnitRows(data, "U1"), 2);
  EXPECT_EQ(d4recCount(data), 4);
  d4go(data, 4);
  EXPECT_TRUE(d4deleted(data));
  d4recall(data);
  d4close(data);
  EXPECT_EQ(keys(p.sdata), (std::vector<std::string>{"U2/1", "U2/2", "U3/1", "U3/2"}));

  // Three rows per unit now: each unit keeps its values and gets its third
  // row; the unit no longer listed goes; the new unit gets three rows.
  int asked = 0;
  const RowSyncResult r =
      syncUnitRows(settings, p.sdata, {"U3", "U2", "U4"}, 3, true, [&](const std::string&, long, long) {
        return ++asked, true;
      });
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(keys(p.sdata),
            (std::vector<std::string>{"U2/1", "U2/2", "U2/3", "U3/1", "U3/2", "U3/3", "U4/1", "U4/2", "U4/3"}));
  EXPECT_EQ(text::trim(readDbf(p.sdata)[4].values[2]), "32");

  // Already in line: nothing is written.
  const std::string same = bytesOf(p.sdata);
  EXPECT_FALSE(syncUnitRows(settings, p.sdata, {"U2", "U3", "U4"}, 3, true, {}).changed);
  EXPECT_EQ(bytesOf(p.sdata), same);

  // One row fewer per unit: U2's third row holds a value, so the question
  // comes first; no leaves the file alone.
  data = d4open(settings, p.sdata.c_str());
  d4go(data, 3);
  d4fieldJ(data, 3)->assign("5");
  d4close(data);
  const std::string withValue = bytesOf(p.sdata);
  const RowSyncResult declined =
      syncUnitRows(settings, p.sdata, {"U2", "U3", "U4"}, 2, true, [](const std::string&, long, long) { return false; });
  EXPECT_TRUE(declined.declined);
  EXPECT_EQ(bytesOf(p.sdata), withValue);
  EXPECT_TRUE(syncUnitRows(settings, p.sdata, {"U2", "U3", "U4"}, 2, true, {}).changed);
  EXPECT_EQ(keys(p.sdata), (std::vector<std::string>{"U2/1", "U2/2", "U3/1", "U3/2", "U4/1", "U4/2"}));
}

TEST(UnitRows, ItemRecordsAreOnePerListedUnit) {
  Scratch s;
  const PeriodPaths p = s.paths();
  writeDbf(p.sdata1, {{"SA01", 'C', 9}, {"BZ1", 'C', 10}}, {{"U1", "a"}, {"U9", "x"}, {"U1", ""}});
  Code4 settings;
  EXPECT_TRUE(syncUnitRows(settings, p.sdata1, {"U1", "U2"}, 1, false, {}).changed);
  EXPECT_EQ(keys(p.sdata1), (std::vector<std::string>{"U1/a", "U2/"}));
}

}  // namespace
