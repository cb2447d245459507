// The sending unit's name goes into the registers as the package's trailer
// holds it. A name an installation on a GBK code page wrote (宝镕钢厂: 镕 is
// no GB2312 character, its bytes E9 46) is shown as its characters and filed
// as its bytes; typed by the operator, 镕 is refused as it is typed, naming
// it, and the name is written without it.
#include "receiving_site.h"

#include "support/typing.h"

namespace {

using namespace receivetest;
using Rows = std::vector<std::vector<std::string>>;

const std::string kBaoRong = "\xB1\xA6\xE9\x46\xB8\xD6\xB3\xA7";  // 宝镕钢厂 as GBK wrote it
constexpr const char* NewUnit = "120300000";                      // in no register yet

std::string padded(const std::string& s, std::size_t width) { return s + std::string(width - s.size(), ' '); }

// A standard package from a unit no register knows yet, into a period that
// keeps its unit list and data files.
struct NewSender : Receiving {
  NewSender() {
    senderCode = NewUnit;
    testsupport::writeDbf(period() + "MSELE.DBF",
                          {{"MA01", 'C', 9}, {"MA02", 'C', 30}, {"HZ", 'C', 1}, {"STAT", 'C', 1}}, Rows{});
    testsupport::writeDbf(period() + "MDATA.DBF", dataFields, Rows{});
    testsupport::writeDbf(period() + "MDATA1.DBF", {{"MA01", 'C', 9}, {"BZ1", 'C', 10}}, Rows{});
  }
  std::string standardPackage() {
    return package(package::Kind::standard, {{"MDATA.DBF", {{"LN", 'N', 3}, {"A1", 'N', 12, 2}}, {{"1", "10"}}},
                                             {"MDATA1.DBF", {{"BZ1", 'C', 10}}, {{"x"}}}});
  }
  // The name fields of the new unit's row in a register or unit list.
  std::vector<std::string> namesOf(const std::string& path, std::size_t fields) {
    for (const auto& r : testsupport::readDbf(path))
      if (text::trim(r.values[0]) == NewUnit) return {r.values.begin() + 1, r.values.begin() + 1 + fields};
    return {};
  }
  std::unique_ptr<receive::TUnpackReportForm> shown(const std::string& pak) {
    auto form = std::make_unique<receive::TUnpackReportForm>();
    EXPECT_EQ(form->Init(0), 1);
    form->inputPath->setText(QString::fromStdString(pak));
    EXPECT_EQ(form->ShowPackage(), 1);
    seam.events.clear();
    seam.beeps = 0;
    return form;
  }
};

TEST(ReceiveUnitName, ANameFromThePackagesTrailerIsFiledAsItsBytes) {
  NewSender site;
  site.senderName = kBaoRong;
  auto form = site.shown(site.standardPackage());
  EXPECT_EQ(form->nameInput->text(), QString::fromUtf8("宝镕钢厂"));
  form->UnpackButton->click();

  EXPECT_EQ(form->unpackDone, 1);
  ASSERT_EQ(site.seam.shownTexts().size(), 3);
  EXPECT_EQ(site.seam.shownTexts()[0], QString::fromUtf8("综合单位列表库中没有\r\n<宝镕钢厂>单位\r\n自动添加吗?"));
  EXPECT_TRUE(site.seam.shownTexts()[1].contains(QString::fromUtf8("<宝镕钢厂>"))) << site.seam.shownTexts()[1].toStdString();
  EXPECT_EQ(site.seam.shownTexts()[2], QStringLiteral("解包成功!"));
  EXPECT_EQ(site.namesOf(site.inst.yearDir + "MLIST.DBF", 2),
            (std::vector<std::string>{padded(kBaoRong, 30), padded(kBaoRong, 60)}));
  EXPECT_EQ(site.namesOf(site.period() + "MSELE.DBF", 1), (std::vector<std::string>{padded(kBaoRong, 30)}));
}

TEST(ReceiveUnitName, ACharacterGb2312LacksIsRefusedAsTypedNamingIt) {
  NewSender site;
  auto form = site.shown(site.standardPackage());
  const auto before = filesBelow(site.inst.root);
  form->nameInput->selectAll();
  for (QChar c : QString::fromUtf8("宝镕钢厂")) {
    testsupport::typeText(form->nameInput, QString(c));
    QApplication::processEvents();
  }
  EXPECT_EQ(form->nameInput->text(), QString::fromUtf8("宝钢厂"));
  EXPECT_EQ(site.seam.shownTexts(), QStringList{QString::fromUtf8("字符“镕”不能保存，请改用其他字符!")});
  EXPECT_EQ(site.seam.beeps, 1);
  EXPECT_TRUE(filesBelow(site.inst.root) == before) << "the installation changed";

  form->UnpackButton->click();
  EXPECT_EQ(form->unpackDone, 1);
  EXPECT_EQ(site.namesOf(site.inst.yearDir + "MLIST.DBF", 1), (std::vector<std::string>{padded(gb("宝钢厂"), 30)}));
}

}  // namespace
