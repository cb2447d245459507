// The user registration against the fake application server: the request
// as it goes on the wire, acceptance, refusal, a connection the server
// closes, the checks made before anything is sent, and the control form
// opening it with its own server address.
#include "analysis/control/quelvora_form_x.h"
#include "analysis/userreg/userreg_form.h"
#include "support/fake_app_server.h"
#include "support/modal.h"
#include "support/scoped_env.h"
#include "support/scripted_seam.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace quelvora;
using testsupport::FakeAppServer;

// Everything the Qt message handlers are given while a test runs.
QStringList* logged = nullptr;
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (logged) logged->append(text);
}

// Clicks the widget that lies under the centre of button.
void clickAt(QWidget& window, QPushButton* button) {
  const QPoint at = button->mapTo(&window, button->rect().center());
  QWidget* under = window.childAt(at);
  ASSERT_EQ(under, button);
  QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&window, at));
}

class UserRegistration : public ::testing::Test {
 protected:
  UserRegistration() : scoped_(seam_), form_(QStringLiteral("127.0.0.1:%1").arg(server_.port())) {
    logged = &log_;
    previousHandler_ = qInstallMessageHandler(keepMessage);
    form_.show();
  }
  ~UserRegistration() override {
    qInstallMessageHandler(previousHandler_);
    logged = nullptr;
  }
  void fill(const QString& user, const QString& pass, const QString& again) {
    form_.UserEdit->setText(user);
    form_.PassEdit->setText(pass);
    form_.PassOKEdit->setText(again);
    form_.NameEdit->setText(QStringLiteral("张三"));
    form_.CorpEdit->setText(QStringLiteral("统计局"));
    form_.PhoneEdit->setText(QStringLiteral("555"));
  }
  // Clicks OK and waits until the answer (or the lack of one) was handled.
  void send(qsizetype requestsAfter) {
    clickAt(form_, form_.OKButton);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return server_.requests().size() >= requestsAfter && !form_.AppSrvClient1->Pending(); }));
    // The client hands the completion on through the event loop once the
    // request is no longer pending.
    QCoreApplication::processEvents();
  }

  testsupport::ScriptedSeam seam_;
  ui::ScopedSeam scoped_;
  FakeAppServer server_;
  TUSERREGForm form_;
  QStringList log_;
  QtMessageHandler previousHandler_ = nullptr;
};

// The fields of one answer record (bytes that need no escape).
QByteArray answer(const QByteArray& status, const QByteArray& reason = {}) {
  QByteArray r = "\x7F\x12\x14" + status + "\x12";
  if (!reason.isEmpty()) r += reason + "\x12";
  return r + "\x14\x14";
}

TEST_F(UserRegistration, SendsTheFiveTextsAsTypedAndClosesWhenAccepted) {
  fill(QStringLiteral("  "), QStringLiteral("s3cret"), QStringLiteral("s3cret"));  // blanks are a name
  server_.answer("OK", answer("1"));
  send(1);
  const QByteArray expected =
      "USERREG \x7F\x12\x14"
      "  \x12"
      "s3cret\x12"
      "\xD5\xC5\xC8\xFD\x12"               // 张三
      "\xCD\xB3\xBC\xC6\xBE\xD6\x12"       // 统计局
      "555\x12\x14\x14\r\n";
  ASSERT_EQ(server_.requests().size(), 1);
  EXPECT_EQ(server_.requests().at(0), expected);
  EXPECT_EQ(seam_.shownTexts(), QStringList{QStringLiteral("注册成功!")});
  EXPECT_EQ(seam_.beeps, 1);  // every message of the form comes with the beep
  EXPECT_EQ(form_.result(), QDialog::Accepted);
  EXPECT_FALSE(form_.isVisible());
  EXPECT_FALSE(form_.AppSrvClient1->GetConnected());
  // The password went into the request and nowhere else.
  for (const QString& line : log_ + seam_.shownTexts())
    EXPECT_FALSE(line.contains(QStringLiteral("s3cret"))) << line.toStdString();
}

