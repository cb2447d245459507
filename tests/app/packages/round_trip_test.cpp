// The hierarchy round trip: the lower installation packs its upward report,
// the higher one receives it (by file, over two diskettes, or by upload to
// the mailbox server) and its comprehensive aggregation sums it with its
// own unit. Files are read back with python3-dbf.
#include "packages_fixture.h"

#include "data/system/diskette.h"
#include "exchange/lzhuf/lzh_code_file.h"
#include "exchange/package/package_reader.h"
#include "platform/os/settings.h"
#include "support/fake_app_server.h"

#include <QCheckBox>
#include <QTest>
#include <QTimer>

namespace packagestest {
namespace {

const Rows lowerRows = {{"1", "11.00", "22.00", "33.00"}, {"2", "33.00", "44.00", "77.00"}, {"3", "55.00", "66.00", "121.00"}};

// What the higher installation holds after receiving the lower report.
void expectReceived(HigherSite& h) {
  const PeerTable data = peerRead(h.file("MDATA.DBF"));
  EXPECT_EQ(data.fields, (std::vector<std::string>{"MA01", "LN", "A1", "A2", "A3"}));
  Rows lower;
  for (const auto& r : data.records)
    if (r[0] == Lower) lower.push_back({r[1], r[2], r[3], r[4]});
  EXPECT_EQ(lower, (Rows{{"1", "11", "22", "33"}, {"2", "33", "44", "77"}, {"3", "55", "66", "121"}}));
  EXPECT_EQ(rowsOf(h.file("MDATA1.DBF"), Lower), (Rows{{"3.75", ""}}));
  EXPECT_EQ(rowsOf(h.file("MSELE.DBF"), Lower), (Rows{{gb("下级统计站"), "1", "2"}}));
  const PeerTable reg = peerRead(h.inst.yearDir + "MLIST.DBF");
  int listed = 0;
  for (const auto& r : reg.records) listed += r[0] == Lower;
  EXPECT_EQ(listed, 1);
  // The comprehensive aggregation takes the received unit up.
  ASSERT_EQ(zemb::compTotalRun(h.compJob()), zemb::TotalOutcome::Written);
  EXPECT_EQ(rows(h.file("TOTAL.DBF")), (Rows{{"1", "111.00", "222.00", "333.00"},
                                            {"2", "333.00", "444.00", "777.00"},
                                            {"3", "555.00", "666.00", "1221.00"}}));
  EXPECT_EQ(rows(h.file("TOTAL1.DBF")), (Rows{{"13.75", ""}}));
}

TEST(Packages, LowerReportPackedReceivedAndAggregatedAbove) {
  Shared shared;
  const std::string pak = shared.path("2002REP.pak");
  {
    LowerSite low;
    EXPECT_EQ(rows(low.file("REPORT.DBF")), lowerRows);
    low.packTo(pak);
    EXPECT_EQ(low.seam.count(SeamEvent::Information), 0) << low.seam.lastText().toStdString();
    // The package's table list as the view showed it.
    EXPECT_EQ(peerRead(low.inst.yearDir + "TEMP/TL.dbf").records,
              (std::vector<std::vector<std::string>>{{"C10201", "汇总测试季报", "二季", "2002", "02"}}));
  }
  ASSERT_TRUE(std::filesystem::exists(pak));
  HigherSite high;
  high.seam.answers = {true, true};  // add the unit to MLIST and to MSELE
  ASSERT_EQ(high.receive(pak), 1);
  EXPECT_EQ(high.seam.shownTexts(),
            (QStringList{QStringLiteral("综合单位列表库中没有\r\n<下级统计站>单位\r\n自动添加吗?"),
                         QStringLiteral("表汇总测试季报填报单位库中,\r\n没有<下级统计站>单位,\r\n添加此单位吗?"),
                         QStringLiteral("解包成功!")}));
  const auto once = snapshot(high.inst.yearDir);
  // Received again: no question, the unit's rows replaced, not doubled.
  high.seam.events.clear();
  ASSERT_EQ(high.receive(pak), 1);
  EXPECT_EQ(high.seam.shownTexts(), QStringList{QStringLiteral("解包成功!")});
  EXPECT_EQ(snapshot(high.inst.yearDir), once);
  expectReceived(high);
}

// The standard package on a diskette drive is the one compressed file at
// its path: no diskette is asked for, no piece and no copy in the year
// directory are written, and the receiver reads it from there.
TEST(Packages, StandardPackageOnADisketteDriveIsOneFile) {
  Shared shared;
  std::filesystem::create_directories(shared.path("floppy"));
  ASSERT_TRUE(os::setDriveDirectory('A', shared.path("floppy")));
  int asked = 0;
  setDriveFreeSource([&asked](char) -> std::int64_t { return ++asked, 200; });
  {
    LowerSite low;
    low.packTo("A:\\2002REP.pak");
    EXPECT_EQ(low.seam.count(SeamEvent::Information), 0) << low.seam.lastText().toStdString();
    EXPECT_FALSE(std::filesystem::exists(low.inst.yearDir + "2002REP"));
  }
  setDriveFreeSource({});
  EXPECT_EQ(asked, 0);
  std::vector<std::string> onDisk;
  for (const auto& e : std::filesystem::directory_iterator(shared.path("floppy")))
    onDisk.push_back(e.path().filename().string());
  EXPECT_EQ(onDisk, std::vector<std::string>{"2002REP.pak"});
  const std::string image = shared.path("IMAGE");
  ASSERT_EQ(lzhCodeFile(shared.path("floppy/2002REP.pak"), image, 'D'), 1);
  package::PackageReader reader;
  ASSERT_TRUE(reader.open(image));
  EXPECT_EQ(package::kindOfText(reader.trailer().kind), package::Kind::standard);

  HigherSite high;
  ASSERT_EQ(high.receive("A:\\2002REP.pak"), 1);
  expectReceived(high);
}

// A standard package that another builder split over two diskettes is still
// joined and received.
TEST(Packages, StandardPackageInDiskettePiecesIsReceived) {
  Shared shared;
  const std::string pak = shared.path("2002REP");
  { LowerSite().packTo(pak); }
  std::filesystem::create_directories(shared.path("floppy"));
  ASSERT_TRUE(os::setDriveDirectory('A', shared.path("floppy")));
  HigherSite high;
  int asked = 0;
  setDriveFreeSource([&asked](char) -> std::int64_t { return ++asked == 1 ? 200 : 1 << 20; });
  ASSERT_EQ(splitToDisks(pak, 'A'), 1);
  setDriveFreeSource({});
  EXPECT_EQ(std::filesystem::file_size(shared.path("floppy/2002REP.PAK")), 200u - 34u + 30u);
  EXPECT_TRUE(std::filesystem::exists(shared.path("floppy/2002REP.P01")));
  ASSERT_EQ(high.receive("A:\\2002REP.pak"), 1);
  expectReceived(high);
}

// A direct-report package on a diskette drive is compressed into the year
// directory and split over as many diskettes as it needs.
TEST(Packages, DirectReportPackageOverTwoDiskettes) {
  Shared shared;
  std::filesystem::create_directories(shared.path("floppyB"));
  ASSERT_TRUE(os::setDriveDirectory('B', shared.path("floppyB")));
  int asked = 0;
  setDriveFreeSource([&asked](char) -> std::int64_t { return ++asked == 1 ? 200 : 1 << 20; });
  LowerSite low;
  low.packBaseDirectTo("B:\\2002BASE.pak");
  setDriveFreeSource({});
  const std::string copy = low.inst.yearDir + "2002BASE";
  ASSERT_TRUE(std::filesystem::exists(copy));
  EXPECT_EQ(std::filesystem::file_size(shared.path("floppyB/2002BASE.PAK")), 200u - 34u + 30u);
  EXPECT_TRUE(std::filesystem::exists(shared.path("floppyB/2002BASE.P01")));
  EXPECT_FALSE(std::filesystem::exists(shared.path("floppyB/2002BASE.P02")));
  const std::string joined = shared.path("JOINED");
  ASSERT_EQ(joinFromDisks(joined, "B:\\2002BASE.pak"), 1);
  EXPECT_EQ(readBytes(joined), readBytes(copy));
  const std::string image = shared.path("IMAGE");
  ASSERT_EQ(lzhCodeFile(joined, image, 'D'), 1);
  package::PackageReader reader;
  ASSERT_TRUE(reader.open(image));
  EXPECT_EQ(package::kindOfText(reader.trailer().kind), package::Kind::baseDirect);
}

TEST(Packages, UploadToTheMailboxServer) {
  Shared shared;
  testsupport::FakeAppServer server;
  LowerSite low;
  auto upload = [&](bool accepted) {
    low.seam.events.clear();
    low.pack([&](package::TDataPackForm* f) {
      f->AppSrvClient1->SetPort(QString::number(server.port()));
      f->UseNetCheckBox->click();
      EXPECT_EQ(f->inputPath->text().toStdString(), low.inst.yearDir + "TEMP/TEMP.PAK");
      f->IPAddrEdit->setText(server.host());
      f->MailEdit->setText(QStringLiteral("BOX01"));
      f->PackButton->click();
      // Waiting for the answer: the window refuses to close.
      EXPECT_EQ(f->closeAllowed, 0);
      f->close();
      EXPECT_TRUE(f->isVisible());
      QTRY_VERIFY_WITH_TIMEOUT(f->closeAllowed == 1, 5000);
      if (!accepted) {
        EXPECT_TRUE(f->isVisible());
        f->CloseButton->click();
      }
    });
  };
  server.answer("0", QByteArray("\x7F\x12\x14" "0\x12" "\xC3\xDC\xC2\xEB\xB4\xED\x12\x14\x14", 13));  // 密码错
  upload(false);
  EXPECT_EQ(low.seam.lastText(), QStringLiteral("密码错"));
  EXPECT_FALSE(std::filesystem::exists(os::tuvo5IniPath()));

  server.answer("1", QByteArray("\x7F\x12\x14" "1\x12\x14\x14", 7));
  upload(true);
  EXPECT_EQ(low.seam.lastText(), QStringLiteral("网上数据上报成功!"));
  const auto saved = os::loadNetSettings(os::NetSection::DataReport);
  EXPECT_EQ(saved.serverIP, server.host());
  EXPECT_EQ(saved.dataMailBox, QStringLiteral("BOX01"));

  ASSERT_EQ(server.requests().size(), 2);
  const QByteArray line = server.requests()[1];
  const QByteArray head = QByteArray("UPLOAD \x7F\x12\x14" "BOX01\x12" "110000000\x12") +
                          QByteArray::fromStdString(gb("下级统计站"));
  EXPECT_TRUE(line.startsWith(head)) << line.left(60).toStdString();
  EXPECT_TRUE(line.contains(QByteArray::fromStdString(gb("综合汇总数据"))));
  EXPECT_TRUE(line.endsWith("\r\n"));
}

// Between the upload's request and its answer nothing in the window builds
// or sends another package (the button, its key or the handler itself) and
// the window stays; the accepted answer alone closes it, with success.
TEST(Packages, NothingIsPackedOrSentAgainWhileAnUploadWaits) {
  Shared shared;
  testsupport::FakeAppServer server;
  LowerSite low;
  server.silence();  // the answer comes when the test sends it
  int views = 0;
  QTimer viewCloser;
  QObject::connect(&viewCloser, &QTimer::timeout, [&views] {
    if (auto* v = qobject_cast<package::TViewPackForm*>(QApplication::activeModalWidget()); v && v->isVisible()) {
      ++views;
      v->OKButton->click();
    }
  });
  viewCloser.start(20);
  bool closedByAnswer = false;
  low.pack(
      [&](package::TDataPackForm* f) {
        f->AppSrvClient1->SetPort(QString::number(server.port()));
        f->UseNetCheckBox->click();
        f->IPAddrEdit->setText(server.host());
        f->MailEdit->setText(QStringLiteral("BOX01"));
        f->PackButton->click();
        ASSERT_EQ(f->closeAllowed, 0);
        ASSERT_TRUE(testsupport::waitUntil([&] { return server.requests().size() == 1; }));
        const std::string pak = low.inst.yearDir + "TEMP/TEMP.PAK";
        const std::string sent = readBytes(pak);
        EXPECT_FALSE(f->PackButton->isEnabled());
        EXPECT_FALSE(f->UseNetCheckBox->isEnabled());
        f->activateWindow();
        QTest::keyClick(f, Qt::Key_P, Qt::AltModifier);
        f->PackButtonClick();
        QTest::keyClick(f, Qt::Key_Escape);
        f->close();
        testsupport::spinEvents(300);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(server.requests().size(), 1);
        EXPECT_EQ(readBytes(pak), sent);
        EXPECT_FALSE(low.seam.shownTexts().contains(QStringLiteral("网上数据上报失败!")));
        server.sendNow(QByteArray("1 \x7F\x12\x14" "1\x12\x14\x14\r\n", 11));
        closedByAnswer = testsupport::waitUntil([&] { return !f->isVisible(); });
      },
      false);
  EXPECT_TRUE(closedByAnswer);
  EXPECT_EQ(views, 1);
  EXPECT_EQ(low.seam.shownTexts(), QStringList{QStringLiteral("网上数据上报成功!")});
  EXPECT_EQ(os::loadNetSettings(os::NetSection::DataReport).dataMailBox, QStringLiteral("BOX01"));
}

// While an upload waits its controls are off, the server fields included;
// a refused upload leaves the window open with the focus back in the field
// it was in.
TEST(Packages, ARefusedUploadGivesTheFocusBackToTheServerField) {
  Shared shared;
  testsupport::FakeAppServer server;
  LowerSite low;
  server.answer("1", QByteArray("\x7F\x12\x14" "0\x12" "no mailbox\x12\x14\x14"));
  QTimer viewCloser;
  QObject::connect(&viewCloser, &QTimer::timeout, [] {
    if (auto* v = qobject_cast<package::TViewPackForm*>(QApplication::activeModalWidget()); v && v->isVisible())
      v->OKButton->click();
  });
  viewCloser.start(20);
  low.pack(
      [&](package::TDataPackForm* f) {
        f->AppSrvClient1->SetPort(QString::number(server.port()));
        f->UseNetCheckBox->click();
        f->IPAddrEdit->setText(server.host());
        f->MailEdit->setText(QStringLiteral("BOX01"));
        f->MailEdit->setFocus();
        f->PackButton->click();
        ASSERT_EQ(f->closeAllowed, 0);
        EXPECT_FALSE(f->MailEdit->isEnabled());
        ASSERT_TRUE(testsupport::waitUntil([&] { return f->closeAllowed == 1; }));
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(f->MailEdit->isEnabled());
        EXPECT_EQ(f->focusWidget(), f->MailEdit);
        f->close();
      },
      false);
  EXPECT_EQ(low.seam.shownTexts(), QStringList{QStringLiteral("no mailbox")});
}

}  // namespace
}  // namespace packagestest
