// The control form against the fake application server: log-on, the two
// initialisations with their archives, log-out and a lost connection.
#include "analysis/control/quelvora_form_x.h"
#include "analysis/environment/remote_env.h"
#include "analysis/transcription/year_form.h"
#include "exchange/buffer/mw_buffer.h"
#include "platform/text/gb2312.h"
#include "support/byte_limit_probe.h"
#include "support/demo/demo_installation.h"
#include "support/dbf_tables.h"
#include "support/fake_app_server.h"
#include "support/modal.h"
#include "support/mw_records.h"
#include "support/scoped_env.h"
#include "support/scripted_seam.h"
#include "support/zip_archive.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

namespace {

using namespace quelvora;
using testsupport::FakeAppServer;
namespace fs = std::filesystem;

QByteArray records(const std::vector<std::string>& fields, const std::string* blob = nullptr) {
  return testsupport::mwRecords(fields, blob);
}

// The demo installation's year 2002, once per process.
const std::string& demoRoot() {
  static QTemporaryDir dir;
  static const std::string root = [] {
    const std::string r = dir.path().toStdString() + "/demo";
    testsupport::writeDemoInstallation(r);
    return r;
  }();
  return root;
}

std::string analysisArchive() { return testsupport::makeZip(testsupport::treeEntries(demoRoot() + "/2002", "2002/")); }

class ControlForm : public ::testing::Test {
 protected:
  ControlForm() : home_("HOME", dir_.path().toStdString()), scoped_(seam_) {
    form_.show();
    form_.UserEdit->setText(QStringLiteral("demo"));
    form_.UserPassEdit->setText(QStringLiteral("pw1"));
    form_.DataBoxEdit->setText(QStringLiteral("BOX1"));
    form_.HTTPEdit->setText(QStringLiteral("127.0.0.1:%1").arg(server_.port()));
  }
  std::string work() const { return dir_.path().toStdString() + "/QZStat/Remote"; }
  QStringList boxes() const {
    QStringList out;
    for (const auto& e : seam_.events) out << e.text;
    return out;
  }
  // The client reports an answer a turn of the event loop after it is no
  // longer pending; the report is then delivered before the test looks.
  bool replied(qsizetype n) {
    if (!testsupport::waitUntil([&] { return !form_.AppSrvClient1->Pending() && server_.requests().size() >= n; }))
      return false;
    QCoreApplication::sendPostedEvents();
    return true;
  }
  void logOn(const std::string& status = "1") {
    server_.answer("OK", records({status, "no such user"}));
    form_.LogOnButton->click();
    ASSERT_TRUE(replied(1));
  }
  std::vector<bool> enabled() const {
    return {form_.LogOnButton->isEnabled(), form_.UserEdit->isEnabled(), form_.FxInitButton->isEnabled(),
            form_.FXGLButton->isEnabled(),  form_.FXRunButton->isEnabled(), form_.GuoLuButton->isEnabled(),
            form_.LogOutButton->isEnabled()};
  }

  QTemporaryDir dir_;
  testsupport::ScopedEnv home_;
  testsupport::ScriptedSeam seam_;
  ui::ScopedSeam scoped_;
  FakeAppServer server_;
  TQuelvoraFormX form_;
};

TEST_F(ControlForm, LogOnSendsTheFieldsAndAnUninitialisedBoxEnablesOnlyInitialisation) {
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false, false, false, false, false}));
  EXPECT_TRUE(form_.UserRegButton->isEnabled());
  logOn();
  EXPECT_EQ(server_.requests().at(0), QByteArray("LOGON \x7F\x12\x14" "demo\x12" "pw1\x12" "BOX1\x12" "\x14\x14\r\n"));
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true, false, false, false, true}));
  EXPECT_EQ(boxes(), QStringList{QString::fromUtf8(kEnvNotReadyText)});
  EXPECT_TRUE(fs::is_directory(work() + "/TEMP"));
  // The password goes nowhere but the request.
  EXPECT_FALSE(form_.Memo1->toPlainText().contains(QStringLiteral("pw1")));
}

