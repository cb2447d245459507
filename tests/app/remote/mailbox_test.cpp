// The package mailbox against the fake server: the literal request lines,
// the list written to UPLOAD.DBF, a standard package fetched and received
// into MDATA, a direct-report package routed by its kind text, deletion,
// refusals and a server that closes mid-answer; the mailbox application.
#include "../packages/packages_fixture.h"

#include "app/remote/edit_mail_form.h"
#include "app/remote/remote_pack_form.h"
#include "platform/os/settings.h"
#include "platform/ui/keyboard_conventions.h"
#include "exchange/receive/receive_windows.h"
#include "exchange/receive/unpack_direct.h"
#include "exchange/requests/upload.h"
#include "support/fake_app_server.h"
#include "support/mw_records.h"

#include <QKeyEvent>
#include <QTest>

namespace packagestest {
namespace {

using testsupport::whenModal;
using testsupport::FakeAppServer;
using testsupport::waitUntil;

const std::string kStandard = gb("综合汇总数据");
const std::string kBaseDirect = gb("基层数据直报");
const std::string kSent = "2002-06-30 10:00:00";

std::string pad(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

// An answer line's data: records of plain fields, a blob after the last one.
QByteArray answerData(const std::vector<std::vector<std::string>>& recs, const std::string* blob = nullptr) {
  exchange::TMWBuffer b;
  b.SetDataBufferSize(256);
  b.SetAutoExpand(256);
  b.Rewrite();
  for (std::size_t i = 0; i < recs.size(); ++i) {
    std::vector<exchange::MWValue> values(recs[i].begin(), recs[i].end());
    b.WriteFields(true, values);
    if (blob && i + 1 == recs.size()) b.AppendBinaryField(exchange::mwBlob, *blob);
  }
  return QByteArray::fromStdString(std::string(b.Payload()));
}

// A request line as the client sends it.
QByteArray line(const std::vector<std::string>& fields) {
  std::string s = "DATAPACKAGE \x7F\x12\x14";
  for (const auto& f : fields) s += f + "\x12";
  return QByteArray::fromStdString(s + "\x14\x14\r\n");
}

std::vector<std::string> entry(const std::string& unit, const std::string& kind, const std::string& done = "") {
  return {unit, gb("下级统计站"), kind, kSent, gb("王"), "6601234", done};
}

struct Mailbox {
  FakeAppServer server;
  zemb::TRemotePackForm form;
  explicit Mailbox(const std::string& installDir) {
    EXPECT_TRUE(os::setInstPath(installDir));
    EXPECT_EQ(form.Init(), 1);
    form.AppSrvClient1->SetPort(QString::number(server.port()));
    form.IPAddrEdit->setText(server.host());
    form.MailEdit->setText(QStringLiteral("BOX01"));
    form.PassEdit->setText(QStringLiteral("pw1"));
  }
  void waitIdle() { ASSERT_TRUE(waitUntil([&] { return form.pendingRequest == 0; })); }
  void logOn(const std::vector<std::vector<std::string>>& list) {
    std::vector<std::vector<std::string>> recs{{"1"}};
    recs.insert(recs.end(), list.begin(), list.end());
    server.answer("1", answerData(recs));
    form.LinkButton->click();
    waitIdle();
  }
  std::vector<std::vector<std::string>> listed() {
    d4flush(form.uploadList());
    return peerRead(makeYearPath("UPLOAD/UPLOAD.DBF")).records;
  }
};

TEST(Mailbox, LogOnListsFetchesReceivesAndDeletes) {
  Shared shared;
  const std::string pak = shared.path("2002REP.pak");
  {
    LowerSite low;
    low.packTo(pak);
  }
  HigherSite high;
  // A list left from an earlier start is emptied.
  {
    Mailbox first(high.inst.root);
    first.logOn({entry("220000000", kStandard)});
  }
  Mailbox m(high.inst.root);
  EXPECT_TRUE(m.listed().empty());
  EXPECT_FALSE(m.form.UnPackButton->isEnabled());
  m.form.FlushButton->click();  // refresh before log-on: nothing
  EXPECT_TRUE(m.server.requests().isEmpty());

  m.logOn({entry(Lower, kStandard), entry("220000000", kBaseDirect, "1")});
  ASSERT_EQ(m.server.requests().size(), 1);
  EXPECT_EQ(m.server.requests()[0], line({"GETINFO", "BOX01", "pw1"}));
  EXPECT_EQ(m.listed(), (std::vector<std::vector<std::string>>{
                            {Lower, "下级统计站", "综合汇总数据", kSent, "王", "6601234", ""},
                            {"220000000", "下级统计站", "基层数据直报", kSent, "王", "6601234", "1"}}));
  EXPECT_FALSE(m.form.LinkButton->isEnabled());
  EXPECT_FALSE(m.form.PassEdit->isEnabled());
  EXPECT_TRUE(m.form.UnPackButton->isEnabled());

  // Fetch row 1: received into MDATA through the standard window.
  const std::string bytes = readBytes(pak);
  m.server.answer("1", answerData({{"1"}}, &bytes));
  m.server.answer("1", answerData({{"1"}}));  // UNPACKSUCCESS
  high.seam.answers = {true, true};
  bool shown = false;
  whenModal<receive::TUnpackReportForm>([&](receive::TUnpackReportForm* w) {
    shown = true;
    EXPECT_STREQ(w->metaObject()->className(), "receive::TUnpackReportForm");
    EXPECT_FALSE(w->inputPath->isVisible());
    EXPECT_TRUE(std::filesystem::exists(high.inst.yearDir + "TEMP/1"));
    w->UnpackButton->click();
    w->CloseButton->click();
  });
  m.form.grid->First();
  m.form.UnPackButton->click();
  EXPECT_FALSE(m.form.Button1->isEnabled());
  ASSERT_TRUE(waitUntil([&] { return m.server.requests().size() == 3; }));
  m.waitIdle();
  EXPECT_TRUE(shown);
  EXPECT_EQ(m.server.requests()[1], line({"GETDATA", "BOX01", Lower, pad(kStandard, 30), pad(kSent, 24)}));
  EXPECT_EQ(m.server.requests()[2], line({"UNPACKSUCCESS", "BOX01", Lower, pad(kStandard, 30), pad(kSent, 24)}));
  EXPECT_FALSE(std::filesystem::exists(high.inst.yearDir + "TEMP/1"));
  EXPECT_EQ(m.listed()[0][6], "1");
  EXPECT_TRUE(m.form.Button1->isEnabled());
  int lowerRows = 0;
  for (const auto& r : peerRead(high.file("MDATA.DBF")).records) lowerRows += r[0] == Lower;
  EXPECT_EQ(lowerRows, 3);

  // Deleting row 2 (unpacked) asks nothing; the server refuses first.
  high.seam.events.clear();
  m.form.grid->Last();
  m.server.answer("0", answerData({{"0", gb("无此数据包")}}));
  m.form.DelButton->click();
  m.waitIdle();
  EXPECT_EQ(high.seam.shownTexts(), QStringList{QStringLiteral("无此数据包")});
  EXPECT_EQ(m.listed().size(), 2u);
  m.server.answer("1", answerData({{"1"}}));
  m.form.DelButton->click();
  m.waitIdle();
  EXPECT_EQ(m.server.requests().last(),
            line({"DELETEDATA", "BOX01", "220000000", pad(kBaseDirect, 30), pad(kSent, 24)}));
  ASSERT_EQ(m.listed().size(), 1u);
  EXPECT_EQ(m.listed()[0][0], Lower);
  EXPECT_EQ(high.seam.count(SeamEvent::Question), 0);
}

TEST(Mailbox, DirectPackageRoutedByKindAndBadFetchesReachNoWindow) {
  Shared shared;
  HigherSite high;
  Mailbox m(high.inst.root);
  m.logOn({entry(Lower, kBaseDirect), entry(Lower, gb("其他数据"))});
  // Row 1's kind text picks the base direct-report receiver; the bytes are
  // no package, so it refuses them and nothing is marked or reported.
  const std::string junk = "not a package";
  m.server.answer("1", answerData({{"1"}}, &junk));
  m.form.grid->First();
  m.form.UnPackButton->click();
  m.waitIdle();
  EXPECT_EQ(m.server.requests().size(), 2);  // no UNPACKSUCCESS
  EXPECT_FALSE(std::filesystem::exists(high.inst.yearDir + "TEMP/1"));
  EXPECT_EQ(m.listed()[0][6], "");
  EXPECT_GE(high.seam.count(SeamEvent::Information), 1);

  // An unknown kind: the file is deleted, no window.
  high.seam.events.clear();
  m.server.answer("1", answerData({{"1"}}, &junk));
  m.form.grid->Last();
  m.form.UnPackButton->click();
  m.waitIdle();
  EXPECT_FALSE(std::filesystem::exists(high.inst.yearDir + "TEMP/2"));
  EXPECT_TRUE(high.seam.events.empty());

  // An empty package is refused before any window or file.
  const std::string none;
  m.server.answer("1", answerData({{"1"}}, &none));
  m.form.grid->First();
  m.form.UnPackButton->click();
  m.waitIdle();
  EXPECT_EQ(high.seam.lastText(), QStringLiteral("数据包已损坏,不能解包!"));
  EXPECT_FALSE(std::filesystem::exists(high.inst.yearDir + "TEMP/1"));
}

// A fetch disables the list's buttons, which sends the focus on to 关闭;
// its answer gives the focus back to 解包, so the next Return does not
// close the window.
TEST(Mailbox, AFetchGivesTheFocusBackToUnpack) {
  ui::installKeyboardConventions();
  Shared shared;
  HigherSite high;
  Mailbox m(high.inst.root);
  m.logOn({entry(Lower, gb("其他数据"))});
  m.form.show();
  m.form.activateWindow();
  ASSERT_TRUE(waitUntil([&] { return m.form.isActiveWindow(); }));
  m.form.UnPackButton->setFocus();
  const std::string junk = "not a package";
  m.server.answer("1", answerData({{"1"}}, &junk));
  QTest::keyClick(m.form.UnPackButton, Qt::Key_Return);
  EXPECT_NE(m.form.focusWidget(), m.form.UnPackButton);  // held off while it waits
  m.waitIdle();
  EXPECT_EQ(m.server.requests().size(), 2);
  EXPECT_TRUE(m.form.UnPackButton->isEnabled());
  EXPECT_EQ(m.form.focusWidget(), m.form.UnPackButton);
  EXPECT_TRUE(m.form.isVisible());
}

// A package whose unit code is not nine plain characters is listed with the
// others; its code goes back to the server as listed and names no file (the
// fetched package lies under the row's number).
TEST(Mailbox, AnOddUnitCodeIsListedWithTheOthers) {
  Shared shared;
  HigherSite high;
  Mailbox m(high.inst.root);
  m.logOn({entry(Lower, kStandard), entry("../../x", kStandard), entry("12345", kBaseDirect)});
  EXPECT_EQ(m.listed(), (std::vector<std::vector<std::string>>{
                            {Lower, "下级统计站", "综合汇总数据", kSent, "王", "6601234", ""},
                            {"../../x", "下级统计站", "综合汇总数据", kSent, "王", "6601234", ""},
                            {"12345", "下级统计站", "基层数据直报", kSent, "王", "6601234", ""}}));
  EXPECT_TRUE(high.seam.shownTexts().isEmpty()) << high.seam.lastText().toStdString();
  EXPECT_FALSE(m.form.LinkButton->isEnabled());
  EXPECT_TRUE(m.form.UnPackButton->isEnabled());

  const std::string junk = "not a package";
  m.server.answer("1", answerData({{"1"}}, &junk));
  m.form.grid->First();
  m.form.grid->MoveBy(1);
  m.form.UnPackButton->click();
  m.waitIdle();
  EXPECT_EQ(m.server.requests().last(), line({"GETDATA", "BOX01", pad("../../x", 9), pad(kStandard, 30), pad(kSent, 24)}));
  EXPECT_FALSE(std::filesystem::exists(high.inst.yearDir + "TEMP/2"));
  EXPECT_FALSE(std::filesystem::exists(high.inst.yearDir + "x"));
}

TEST(Mailbox, ReceiveWindowChosenByKindText) {
  auto w = receive::makeReceiveWindow(exchange::requests::uploadKindIndex(pad(kBaseDirect, 30)));
  ASSERT_TRUE(w);
  EXPECT_TRUE(qobject_cast<receive::TUnpackBase*>(w.get()));
  EXPECT_FALSE(qobject_cast<receive::TUnpackComp*>(w.get()));
  EXPECT_TRUE(qobject_cast<receive::TUnpackComp*>(receive::makeReceiveWindow(2).get()));
  EXPECT_FALSE(receive::makeReceiveWindow(-1));
}

TEST(Mailbox, RefusalsAndLostConnection) {
  Shared shared;
  HigherSite high;
  Mailbox m(high.inst.root);
  // A refused log-on keeps the list and the log-on open; the password goes
  // nowhere but the request line.
  m.server.answer("0", answerData({{"0", gb("密码错")}}));
  m.form.LinkButton->click();
  m.waitIdle();
  EXPECT_EQ(high.seam.lastText(), QStringLiteral("密码错"));
  EXPECT_TRUE(m.form.LinkButton->isEnabled());

  // The server closes in the middle of its answer: the link failed, the
  // connection is lost, the window closes and keeps the address and box.
  m.form.show();
  m.server.replyThenClose("1 \x7F\x12");
  m.form.LinkButton->click();
  ASSERT_TRUE(waitUntil([&] { return !m.form.isVisible() && m.form.pendingRequest == 0; }));
  ASSERT_TRUE(waitUntil([&] { return high.seam.shownTexts().contains(QStringLiteral("网上连接失败!")); }));
  EXPECT_TRUE(high.seam.shownTexts().contains(QStringLiteral("与服务器失去联系!")));
  const auto saved = os::loadNetSettings(os::NetSection::DataReceive);
  EXPECT_EQ(saved.dataMailBox, QStringLiteral("BOX01"));
  const std::string ini = readBytes(os::tuvo5IniPath());
  EXPECT_EQ(ini.find("pw1"), std::string::npos);
}

TEST(Mailbox, ApplicationChecksAndRequest) {
  Shared shared;
  HigherSite high;
  Mailbox m(high.inst.root);
  m.server.answer("1", answerData({{"1"}}));
  whenModal<zemb::TEditMailForm>([&](zemb::TEditMailForm* d) {
    // Only 0-9 and 'A' to 'z' go into the code.
    d->CodeEdit->setFocus();
    QTest::keyClicks(d->CodeEdit, QStringLiteral("B!"));
    QKeyEvent chinese(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("中"));
    QApplication::sendEvent(d->CodeEdit, &chinese);
    QTest::keyClicks(d->CodeEdit, QStringLiteral("X1"));
    EXPECT_EQ(d->CodeEdit->text(), QStringLiteral("BX1"));
    struct Step {
      QLineEdit* edit;
      QString value;
      const char* refusal;
    };
    const Step steps[] = {{d->IPEdit, m.server.host(), "服务器IP地址不能为空!"},
                          {d->NameEdit, QStringLiteral("收件"), "邮箱名称长度不能为空!"},
                          {d->PassEdit, QStringLiteral("k1"), "必填信息不能为空!"},
                          {d->PassTure, QStringLiteral("k1"), "密码确认错!"},
                          {d->RelaEdit, QStringLiteral(" 李 "), "必填信息不能为空!"},
                          {d->PhoneEdit, QStringLiteral("123"), "必填信息不能为空!"}};
    for (const Step& s : steps) {
      d->OKButton->click();
      EXPECT_EQ(high.seam.lastText(), QString::fromUtf8(s.refusal));
      EXPECT_TRUE(d->isVisible());
      s.edit->setText(s.value);
    }
    d->CorpEdit->setText(QStringLiteral("统计局"));  // the e-mail may stay empty
    d->OKButton->click();
  });
  m.form.Button1->click();
  m.waitIdle();
  EXPECT_EQ(high.seam.lastText(), QStringLiteral("邮箱申请完成，请等待审批通知!"));
  ASSERT_EQ(m.server.requests().size(), 1);
  const std::string expected = "MAILBOX \x7F\x12\x14" "APPEND\x12\x14" "BX1\x12" + gb("收件") + "\x12" "k1\x12" +
                               gb("李") + "\x12" "123\x12\x12" + gb("统计局") + "\x12\x14\x14\r\n";
  EXPECT_EQ(m.server.requests()[0].toStdString(), expected);
}

}  // namespace
}  // namespace packagestest