// A text the request cannot carry (镕 is no GB2312 character) is refused
// with the beep and nothing is sent: the user name's message names the
// character, the password's names nothing of what was typed.
TEST_F(UserRegistration, ATextTheRequestCannotCarryIsRefusedAndThePasswordIsNotShown) {
  const QString typed = QString::fromUtf8("镕1");
  const struct {
    const char* field;
    bool password;
    const char* message;
  } cases[] = {{"用户名", false, "字符“镕”不能使用!"}, {"口令", true, "口令中有不能使用的字符!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    seam_.events.clear();
    seam_.beeps = 0;
    if (c.password) {
      fill(QStringLiteral("wang"), typed, typed);
    } else {
      fill(typed, QStringLiteral("pw"), QStringLiteral("pw"));
    }
    clickAt(form_, form_.OKButton);
    EXPECT_EQ(seam_.shownTexts(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(seam_.beeps, 1);
    EXPECT_TRUE(form_.isVisible());
  }
  QTest::qWait(50);
  EXPECT_TRUE(server_.requests().isEmpty());
}

TEST_F(UserRegistration, ARefusalShowsTheServersReasonAndKeepsFormTextsAndConnection) {
  fill(QStringLiteral("wang"), QStringLiteral("pw"), QStringLiteral("pw"));
  server_.answer("OK", answer("0", "\xD3\xC3\xBB\xA7\xD2\xD1\xB4\xE6\xD4\xDA"));  // 用户已存在
  send(1);
  EXPECT_EQ(seam_.shownTexts(), QStringList{QStringLiteral("用户已存在")});
  EXPECT_EQ(seam_.beeps, 1);
  EXPECT_TRUE(form_.isVisible());
  EXPECT_EQ(form_.UserEdit->text(), QStringLiteral("wang"));
  EXPECT_TRUE(form_.AppSrvClient1->GetConnected());

  // The corrected registration goes over the same connection.
  form_.UserEdit->setText(QStringLiteral("wang2"));
  server_.answer("OK", answer("1"));
  send(2);
  EXPECT_TRUE(server_.requests().at(1).startsWith("USERREG \x7F\x12\x14wang2\x12"));
  EXPECT_EQ(server_.connectionCount(), 1);
  EXPECT_EQ(form_.result(), QDialog::Accepted);
}

TEST_F(UserRegistration, AConnectionClosedByTheServerIsALinkFailureAndTheFormStaysForAnotherTry) {
  fill(QStringLiteral("wang"), QStringLiteral("pw"), QStringLiteral("pw"));
  server_.closeConnection();
  send(1);
  EXPECT_EQ(seam_.shownTexts(), QStringList{QStringLiteral("服务器连接失败!")});
  EXPECT_EQ(seam_.beeps, 1);
  EXPECT_TRUE(form_.isVisible());

  server_.answer("OK", answer("1"));
  send(2);
  EXPECT_EQ(server_.connectionCount(), 2);
  EXPECT_EQ(seam_.shownTexts().last(), QStringLiteral("注册成功!"));
  EXPECT_FALSE(form_.isVisible());
}

TEST_F(UserRegistration, AnEmptyNameOrDifferentPasswordsSendNothingAndEmptyPasswordsAreSent) {
  struct Case {
    const char* user;
    const char* pass;
    const char* again;
    const char* message;  // null: sent
  } cases[] = {
      {"", "pw", "pw", "用户名不能为空!"},
      {"wang", "pw", "pW", "口令不匹配!"},
      {"wang", "pw", "pw ", "口令不匹配!"},
      {"wang", "", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user + std::string("/") + c.pass + "/" + c.again);
    seam_.events.clear();
    seam_.beeps = 0;
    fill(QString::fromUtf8(c.user), QString::fromUtf8(c.pass), QString::fromUtf8(c.again));
    if (c.message) {
      clickAt(form_, form_.OKButton);
      testsupport::spinEvents(100);
      EXPECT_EQ(seam_.shownTexts(), QStringList{QString::fromUtf8(c.message)});
      EXPECT_EQ(seam_.beeps, 1);
      EXPECT_TRUE(server_.requests().isEmpty());
    } else {
      server_.answer("OK", answer("1"));
      send(1);
      EXPECT_TRUE(server_.requests().at(0).startsWith("USERREG \x7F\x12\x14wang\x12\x12"));
    }
  }
}

TEST(UserRegistrationFromTheControl, OpensModallyOnAConnectionOfItsOwnAndEscGivesUp) {
  QTemporaryDir home;
  testsupport::ScopedEnv scopedHome("HOME", home.path().toStdString());
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  FakeAppServer server;
  TQuelvoraFormX control;
  control.show();
  control.HTTPEdit->setText(QStringLiteral("127.0.0.1:%1").arg(server.port()));
  control.UserEdit->setText(QStringLiteral("demo"));
  control.DataBoxEdit->setText(QStringLiteral("BOX1"));
  server.answer("OK", answer("1"));
  clickAt(control, control.LogOnButton);
  ASSERT_TRUE(testsupport::waitUntil([&] { return control.LogOutButton->isEnabled(); }));

  server.answer("OK", answer("1"));
  testsupport::whenModal<TUSERREGForm>([](TUSERREGForm* form) {
    form->UserEdit->setText(QStringLiteral("wang"));
    form->OKButton->click();
  });
  clickAt(control, control.UserRegButton);  // returns when the form closed
  ASSERT_EQ(server.requests().size(), 2);
  EXPECT_TRUE(server.requests().at(1).startsWith("USERREG \x7F\x12\x14wang\x12"));
  EXPECT_EQ(server.connectionCount(), 2);
  EXPECT_EQ(seam.shownTexts().last(), QStringLiteral("注册成功!"));
  // The control's own connection and log-on are untouched.
  testsupport::spinEvents(100);
  EXPECT_TRUE(control.AppSrvClient1->GetConnected());
  EXPECT_TRUE(control.LogOutButton->isEnabled());
  EXPECT_TRUE(control.Memo1->toPlainText().trimmed().isEmpty());

  testsupport::whenModal<TUSERREGForm>([](TUSERREGForm* form) { QTest::keyClick(form, Qt::Key_Escape); });
  clickAt(control, control.UserRegButton);
  EXPECT_EQ(server.requests().size(), 2);
}

}  // namespace
