// Packages the receive windows refuse whole, telling the operator which
// table and period: one whose period file this installation lacks or cannot
// read (standard window), one that gives a direct-report store twice (direct
// window). No question is asked, the package stays shown, no file changes.
#include "exchange/lzhuf/lzh_code_file.h"
#include "exchange/package/package_build.h"
#include "exchange/package/package_kinds.h"
#include "exchange/package/package_writer.h"
#include "exchange/receive/receive_windows.h"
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

std::string gb(const char* utf8) { return text::encode(QString::fromUtf8(utf8)).value(); }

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

const std::vector<DbfField> dataFields = {{"MA01", 'C', 9}, {"LN", 'N', 3}, {"A1", 'N', 12, 2}};
constexpr const char* Sender = "110100000";

struct Receiving : testsupport::OpenInstallation {
  Receiving() : OpenInstallation(testsupport::sampleInstallation(), false) {}
  QTemporaryDir outside;  // where the packages are made
  std::string period() const { return inst.periodDir("D10101", 2); }
  // A package of D10101 period 02 from the sender: the members (name in
  // the package, fields, rows) behind the table list.
  struct Member {
    const char* name;
    std::vector<DbfField> fields;
    std::vector<std::vector<std::string>> rows;
  };
  std::string package(package::Kind kind, const std::vector<Member>& members) {
    const std::string dir = outside.path().toStdString() + "/";
    EXPECT_TRUE(package::writeTableList(dir + "TL.DBF", {{"D10101", gb("工业生产月报"), gb("二月"), "2002", "02"}}));
    PackageWriter w(dir + "LZ.TMP");
    EXPECT_TRUE(w.create());
    packEntry list;
    list.memberName = package::tableListMember;
    w.addMember(list, dir + "TL.DBF", false);
    for (std::size_t i = 0; i < members.size(); ++i) {
      const std::string source = dir + "M" + std::to_string(i) + ".DBF";
      testsupport::writeDbf(source, members[i].fields, members[i].rows);
      w.addMember({"D10101", "2002", "02", members[i].name, 0, 0, gb("工业生产月报")}, source);
    }
    packTrailer t;
    t.kind = package::kindText(kind);
    t.unitCode = Sender;
    t.unitName = gb("东区");
    EXPECT_TRUE(w.finish(t));
    EXPECT_EQ(lzhCodeFile(dir + "LZ.TMP", dir + "IN.PAK", 'E'), 1);
    return dir + "IN.PAK";
  }
  // Shows the package in the window of the kind and presses the unpack
  // button; the installation must be as it was and one box shown.
  void refused(int window, const std::string& pak, const char* message) {
    const auto before = filesBelow(inst.root);
    auto form = receive::makeReceiveWindow(window);
    ASSERT_EQ(form->Init(window), 1);
    form->inputPath->setText(QString::fromStdString(pak));
    ASSERT_EQ(form->ShowPackage(), 1);
    seam.events.clear();
    seam.beeps = 0;
    form->UnpackButton->click();

    EXPECT_EQ(form->unpackDone, 0);
    EXPECT_EQ(seam.shownTexts(), QStringList{QString::fromUtf8(message)});
    EXPECT_EQ(seam.beeps, 1);
    EXPECT_EQ(seam.count(SeamEvent::Question), 0);
    EXPECT_TRUE(filesBelow(inst.root) == before) << "the installation changed";
    // The package stays shown, to be received once the cause is mended.
    EXPECT_EQ(d4recCount(form->contentList()), 1);
    EXPECT_EQ(form->unitCode->text(), QString::fromLatin1(Sender));
  }
};

TEST(ReceivePeriodFiles, AMissingOrUnreadablePeriodFileRefusesThePackage) {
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Receiving site;
    const std::string pak = site.package(
        package::Kind::standard,
        {{"MDATA.DBF", {{"LN", 'N', 3}, {"A1", 'N', 12, 2}}, {{"1", "10"}, {"2", "20"}}},
         {"MDATA1.DBF", {{"BZ1", 'C', 10}}, {{"x"}}}});
    // The period keeps its unit list: only the data files are at fault.
    testsupport::writeDbf(site.period() + "MSELE.DBF",
                          {{"MA01", 'C', 9}, {"MA02", 'C', 30}, {"HZ", 'C', 1}, {"STAT", 'C', 1}},
                          std::vector<std::vector<std::string>>{});
    c.prepare(site.period());
    site.refused(0, pak, c.message);
  }
}

// A number wider than the receiving field would be written blank: the
// package does not fit this installation's table.
TEST(ReceivePeriodFiles, ANumberTooWideForItsFieldRefusesThePackage) {
  Receiving site;
  testsupport::writeDbf(site.period() + "MSELE.DBF",
                        {{"MA01", 'C', 9}, {"MA02", 'C', 30}, {"HZ", 'C', 1}, {"STAT", 'C', 1}},
                        std::vector<std::vector<std::string>>{});
  testsupport::writeDbf(site.period() + "MDATA.DBF", {{"MA01", 'C', 9}, {"LN", 'N', 3}, {"A1", 'N', 6, 2}},
                        std::vector<std::vector<std::string>>{});
  site.refused(0,
               site.package(package::Kind::standard,
                            {{"MDATA.DBF", {{"LN", 'N', 3}, {"A1", 'N', 12, 2}}, {{"1", "999.99"}, {"2", "12345.67"}}}}),
               "数据包中表D10101第02期的MDATA.DBF与本单位的表结构不同,不能解包!");
}

// Every member replaces the unit's rows of its store: two members for one
// store would leave the unit's rows in it twice, to be summed twice.
TEST(ReceiveDirectStores, AStoreGivenTwiceIsRefused) {
  Receiving site;
  const std::vector<DbfField> store = {{"PARENT", 'C', 9}, {"SA01", 'C', 9}, {"LN", 'N', 3}, {"A1", 'N', 12, 2}};
  testsupport::writeDbf(site.period() + "SDC.DBF", store,
                        std::vector<std::vector<std::string>>{{"120000000", "120000001", "1", "7"}});
  const std::vector<std::vector<std::string>> rows = {{Sender, "110100001", "1", "5"}};
  for (const char* second : {"SDC.DBF", "sdc.dbf"}) {
    SCOPED_TRACE(second);
    site.refused(1, site.package(package::Kind::baseDirect, {{"SDC.DBF", store, rows}, {second, store, rows}}),
                 (std::string("数据包中表D10101第02期的") + second + "重复出现,原有数据未改变!").c_str());
  }
}

}  // namespace