// A user name or password the request cannot carry (镕 is no GB2312
// character) is refused with the beep and nothing is sent: the name's
// message names the character, the password's names nothing of it.
TEST_F(ControlForm, ATextTheLogOnCannotCarryIsRefusedAndThePasswordIsNotShown) {
  const QString typed = QString::fromUtf8("镕1");
  const struct {
    const char* field;
    QLineEdit* edit;
    const char* message;
  } cases[] = {{"用户名", form_.UserEdit, "字符“镕”不能使用!"},
               {"口令", form_.UserPassEdit, "口令中有不能使用的字符!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    seam_.events.clear();
    seam_.beeps = 0;
    const QString before = c.edit->text();
    c.edit->setText(typed);
    form_.LogOnButton->click();
    EXPECT_EQ(boxes(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(seam_.beeps, 1);
    c.edit->setText(before);
  }
  QTest::qWait(50);
  EXPECT_TRUE(server_.requests().isEmpty());
  EXPECT_TRUE(form_.LogOnButton->isEnabled());
}

TEST_F(ControlForm, TheDataBoxNameKeepsToTheBytesItIsKeptIn) {
  // The name is kept in 80 bytes, its end included: 79 bytes of text.
  form_.DataBoxEdit->clear();
  EXPECT_TRUE(testsupport::probeByteLimit(form_.DataBoxEdit, kMaxDataBox, seam_));
  logOn();
  const std::string name = *text::encode(testsupport::chineseOfBytes(kMaxDataBox));
  EXPECT_TRUE(server_.requests().at(0).contains(QByteArray::fromStdString("\x12" + name + "\x12")));
  EXPECT_EQ(CurDataBox, name);
}

TEST_F(ControlForm, ARefusedLogOnShowsTheServerTextAndClosesTheConnection) {
  logOn("0");
  EXPECT_EQ(seam_.beeps, 1);
  ASSERT_FALSE(boxes().isEmpty());
  EXPECT_EQ(boxes().front(), QStringLiteral("no such user"));
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false, false, false, false, false}));
  EXPECT_FALSE(form_.AppSrvClient1->GetConnected());
}

TEST_F(ControlForm, AnalysisInitialisationUnpacksTheArchiveIntoTheBoxAndMakesItsDictionaries) {
  logOn();
  const std::string zip = analysisArchive();
  server_.answer("OK", records({"1", "2002"}, &zip));
  form_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  form_.FxInitButton->setFocus();
  form_.FxInitButton->click();
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, false, false, false, false}));
  ASSERT_TRUE(replied(2));
  EXPECT_EQ(form_.focusWidget(), form_.FxInitButton);  // back where it was
  EXPECT_EQ(server_.requests().at(1),
            QByteArray("FXINIT \x7F\x12\x14" "demo\x12" "FXREP\x12" "BOX1\x12" "\x14\x14\r\n"));
  const std::string box = work() + "/BOX1";
  EXPECT_TRUE(fs::exists(box + "/2002/TABLIST.DBF"));
  EXPECT_TRUE(fs::exists(box + "/2002/C10101/C10101.TAB"));
  for (const char* name : {"ICODE.DBF", "IVAR.DBF", "CONTROL.DBF"})
    EXPECT_EQ(fs::file_size(box + "/" + name), fs::file_size(box + "/2002/" + name)) << name;
  EXPECT_TRUE(fs::exists(box + "/SLIST.DBF"));
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true, true, true, true, true}));
  EXPECT_EQ(form_.FInitMode, 0);
  EXPECT_EQ(CurDataBox, "BOX1");
  // No scratch archive is left behind.
  for (const auto& e : fs::directory_iterator(dir_.path().toStdString() + "/QZStat"))
    EXPECT_NE(e.path().extension(), ".zip") << e.path();

  // The box is initialised now: a new log-on enables the analysis buttons.
  form_.LogOutButton->click();
  ASSERT_TRUE(testsupport::waitUntil([&] { return form_.LogOnButton->isEnabled(); }));
  logOn();
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true, true, true, true, true}));
}

