// The receive window refuses a package whose period file this installation
// lacks or cannot read: the operator is told which table and period, no
// question is asked, the package stays shown and no file changes.
#include "exchange/lzhuf/lzh_code_file.h"
#include "exchange/package/package_build.h"
#include "exchange/package/package_kinds.h"
#include "exchange/package/package_writer.h"
#include "exchange/receive/unpack_report_form.h"
#include "platform/text/gb2312.h"
#include "support/dbf_tables.h"
#include "support/open_installation.h"

#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace {

namespace fs = std::filesystem;
using testsupport::DbfField;
using testsupport::SeamEvent;

// The literal's GB2312 bytes, as the table list and trailer hold text; value() assumes the string
// has a GB2312 code, which every literal here does.
std::string gb(const char* utf8) { return text::encode(QString::fromUtf8(utf8)).value(); }

// Snapshot of each regular file below dir, keyed by path with its whole bytes, so two snapshots
// compare equal only if no file was added, removed or changed; paths containing /TEMP/ are
// skipped, so scratch files there never count as a change.
std::map<std::string, std::string> filesBelow(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string p = e.path().string();
    if (!e.is_regular_file() || p.find("/TEMP/") != std::string::npos) continue;
    std::ifstream in(p, std::ios::binary);
    out[p] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

// Layout of the period's MDATA.DBF: the unit code in MA01, then line number and amount; the
// sender's row in the "no item file" case fills it.
const std::vector<DbfField> dataFields = {{"MA01", 'C', 9}, {"LN", 'N', 3}, {"A1", 'N', 12, 2}};
const std::vector<DbfField> itemFields = {{"MA01", 'C', 9}, {"BZ1", 'C', 10}};
constexpr const char* Sender = "110100000";

struct Receiving : testsupport::OpenInstallation {
  Receiving() : OpenInstallation(testsupport::sampleInstallation(), false) {}
  // The installation's directory for table D10101, period 2, where the window looks for MDATA.DBF
  // and MDATA1.DBF.
  std::string period() const { return inst.periodDir("D10101", 2); }
  // A standard package of D10101 period 02 (the upward report and its items).
  std::string package() {
    // The package is built under the temporary directory, not under inst.root, so making it leaves
    // the snapshots of the installation unchanged.
    const std::string dir = tmp.path().toStdString() + "/out/";
    fs::create_directories(dir);
    testsupport::writeDbf(dir + "REPORT.DBF", {{"LN", 'N', 3}, {"A1", 'N', 12, 2}},
                          std::vector<std::vector<std::string>>{{"1", "10"}, {"2", "20"}});
    testsupport::writeDbf(dir + "REPORT1.DBF", {{"BZ1", 'C', 10}}, std::vector<std::vector<std::string>>{{"x"}});
    // One table-list row naming D10101, year 2002, period 02; the two member entries below carry
    // the same table, year and period.
    EXPECT_TRUE(package::writeTableList(dir + "TL.DBF", {{"D10101", gb("工业生产月报"), gb("二月"), "2002", "02"}}));
    PackageWriter w(dir + "LZ.TMP");
    EXPECT_TRUE(w.create());
    packEntry list;
    list.memberName = package::tableListMember;
    w.addMember(list, dir + "TL.DBF", false);
    w.addMember({"D10101", "2002", "02", "MDATA.DBF", 0, 0, gb("工业生产月报")}, dir + "REPORT.DBF");
    w.addMember({"D10101", "2002", "02", "MDATA1.DBF", 0, 0, gb("工业生产月报")}, dir + "REPORT1.DBF");
    // The trailer marks a standard package from Sender; the window shows this code in its
    // unit-code field, which the last check reads back.
    packTrailer t;
    t.kind = package::kindText(package::Kind::standard);
    t.unitCode = Sender;
    t.unitName = gb("东区");
    EXPECT_TRUE(w.finish(t));
    // Encodes LZ.TMP into IN.PAK with mode 'E'; 1 is the success result, and IN.PAK is the file
    // the window opens.
    EXPECT_EQ(lzhCodeFile(dir + "LZ.TMP", dir + "IN.PAK", 'E'), 1);
    return dir + "IN.PAK";
  }
};

TEST(ReceivePeriodFiles, AMissingOrUnreadablePeriodFileRefusesThePackage) {
  // Each case prepares the period directory in its own way, and the window must answer with
  // exactly its message.
  struct Case {
    const char* name;
    std::function<void(const std::string& period)> prepare;
    const char* message;
  } cases[] = {
      {"no data file", [](const std::string&) {}, "本单位没有表D10101第02期的数据文件,不能解包!"},
      {"data file not a table",
       [](const std::string& p) { std::ofstream(p + "MDATA.DBF", std::ios::binary) << "no table here"; },
       "本单位表D10101第02期的MDATA.DBF不能读取,不能解包!"},
      {"data file of one field",
       [](const std::string& p) {
         testsupport::writeDbf(p + "MDATA.DBF", {{"MA01", 'C', 9}}, std::vector<std::vector<std::string>>{});
       },
       "本单位表D10101第02期的MDATA.DBF不能读取,不能解包!"},
      {"no item file",
       [](const std::string& p) {
         testsupport::writeDbf(p + "MDATA.DBF", dataFields, std::vector<std::vector<std::string>>{{Sender, "1", "5"}});
       },
       "本单位没有表D10101第02期的数据文件,不能解包!"},
      {"item file not a table",
       [](const std::string& p) {
         testsupport::writeDbf(p + "MDATA.DBF", dataFields, std::vector<std::vector<std::string>>{});
         std::ofstream(p + "MDATA1.DBF", std::ios::binary) << std::string(40, '\0');
       },
       "本单位表D10101第02期的MDATA1.DBF不能读取,不能解包!"},
  };
  // A fresh site per case, so the files one case writes never reach the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Receiving site;
    const std::string pak = site.package();
    // The period keeps its unit list: only the data files are at fault.
    testsupport::writeDbf(site.period() + "MSELE.DBF",
                          {{"MA01", 'C', 9}, {"MA02", 'C', 30}, {"HZ", 'C', 1}, {"STAT", 'C', 1}},
                          std::vector<std::vector<std::string>>{});
    c.prepare(site.period());
    // Taken after prepare, so only what the unpack does is compared at the end.
    const auto before = filesBelow(site.inst.root);

    receive::TUnpackReportForm form;
    ASSERT_EQ(form.Init(0), 1);
    form.inputPath->setText(QString::fromStdString(pak));
    ASSERT_EQ(form.ShowPackage(), 1);
    // Events and beeps from Init and ShowPackage are cleared, so the counts below hold only what
    // the button press caused.
    site.seam.events.clear();
    site.seam.beeps = 0;
    form.UnpackButton->click();

    // 0 means the unpack was refused; one box, one beep and no question go with it.
    EXPECT_EQ(form.unpackDone, 0);
    EXPECT_EQ(site.seam.shownTexts(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(site.seam.beeps, 1);
    EXPECT_EQ(site.seam.count(SeamEvent::Question), 0);
    EXPECT_EQ(filesBelow(site.inst.root), before);
    // The package stays shown, to be received once the file is mended.
    EXPECT_EQ(d4recCount(form.contentList()), 1);
    EXPECT_EQ(form.unitCode->text(), QString::fromLatin1(Sender));
  }
}

}  // namespace
