// The data transfer: the transfer file read back by python3-dbf, the round
// trip, a new unit taken in, the refusals that change nothing, an import
// failing part-way (or ended) taken back, the dialog's buttons, and a
// failed export's message shown clear of the export's meter.
#include "tables/transfer/data_transfer.h"

#include "data/kernel/cur_knl.h"
#include "data/kernel/input_knl.h"
#include "data/system/message_form.h"
#include "data/system/process_values.h"
#include "data/system/system_seam.h"
#include "platform/text/gb2312.h"
#include "support/dbf_tables.h"
#include "support/fault_runs.h"
#include "support/kernel_globals.h"
#include "support/meter_windows.h"
#include "support/modal.h"
#include "support/scripted_seam.h"
#include "tables/control/cbetab.h"
#include "tables/transfer/turn_form.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using testsupport::DbfField;
using testsupport::DbfRecord;
using testsupport::readDbf;
using testsupport::writeDbf;

// Turns a UTF-8 literal into the encoded bytes written into the test files' character fields, so
// the Chinese names match what the program stores and compares.
std::string gb(const char* utf8) { return *text::encode(QString::fromUtf8(utf8)); }

// python3-dbf's view of a file: field names, then one line per record with
// the stripped values joined by "|".
QString pythonView(const std::string& path) {
  // The cp936 codepage makes the GB-encoded names print as Chinese; an empty numeric field prints
  // as None and numbers print as Python floats, e.g. 5.0.
  const QString script = QStringLiteral(
      "import dbf, sys\n"
      "t = dbf.Table(sys.argv[1], codepage='cp936'); t.open()\n"
      "print(','.join(t.field_names))\n"
      "for r in t:\n"
      "  print('|'.join(str(v).strip() for v in r))\n"
      "t.close()\n");
  QProcess p;
  // The DBF path goes in as sys.argv[1] of the inline script.
  p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, QString::fromStdString(path)});
  EXPECT_TRUE(p.waitForFinished(30000));
  // On a failing exit, the script's stderr is attached to the test failure.
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The data file has unit code SA01, row LN and two numeric fields; the transfer layout appends
// each unit's SA02 and SA03 from the register after them, in that order.
const std::vector<DbfField> dataFields{{"SA01", 'C', 9}, {"LN", 'C', 3}, {"A1", 'N', 10, 2}, {"A2", 'N', 8, 0}};
const std::vector<DbfField> transferFields{{"SA01", 'C', 9}, {"LN", 'C', 3}, {"A1", 'N', 10, 2},
                                           {"A2", 'N', 8, 0}, {"SA02", 'C', 20}, {"SA03", 'C', 6}};

class Transfer : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The records are out of unit order (U2 first) so the export's sorting shows, and U1 row 2 has
    // an empty A1.
    writeDbf(path("SDATA.DBF"), dataFields,
             std::vector<std::vector<std::string>>{
                 {"U2", "1", "5.00", "50"}, {"U1", "1", "1.25", "10"}, {"U2", "2", "6.00", "60"}, {"U1", "2", "", "20"}});
    writeDbf(path("SSELE.DBF"), {{"SA01", 'C', 9}, {"SA02", 'C', 20}, {"STAT", 'C', 1}},
             std::vector<std::vector<std::string>>{{"U1", gb("甲厂"), "2"}, {"U2", gb("乙厂"), "0"}});
    writeDbf(path("SLIST.DBF"), {{"SA01", 'C', 9}, {"SA02", 'C', 20}, {"SA03", 'C', 6}},
             std::vector<std::vector<std::string>>{{"U1", gb("甲厂"), "A1"}, {"U2", gb("乙厂"), "A2"}});
    kernel = std::make_unique<INPUTKnl>();
    // The 2 passed to open is the number of rows each unit has; a result of 1 means opened.
    ASSERT_EQ(kernel->open("", path("SDATA.DBF"), path("SSELE.DBF"), "SA01", 2), 1);
    curKnl = kernel.get();
    BaseTableMode = 1;
    context = {kernel.get(), path("SLIST.DBF"), true};
    // This drops whatever the seam recorded during setup, so each test sees only its own boxes and
    // beeps.
    seam.events.clear();
  }
  void TearDown() override {
    // The injected write fault is global state set by one test to 4; -1 turns it off again for the
    // next test.
    importWriteFaultAfter() = -1;
    testsupport::resetKernelGlobals();
  }
  std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

  // The three files as they are on disk (the kernel's changes are flushed).
  // Each record as its raw field texts, a deleted one with "*" at the end.
  using Records = std::vector<std::vector<std::string>>;
  struct Snapshot {
    Records data, units, reg;
    // The defaulted equality compares every field text and deletion mark of all three files, so
    // any stray write or append shows.
    bool operator==(const Snapshot&) const = default;
  };
  static Records records(const std::string& file) {
    Records out;
    for (DbfRecord& r : readDbf(file)) {
      if (r.deleted) r.values.push_back("*");
      out.push_back(std::move(r.values));
    }
    return out;
  }
  Snapshot snapshot() {
    // Flushing first makes the kernel's pending writes reach the files that readDbf then reads
    // straight from disk.
    d4flush(kernel->dataFile);
    d4flush(kernel->unitList);
    return {records(path("SDATA.DBF")), records(path("SSELE.DBF")), records(path("SLIST.DBF"))};
  }
  static std::vector<std::string> trimmed(const std::vector<std::string>& r) {
    std::vector<std::string> out;
    for (const auto& v : r) out.push_back(text::trim(v));
    return out;
  }

  QTemporaryDir dir;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam seamScope{seam};
  std::unique_ptr<INPUTKnl> kernel;
  TransferContext context;
};

