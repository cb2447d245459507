// Every window of the program that takes a typed text into a file or a
// request, given a character GB2312 lacks (镕, common in the names of
// enterprises): the operator is told which character, with the beep, and
// nothing is stored or sent. The text boxes refuse the character as it is
// typed and keep their text without it; the classification code box of
// 单位属性信息录入 refuses it when the code is confirmed and keeps the text as
// typed for the operator to mend. (The grid editors, the layout cell editor, the no-meaning text and
// the filter conditions refuse such characters as they are typed; their own
// tests show it.)
#include "../../exchange/receive/receiving_site.h"
#include "../packages/packages_fixture.h"
#include "supplementary_items.h"

#include "app/direct_report/slist_edit_form.h"
#include "app/direct_report/slist_form.h"
#include "app/input/input_window.h"
#include "app/input/other_input_form.h"
#include "app/remote/edit_mail_form.h"
#include "app/remote/remote_pack_form.h"
#include "data/kernel/cur_knl.h"
#include "data/kernel/input_knl.h"
#include "support/fake_app_server.h"
#include "support/tables/layout_builders.h"
#include "support/typing.h"

#include <QCheckBox>
#include <QTest>

namespace {

using testsupport::FakeAppServer;
using testsupport::typeText;
using testsupport::whenModal;
using Rows = std::vector<std::vector<std::string>>;

const QString kStoredRefusal = QString::fromUtf8("字符“镕”不能保存，请改用其他字符!");
const QString kSentRefusal = QString::fromUtf8("字符“镕”不能使用!");
// A password's refusal names nothing of what was typed.
const QString kPasswordRefusal = QString::fromUtf8("口令中有不能使用的字符!");

// What a case saw: the boxes shown and beeps heard after the typing, and
// whether the files and the server stayed as they were.
struct Seen {
  QStringList shown;
  int beeps = 0;
  bool filesKept = false;
  bool nothingSent = true;
};

Seen seenBy(const testsupport::ScriptedSeam& seam, bool filesKept, const FakeAppServer* server = nullptr) {
  QApplication::processEvents();
  return {seam.shownTexts(), seam.beeps, filesKept, !server || server->requests().isEmpty()};
}

// Types into the box as the event loop would hand the keys over: what a key
// posts is handled before the next one.
void typeKeys(QWidget* box, const QString& text) {
  for (QChar c : text) {
    typeText(box, QString(c));
    QApplication::processEvents();
  }
}

void quiet(testsupport::ScriptedSeam& seam) {
  seam.events.clear();
  seam.beeps = 0;
}

// The receive window, its unit name typed over the package's.
Seen receiveUnitName() {
  receivetest::Receiving site;
  const std::string pak = site.newSenderPackage();
  receive::TUnpackReportForm form;
  EXPECT_EQ(form.Init(0), 1);
  form.inputPath->setText(QString::fromStdString(pak));
  EXPECT_EQ(form.ShowPackage(), 1);
  const auto before = receivetest::filesBelow(site.inst.root);
  quiet(site.seam);
  form.nameInput->selectAll();
  typeKeys(form.nameInput, QString::fromUtf8("宝镕钢厂"));
  EXPECT_EQ(form.nameInput->text(), QString::fromUtf8("宝钢厂"));
  return seenBy(site.seam, receivetest::filesBelow(site.inst.root) == before && form.unpackDone == 0);
}

// The direct-report unit editor, a classification code typed, confirmed.
Seen unitEditorCode() {
  totalstest::Totals t;
  const std::string sdc = t.file("SDC.DBF");
  Rows rows;
  for (const char* unit : {totalstest::U1, totalstest::U2})
    for (int ln = 1; ln <= 3; ++ln) rows.push_back({"110000000", unit, "a", "1300000", "110100", std::to_string(ln)});
  testsupport::writeDbf(sdc,
                        {{"PARENT", 'C', 9}, {"SA01", 'C', 9}, {"SA02", 'C', 30}, {"H", 'C', 7}, {"Q", 'C', 6},
                         {"LN", 'N', 4}},
                        rows);
  t.table(totalstest::T);
  TSlistForm list{totalstest::P};
  EXPECT_EQ(list.buildList(), 1);
  EXPECT_EQ(list.openList(), 1);
  Data4* work = list.grid->dataFile;
  auto values = [work] {
    Rows out;
    for (int rc = d4top(work); rc == 0; rc = d4skip(work, 1)) {
      out.emplace_back();
      for (int j = 1; j <= d4numFields(work); ++j) out.back().push_back(d4fieldJ(work, j)->str());
    }
    d4top(work);
    return out;
  };
  const Rows before = values();
  quiet(t.seam);
  bool stayed = false;
  whenModal<TSLISTEditForm>([&](TSLISTEditForm* e) {
    e->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(e));
    e->inputs.at(0)->setFocus();
    e->inputs.at(0)->selectAll();
    typeText(e->inputs.at(0), QString::fromUtf8("13镕"));
    e->CloseButton->click();
    stayed = e->isVisible();
    // The focus coming back from the message finds the text as typed.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(e->inputs.at(0), &back);
    EXPECT_EQ(e->inputs.at(0)->text(), QString::fromUtf8("13镕"));
    // The box keeps its text and the window until the text is mended.
    e->inputs.at(0)->clear();
    e->SpeedButton1->click();
  });
  list.EditButton->click();
  EXPECT_TRUE(stayed);
  return seenBy(t.seam, values() == before);
}

