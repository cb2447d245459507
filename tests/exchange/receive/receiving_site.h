#pragma once
// An installation that receives packages of table D10101 period 02 from
// one sending unit, made on the spot from members given as fields and rows,
// and the receive window driven as the operator drives it: the package
// shown, the unit code perhaps typed over, the unpack button pressed.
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
#include <iterator>
#include <map>

namespace receivetest {

using testsupport::DbfField;
using testsupport::SeamEvent;

inline std::string gb(const char* utf8) { return text::encode(QString::fromUtf8(utf8)).value(); }

// Every file below dir (TEMP left out) with its bytes.
inline std::map<std::string, std::string> filesBelow(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string p = e.path().string();
    if (!e.is_regular_file() || p.find("/TEMP/") != std::string::npos) continue;
    std::ifstream in(p, std::ios::binary);
    out[p] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

inline const std::vector<DbfField> dataFields = {{"MA01", 'C', 9}, {"LN", 'N', 3}, {"A1", 'N', 12, 2}};
constexpr const char* Sender = "110100000";

struct Receiving : testsupport::OpenInstallation {
  Receiving() : OpenInstallation(testsupport::sampleInstallation(), false) {}
  QTemporaryDir outside;  // where the packages are made
  // The sending unit the packages' trailers name.
  std::string senderCode = Sender;
  std::string senderName = gb("东区");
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
    t.unitCode = senderCode;
    t.unitName = senderName;
    EXPECT_TRUE(w.finish(t));
    EXPECT_EQ(lzhCodeFile(dir + "LZ.TMP", dir + "IN.PAK", 'E'), 1);
    return dir + "IN.PAK";
  }
  // A standard package of one data row and one supplementary item from the
  // sender 120300000, which the registers lack, over empty period lists.
  std::string newSenderPackage() {
    const std::vector<std::vector<std::string>> noRows;
    senderCode = "120300000";
    testsupport::writeDbf(period() + "MSELE.DBF",
                          {{"MA01", 'C', 9}, {"MA02", 'C', 30}, {"HZ", 'C', 1}, {"STAT", 'C', 1}}, noRows);
    testsupport::writeDbf(period() + "MDATA.DBF", dataFields, noRows);
    testsupport::writeDbf(period() + "MDATA1.DBF", {{"MA01", 'C', 9}, {"BZ1", 'C', 10}}, noRows);
    return package(package::Kind::standard, {{"MDATA.DBF", {{"LN", 'N', 3}, {"A1", 'N', 12, 2}}, {{"1", "10"}}},
                                             {"MDATA1.DBF", {{"BZ1", 'C', 10}}, {{"x"}}}});
  }
  // Shows the package in the window of the kind, types the code over the
  // package's unless it is null, and presses the unpack button; the
  // window's unpackDone, or -1 when the package is not shown.
  int receive(int window, const std::string& pak, const QString& typed = {}) {
    auto form = receive::makeReceiveWindow(window);
    if (form->Init(window) != 1) return -1;
    form->inputPath->setText(QString::fromStdString(pak));
    if (form->ShowPackage() != 1) return -1;
    if (!typed.isNull()) form->unitCode->setText(typed);
    form->UnpackButton->click();
    return form->unpackDone;
  }
  // As receive, and the installation must be as it was and one box shown.
  void refused(int window, const std::string& pak, const char* message, const QString& typed = {}) {
    const auto before = filesBelow(inst.root);
    auto form = receive::makeReceiveWindow(window);
    ASSERT_EQ(form->Init(window), 1);
    form->inputPath->setText(QString::fromStdString(pak));
    ASSERT_EQ(form->ShowPackage(), 1);
    seam.events.clear();
    seam.beeps = 0;
    if (!typed.isNull()) form->unitCode->setText(typed);
    form->UnpackButton->click();

    EXPECT_EQ(form->unpackDone, 0);
    EXPECT_EQ(seam.shownTexts(), QStringList{QString::fromUtf8(message)});
    EXPECT_EQ(seam.beeps, 1);
    EXPECT_EQ(seam.count(SeamEvent::Question), 0);
    EXPECT_TRUE(filesBelow(inst.root) == before) << "the installation changed";
    // The package stays shown, to be received once the cause is mended.
    EXPECT_EQ(d4recCount(form->contentList()), 1);
    EXPECT_EQ(form->unitCode->text(), typed.isNull() ? QString::fromLatin1(Sender) : typed);
  }
};

}  // namespace receivetest