TEST_F(Transfer, ExportWritesTheTransferLayoutInUnitOrderWithEachUnitsRegisterFields) {
  // The kernel is moved off its first record so the test can check that the export puts the record
  // position and row back afterwards.
  ASSERT_EQ(kernel->skipUnit(1), 0);
  ASSERT_EQ(kernel->skipRow(1), 0);
  const long rec = d4recNo(kernel->dataFile);
  ASSERT_TRUE(exportUnitData(context, path("OUT.DBF")));
  EXPECT_EQ(d4recNo(kernel->dataFile), rec);
  EXPECT_EQ(kernel->row, 1);
  // U1 comes out before U2 although the data file starts with U2, and each row carries its unit's
  // name and register code.
  EXPECT_EQ(pythonView(path("OUT.DBF")),
            QString::fromUtf8("sa01,ln,a1,a2,sa02,sa03\n"
                              "U1|1|1.25|10|甲厂|A1\n"
                              "U1|2|None|20|甲厂|A1\n"
                              "U2|1|5.0|50|乙厂|A2\n"
                              "U2|2|6.0|60|乙厂|A2\n"));
  // Nothing but the new file is left beside it.
  std::vector<std::string> names;
  // Listing the directory proves the export leaves no temporary or side files.
  for (const auto& e : std::filesystem::directory_iterator(dir.path().toStdString()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"OUT.DBF", "SDATA.DBF", "SLIST.DBF", "SSELE.DBF"}));
  // A file that cannot be made is reported; nothing is left behind.
  EXPECT_FALSE(exportUnitData(context, path("NO/DIR/OUT.DBF")));
  EXPECT_EQ(seam.lastText().left(6), QString::fromUtf8("不能建立文件"));
  EXPECT_FALSE(std::filesystem::exists(path("NO")));
}

TEST_F(Transfer, RoundTripPutsChangedValuesBackAndAppendsNothing) {
  const Snapshot before = snapshot();
  ASSERT_TRUE(exportUnitData(context, path("OUT.DBF")));
  // DBF records are numbered from 1; field 4 is A2, and every row gets 999 in it.
  for (long r = 1; r <= d4recCount(kernel->dataFile); ++r) {
    ASSERT_EQ(d4go(kernel->dataFile, r), 0);
    d4fieldJ(kernel->dataFile, 4)->assignDouble(999);
  }
  d4flush(kernel->dataFile);
  ASSERT_NE(snapshot(), before);
  // Importing the earlier export restores every A2 and leaves all three files exactly as they
  // were, with no appended rows and no information box.
  ASSERT_TRUE(importUnitData(context, path("OUT.DBF")));
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(seam.count(testsupport::SeamEvent::Information), 0);
}