TEST_F(ControlForm, ArchivesWithEntriesOutsideTheBoxAreRefusedAndLeaveTheTreeAsItWas) {
  logOn();
  const std::string zip = testsupport::makeZip({{"2002/IVAR.DBF", "x"}, {"../../escaped.txt", "x"}});
  server_.answer("OK", records({"1", "2002"}, &zip));
  form_.FxInitButton->click();
  ASSERT_TRUE(replied(2));
  EXPECT_EQ(boxes().back(), QStringLiteral("Error in Extract; Fatal DLL Exception in Main"));
  EXPECT_FALSE(fs::exists(work() + "/BOX1/2002"));
  EXPECT_FALSE(fs::exists(dir_.path().toStdString() + "/escaped.txt"));
  EXPECT_FALSE(fs::exists(work() + "/escaped.txt"));
  EXPECT_EQ(form_.FInitMode, 1);  // the handler ended at once
  EXPECT_EQ(seam_.beeps, 2);         // the environment message of the log-on, and this one
  // Log-out stays open as after a refusal: the form is never stuck.
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, false, false, false, true}));
  form_.LogOutButton->click();
  ASSERT_TRUE(testsupport::waitUntil([&] { return form_.LogOnButton->isEnabled(); }));
}

// A data box the container puts after log-on that cannot name a directory
// is refused before anything is sent; the form stays as it was.
TEST_F(ControlForm, AnUnusableBoxNameIsRefusedBeforeTheAnalysisInitialisation) {
  logOn();
  seam_.events.clear();
  seam_.beeps = 0;
  const std::vector<bool> before = enabled();
  form_.DataBoxEdit->setText(QStringLiteral("../x"));  // what putting MailAddr does
  form_.FxInitButton->click();
  testsupport::spinEvents(50);
  EXPECT_EQ(server_.requests().size(), 1);
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("数据存储区名称不能作为目录名!")});
  EXPECT_EQ(seam_.beeps, 1);
  EXPECT_EQ(enabled(), before);
  EXPECT_EQ(form_.FInitMode, 0);

  // A box put while the request is outstanding: the answer belongs to the box sent.
  form_.DataBoxEdit->setText(QStringLiteral("BOX1"));
  const std::string zip = analysisArchive();
  server_.answer("OK", records({"1", "2002"}, &zip));
  form_.FxInitButton->click();
  form_.DataBoxEdit->setText(QStringLiteral("../x"));
  ASSERT_TRUE(replied(2));
  ASSERT_TRUE(testsupport::waitUntil([&] { return form_.FInitMode == 0; }));
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true, true, true, true, true}));
  EXPECT_EQ(CurDataBox, "BOX1");
  EXPECT_TRUE(fs::exists(work() + "/BOX1/SLIST.DBF"));
}

// The form's messages come with the default beep: a failed link and the
// environment check as well as the server's refusals.
TEST_F(ControlForm, EveryMessageComesWithTheBeep) {
  logOn();  // the box is not initialised yet: the environment message
  EXPECT_EQ(boxes(), QStringList{QString::fromUtf8(kEnvNotReadyText)});
  EXPECT_EQ(seam_.beeps, 1);
  server_.closeConnection();
  form_.FxInitButton->click();
  ASSERT_TRUE(testsupport::waitUntil([&] { return boxes().size() == 2; }));
  EXPECT_EQ(boxes().back(), QStringLiteral("服务器连接失败!"));
  EXPECT_EQ(seam_.beeps, 2);
}

TEST_F(ControlForm, TranscriptionInitialisationUnpacksIntoTheWorkDirectory) {
  logOn();
  form_.chooseTranscriptionYear = [] { return std::string("2002"); };
  const std::string zip = testsupport::makeZip({{"2002/TABLIST.DBF", "t"}, {"2002/C10101/C10101.TAB", "l"}});
  server_.answer("OK", records({"1", "2002"}, &zip));
  form_.GuoLuButton->setEnabled(true);
  form_.GuoLuButton->click();
  ASSERT_TRUE(replied(2));
  EXPECT_EQ(server_.requests().at(1),
            QByteArray("FXINIT \x7F\x12\x14" "demo\x12" "GUOLUREP\x12" "BOX1\x12" "2002\x12" "\x14\x14\r\n"));
  EXPECT_TRUE(fs::exists(work() + "/2002/C10101/C10101.TAB"));
  EXPECT_EQ(GuoLuYear, "2002");
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true, true, true, true, true}));
}