// 补充项录入 over a data-entry window: a text item typed and left.
Seen supplementaryItem() {
  totalstest::Totals t;
  const std::string items = t.file("SDATA1.DBF");
  std::vector<testsupport::DbfRecord> before;
  bool kept = false;
  Seen seen;
  typedtexts::runSupplementaryItems(
      t, totalstest::gb("李四"),
      [&](zemb::TInputWindow&) {
        before = testsupport::readDbf(items);
        quiet(t.seam);
      },
      [&](zemb::TOtherInputForm* f) {
        TFieldEdit* name = f->editors.at(1);
        name->setFocus();
        name->selectAll();
        typeKeys(name, QString::fromUtf8("镕"));
        // The character did not replace the text selected.
        kept = name->text() == QString::fromUtf8("李四");
        seen = seenBy(t.seam, true);
        QTest::keyClick(name, Qt::Key_Tab);
        f->OKButton->click();
      });
  const auto after = testsupport::readDbf(items);
  bool same = after.size() == before.size();
  for (std::size_t k = 0; same && k < after.size(); ++k) same = after[k].values == before[k].values;
  EXPECT_TRUE(kept);
  seen.filesKept = same;
  return seen;
}

// 报表数据打包 sending over the network: the mailbox name typed.
Seen packMailbox() {
  packagestest::Shared shared;
  totalstest::Totals t;
  FakeAppServer server;
  TCBGrid grid;
  grid.SetDataFile(t.tableList);
  const auto before = packagestest::snapshot(t.inst.root);
  package::TDataPackForm form(&grid);
  EXPECT_EQ(form.InitReportPack(), 1);
  form.AppSrvClient1->SetPort(QString::number(server.port()));
  form.UseNetCheckBox->click();
  form.IPAddrEdit->setText(server.host());
  const std::string pak = makeYearPath("TEMP\\TEMP.PAK");
  quiet(t.seam);
  typeKeys(form.MailEdit, QString::fromUtf8("镕01"));
  EXPECT_EQ(form.MailEdit->text(), QStringLiteral("01"));
  return seenBy(t.seam, packagestest::snapshot(t.inst.root) == before && !std::filesystem::exists(pak), &server);
}

// 远程数据包处理: the mailbox name or the password typed, 进入 pressed.
Seen mailboxLogOn(bool password) {
  packagestest::Shared shared;
  totalstest::Totals t;
  FakeAppServer server;
  EXPECT_TRUE(os::setInstPath(t.inst.root));
  zemb::TRemotePackForm form;
  EXPECT_EQ(form.Init(), 1);
  form.AppSrvClient1->SetPort(QString::number(server.port()));
  form.IPAddrEdit->setText(server.host());
  form.MailEdit->setText(QStringLiteral("BOX01"));
  form.PassEdit->setText(QStringLiteral("pw1"));
  QLineEdit* typed = password ? form.PassEdit : form.MailEdit;
  typed->clear();
  quiet(t.seam);
  typeKeys(typed, QString::fromUtf8("镕1"));
  EXPECT_EQ(typed->text(), QStringLiteral("1"));
  return seenBy(t.seam, true, &server);
}

// 数据包邮箱申请: a description, or the password (typed twice), with the
// character, 申请 pressed.
Seen mailboxApplication(bool password) {
  packagestest::Shared shared;
  totalstest::Totals t;
  FakeAppServer server;
  EXPECT_TRUE(os::setInstPath(t.inst.root));
  zemb::TRemotePackForm form;
  EXPECT_EQ(form.Init(), 1);
  quiet(t.seam);
  Seen seen;
  whenModal<zemb::TEditMailForm>([&](zemb::TEditMailForm* d) {
    QLineEdit* box = password ? d->PassEdit : d->NameEdit;
    typeKeys(box, QString::fromUtf8("宝镕收件"));
    EXPECT_EQ(box->text(), QString::fromUtf8("宝收件"));
    seen = seenBy(t.seam, true, &server);
    d->CancelButton->click();
  });
  form.Button1->click();
  QTest::qWait(100);
  seen.nothingSent = server.requests().isEmpty();
  return seen;
}

TEST(TypedTexts, ACharacterGb2312LacksIsRefusedNamedAndNothingIsStoredOrSent) {
  struct Case {
    const char* window;
    std::function<Seen()> run;
    QString message;
  } cases[] = {
      {"数据接收: 单位名称", receiveUnitName, kStoredRefusal},
      {"单位属性信息录入: a classification code", unitEditorCode, kStoredRefusal},
      {"补充项录入: a text item", supplementaryItem, kStoredRefusal},
      {"报表数据打包: 邮箱代码", packMailbox, kSentRefusal},
      {"远程数据包处理: 邮箱名称", [] { return mailboxLogOn(false); }, kSentRefusal},
      {"远程数据包处理: 密码", [] { return mailboxLogOn(true); }, kPasswordRefusal},
      {"数据包邮箱申请: 邮箱说明", [] { return mailboxApplication(false); }, kSentRefusal},
      {"数据包邮箱申请: 访问口令", [] { return mailboxApplication(true); }, kPasswordRefusal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    const Seen seen = c.run();
    EXPECT_EQ(seen.shown, QStringList{c.message});
    EXPECT_EQ(seen.beeps, 1);
    EXPECT_TRUE(seen.filesKept) << "a file changed";
    EXPECT_TRUE(seen.nothingSent) << "a request was sent";
  }
}

}  // namespace