TEST_F(Transfer, ANewUnitJoinsRegisterUnitListAndDataAndRowsMatchByUnitAndRow) {
  // Another installation's widths (A1 N 12.3) with the same names pass; the
  // rows come in another order than the data file's.
  std::vector<DbfField> fields = transferFields;
  fields[2] = {"A1", 'N', 12, 3};
  // A1 arrives as N 12.3 rather than the data file's N 10.2; the names match, so it is accepted,
  // and 7.500 is stored as 7.50.
  writeDbf(path("IN.DBF"), fields,
           std::vector<std::vector<std::string>>{{"U1", "2", "7.500", "21", gb("甲厂"), "A1"},
                                                 {"U9", "1", "1.000", "1", gb("新厂"), "B9"},
                                                 {"U9", "2", "2.000", "2", gb("新厂"), "B9"}});
  ASSERT_TRUE(importUnitData(context, path("IN.DBF")));
  const Snapshot after = snapshot();
  // There are 4 old records plus U9's 2 rows; record index 3 is U1 row 2 from SetUp, which is
  // overwritten where it stands rather than appended.
  ASSERT_EQ(after.data.size(), 6u);
  EXPECT_EQ(trimmed(after.data[3]), (std::vector<std::string>{"U1", "2", "7.50", "21"}));  // overwritten in place
  EXPECT_EQ(trimmed(after.data[1]), (std::vector<std::string>{"U1", "1", "1.25", "10"}));  // untouched
  EXPECT_EQ(trimmed(after.data[4]), (std::vector<std::string>{"U9", "1", "1.00", "1"}));
  EXPECT_EQ(trimmed(after.data[5]), (std::vector<std::string>{"U9", "2", "2.00", "2"}));
  ASSERT_EQ(after.units.size(), 3u);
  // The new unit enters the unit list with STAT "1" and the register with its code B9.
  EXPECT_EQ(trimmed(after.units[2]), (std::vector<std::string>{"U9", gb("新厂"), "1"}));
  ASSERT_EQ(after.reg.size(), 3u);
  EXPECT_EQ(trimmed(after.reg[2]), (std::vector<std::string>{"U9", gb("新厂"), "B9"}));
  // The kernel finds the new unit's rows.
  kernel->setStat(std::nullopt);
  ASSERT_EQ(kernel->bottom(), 0);
  EXPECT_EQ(kernel->unitCode, "U9");
  EXPECT_TRUE(kernel->onCurrentUnit());
}

TEST_F(Transfer, RefusedFilesChangeNothing) {
  struct Case {
    const char* name;
    std::vector<DbfField> fields;
    std::vector<std::string> record;
    const char* message;  // UTF-8
  };
  // The first two cases break the field names (A2 renamed A3, SA03 dropped). The third widens LN
  // to 5 and A2 to 12, so "12345" and "123456789" overflow the data file's LN 3 and A2 8, and the
  // message names both fields.
  std::vector<DbfField> renamed = transferFields;
  renamed[3].name = "A3";
  std::vector<DbfField> shorter(transferFields.begin(), transferFields.end() - 1);
  std::vector<DbfField> wider = transferFields;
  wider[3] = {"A2", 'N', 12, 0};
  wider[1] = {"LN", 'C', 5};
  const Case cases[] = {
      {"a field of another name", renamed, {"U1", "1", "1", "1", "", ""}, "结构不匹配,不能接收!"},
      {"a field missing", shorter, {"U1", "1", "1", "1", ""}, "结构不匹配,不能接收!"},
      {"values too wide for the fields they go to", wider, {"U1", "12345", "1", "123456789", "", ""},
       "数据超出字段LN,A2的宽度,不能接收!"},
  };
  // Each case must leave the files exactly as this single snapshot found them.
  const Snapshot before = snapshot();
  for (const Case& c : cases) {
    // Events and beeps are cleared for every case, so exactly one beep and the last box belong to
    // that case alone.
    seam.events.clear();
    seam.beeps = 0;
    writeDbf(path("IN.DBF"), c.fields, std::vector<std::vector<std::string>>{c.record});
    EXPECT_FALSE(importUnitData(context, path("IN.DBF"))) << c.name;
    EXPECT_EQ(seam.beeps, 1) << c.name;
    EXPECT_EQ(seam.lastText(), QString::fromUtf8(c.message)) << c.name;
    EXPECT_EQ(snapshot(), before) << c.name;
  }
}