TEST_F(ControlForm, AConnectionClosedByTheServerLogsOff) {
  logOn();
  server_.dropConnection();
  ASSERT_TRUE(testsupport::waitUntil([&] { return form_.LogOnButton->isEnabled(); }));
  EXPECT_TRUE(form_.Memo1->toPlainText().contains(QString::fromUtf8("与服务器连接被中断!")));
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false, false, false, false, false}));
}

TEST_F(ControlForm, TabFollowsTheFormAndAnAcceptedLogOnHandsTheFocusToInitialisation) {
  form_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  form_.UserEdit->setFocus();
  std::vector<QWidget*> visited;
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget());
  }
  // The analysis buttons are disabled: after the registration button comes the log.
  EXPECT_EQ(visited, (std::vector<QWidget*>{form_.UserPassEdit, form_.HTTPEdit, form_.DataBoxEdit, form_.LogOnButton,
                                            form_.UserRegButton, form_.Memo1}));
  form_.LogOnButton->setFocus();
  server_.answer("OK", records({"1"}));
  QTest::keyClick(form_.LogOnButton, Qt::Key_Space);
  // The answer is handled while another window is active (as while the
  // environment's message is shown): the focus is restored on return.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ASSERT_TRUE(replied(1));
  other.close();
  form_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  EXPECT_EQ(QApplication::focusWidget(), form_.FxInitButton);
  // Logged off again, the focus waits on the log-on button.
  QTest::keyClick(form_.LogOutButton, Qt::Key_Space);
  EXPECT_EQ(QApplication::focusWidget(), form_.LogOnButton);
}

// The control form is no dialog: Return on its focused button presses it
// all the same (the control installs the rule when it is created).
TEST_F(ControlForm, ReturnOrEnterOnTheFocusedButtonPressesIt) {
  form_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  form_.LogOnButton->setFocus();
  server_.answer("OK", records({"1"}));
  QTest::keyClick(form_.LogOnButton, Qt::Key_Return);
  ASSERT_TRUE(replied(1));
  ASSERT_TRUE(testsupport::waitUntil([&] { return form_.LogOutButton->isEnabled(); }));
  form_.LogOutButton->setFocus();
  QTest::keyClick(form_.LogOutButton, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_TRUE(form_.LogOnButton->isEnabled());
}

TEST_F(ControlForm, TheTranscriptionYearIsChosenFromTheBoxsYearListAndEscLeavesTheDialogOpen) {
  logOn();
  fs::create_directories(work() + "/BOX1");
  testsupport::writeDbf(work() + "/BOX1/YEAR.DBF", {{"YEAR", 'C', 4}}, {{"2001"}, {"2002"}});
  form_.GuoLuButton->setEnabled(true);

  // The dialog cannot be cancelled: Esc leaves it open, and Return from the
  // list hands back the year selected, as OK does.
  QStringList offered;
  server_.answer("OK", records({"0", "no layouts"}));
  testsupport::whenModal<TYearForm>([&](TYearForm* f) {
    for (int i = 0; i < f->ListBox->count(); ++i) offered << f->ListBox->item(i)->text();
    QTest::keyClick(f->ListBox, Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    QTest::keyClick(f->ListBox, Qt::Key_Return);
  });
  form_.GuoLuButton->click();
  EXPECT_EQ(offered, (QStringList{QStringLiteral("2001年度"), QStringLiteral("2002年度")}));
  ASSERT_TRUE(replied(2));
  EXPECT_EQ(server_.requests().at(1),
            QByteArray("FXINIT \x7F\x12\x14" "demo\x12" "GUOLUREP\x12" "BOX1\x12" "2001\x12" "\x14\x14\r\n"));
  ASSERT_TRUE(testsupport::waitUntil([&] { return form_.FInitMode == 0; }));
  form_.GuoLuButton->setEnabled(true);

  server_.answer("OK", records({"0", "no layouts"}));
  testsupport::whenModal<TYearForm>([](TYearForm* f) {
    QTest::keyClick(f->ListBox, Qt::Key_Down);
    QTest::keyClick(f->ListBox, Qt::Key_Return);
  });
  form_.GuoLuButton->click();
  ASSERT_TRUE(replied(3));
  EXPECT_EQ(server_.requests().at(2),
            QByteArray("FXINIT \x7F\x12\x14" "demo\x12" "GUOLUREP\x12" "BOX1\x12" "2002\x12" "\x14\x14\r\n"));
}

}  // namespace