TEST_F(Transfer, AnImportFailingPartWayTakesEveryChangeBack) {
  writeDbf(path("IN.DBF"), transferFields,
           std::vector<std::vector<std::string>>{{"U1", "2", "7.5", "21", gb("甲厂"), "A1"},
                                                 {"U9", "1", "1", "1", gb("新厂"), "B9"},
                                                 {"U9", "2", "2", "2", gb("新厂"), "B9"}});
  const Snapshot before = snapshot();
  const long rec = d4recNo(kernel->dataFile);
  // Writes: U1 row 2, U9 into the register, into the unit list, U9 row 1; the
  // fifth (U9 row 2) fails.
  importWriteFaultAfter() = 4;
  EXPECT_FALSE(importUnitData(context, path("IN.DBF")));
  EXPECT_EQ(snapshot(), before);
  // The rollback also restores the kernel's record position, not only the file contents.
  EXPECT_EQ(d4recNo(kernel->dataFile), rec);
  EXPECT_EQ(seam.lastText(), QString::fromUtf8("数据转入失败,数据没有改动!"));
}

TEST_F(Transfer, EveryFailureAndEveryCrashOfAnImportOrAnExportLeavesTheFilesAllOldOrAllNew) {
  writeDbf(path("IN.DBF"), transferFields,
           std::vector<std::vector<std::string>>{{"U1", "2", "7.5", "21", gb("甲厂"), "A1"},
                                                 {"U9", "1", "1", "1", gb("新厂"), "B9"},
                                                 {"U9", "2", "2", "2", gb("新厂"), "B9"}});
  // The sweeps inject failures and crashes at successive points and require the files to end up
  // wholly old or wholly new each time.
  testsupport::FaultRun run;
  run.name = "data transfer import";
  run.root = dir.path().toStdString();
  run.seam = &seam;
  run.operation = [&] {
    // The sweep has put the files back under the open kernel.
    d4reload(kernel->dataFile);
    d4reload(kernel->unitList);
    return importUnitData(context, path("IN.DBF"));
  };
  testsupport::expectWhole(testsupport::runFaultSweeps(run));

  // The export over an existing file: the old file or the whole new one.
  writeDbf(path("OUT.DBF"), dataFields, std::vector<std::vector<std::string>>{{"OLD", "1", "1", "1"}});
  run.name = "data transfer export";
  run.operation = [&] { return exportUnitData(context, path("OUT.DBF")); };
  testsupport::expectWhole(testsupport::runFaultSweeps(run));
}

TEST_F(Transfer, DialogOffersWhatTheDataFileAllowsAndRunsItsActions) {
  TTurnForm form(nullptr, kernel.get());
  // A return of 1 means the form read the kernel's data file and set up its buttons.
  ASSERT_EQ(form.prepare(), 1);
  EXPECT_EQ(form.turnToOtherMachine->text(), QString::fromUtf8("&O.转成其他机器可接收的数据"));
  EXPECT_FALSE(form.recieveOtherMachine->isHidden());

  // A direct-report store is copied as it is and cannot be taken in.
  ASSERT_TRUE(QFile::copy(QString::fromStdString(path("SDATA.DBF")), QString::fromStdString(path("SDC.DBF"))));
  INPUTKnl store;
  ASSERT_EQ(store.open("", path("SDC.DBF"), path("SSELE.DBF"), "SA01", 2), 1);
  TTurnForm storeForm(nullptr, &store);
  ASSERT_EQ(storeForm.prepare(), 1);
  EXPECT_EQ(storeForm.turnToOtherMachine->text(), QString::fromUtf8("&O.转成DBF格式的文件"));
  EXPECT_TRUE(storeForm.recieveOtherMachine->isHidden());

  std::vector<TTurnForm::FileKind> asked;
  std::string answer = path("COPY.DBF");
  // The chooser records which kind of file each button asks for and answers with whatever answer
  // holds at that moment.
  TTurnForm::setFileChooser([&](QWidget*, TTurnForm::FileKind kind) -> std::optional<std::string> {
    asked.push_back(kind);
    return answer;
  });
  storeForm.turnToOtherMachine->click();
  EXPECT_EQ(pythonView(path("COPY.DBF")), QString::fromUtf8("sa01,ln,a1,a2\n"
                                                            "U1|1|1.25|10\n"
                                                            "U1|2|None|20\n"
                                                            "U2|1|5.0|50\n"
                                                            "U2|2|6.0|60\n"));
  // The text button exports the current layout.
  TCBETAB tab(nullptr, false);
  ASSERT_TRUE(tab.initTable(1, 1, 64, 36));
  CurCBETAB = &tab;
  answer = path("T.TXT");
  storeForm.turnToText->click();
  EXPECT_TRUE(QFile::exists(QString::fromStdString(answer)));
  EXPECT_EQ(seam.lastText(), QString::fromUtf8("文本转换完毕"));
  // A cancelled choice does nothing.
  answer.clear();
  const std::size_t events = seam.events.size();
  storeForm.LMDButton1->click();
  CurCBETAB = nullptr;
  EXPECT_EQ(seam.events.size(), events);
  TTurnForm::setFileChooser(nullptr);
  // The three buttons asked, in order, for a DBF to save, a text file and an HTML file.
  EXPECT_EQ(asked, (std::vector<TTurnForm::FileKind>{TTurnForm::FileKind::saveDbf, TTurnForm::FileKind::text,
                                                     TTurnForm::FileKind::html}));
}

// 转成DBF格式的文件 of a direct-report store to a place that cannot be
// written: the beep and the box naming the file come while the export's
// meter is open, and the meter is out of the way while the box is up, both
// as the seam records it and with the program's own box and meter windows.
TEST_F(Transfer, AFailedExportsMessageIsNotUnderItsMeter) {
  ASSERT_TRUE(QFile::copy(QString::fromStdString(path("SDATA.DBF")), QString::fromStdString(path("SDC.DBF"))));
  INPUTKnl store;
  ASSERT_EQ(store.open("", path("SDC.DBF"), path("SSELE.DBF"), "SA01", 2), 1);
  TTurnForm form(nullptr, &store);
  ASSERT_EQ(form.prepare(), 1);
  ASSERT_EQ(form.turnToOtherMachine->text(), QString::fromUtf8("&O.转成DBF格式的文件"));
  TTurnForm::setFileChooser(
      [&](QWidget*, TTurnForm::FileKind) -> std::optional<std::string> { return path("NO/DIR/COPY.DBF"); });

  form.turnToOtherMachine->click();
  const testsupport::SeamEvent* box = seam.boxStartingWith(QString::fromUtf8("不能建立文件"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->caption, QString::fromUtf8("提示信息"));
  EXPECT_EQ(seam.beeps, 1);
  // The meter is open while the box is up but not shown, so the box is not hidden under it.
  EXPECT_EQ(box->progressOpen, 1);
  EXPECT_EQ(box->progressShown, 0);

  // The program's own seam is swapped in so a real TMessageForm and real meter windows appear; the
  // callback samples the meters while the box is modal, then closes it.
  ui::ScopedSeam own{systemSeam()};
  QString text;
  testsupport::MeterWindows during;
  testsupport::whenModal<TMessageForm>([&](TMessageForm* shown) {
    text = shown->messageText;
    during = testsupport::meterWindows();
    shown->OKButton->click();
  });
  form.turnToOtherMachine->click();
  TTurnForm::setFileChooser(nullptr);
  EXPECT_TRUE(text.startsWith(QString::fromUtf8("不能建立文件") + QString::fromStdString(path("NO/DIR/COPY.DBF"))))
      << text.toStdString();
  EXPECT_EQ(during.open, 1);
  EXPECT_EQ(during.shown, 0);
  // Once the box is dismissed, the export's meter window has closed.
  EXPECT_EQ(testsupport::meterWindows().open, 0);
  EXPECT_FALSE(std::filesystem::exists(path("NO")));
}

TEST(PlainCopyFile, IsKnownByItsName) {
  // Only the file name decides: SDC, MDC and VTTAL match in any directory and in either case,
  // while SDATA.DBF does not, even under a directory called SDC.
  for (const char* name : {"/d/2002/A10101/01/SDC.DBF", "/d/MDC.DBF", "/d/VTTAL.DBF", "/d/x/sdc.dbf"})
    EXPECT_TRUE(isPlainCopyFile(name)) << name;
  for (const char* name : {"/d/2002/A10101/01/SDATA.DBF", "/SDC/2002/MDATA.DBF"}) EXPECT_FALSE(isPlainCopyFile(name)) << name;
}

}  // namespace
