/*
 * Builds the modal mailbox application dialog and checks its texts before it closes. The
 * constructor lays out the mailbox and applicant groups plus the server line, sets their length
 * limits and attaches typed-character filters. OKButtonClick refuses empty required texts, a
 * mismatched password and texts the request cannot carry; only then does it copy code, description
 * and password into the form and accept. ShowEditMailForm pre-fills three edits from io, runs the
 * dialog and, on acceptance, writes all eight fields back.
 */
#include "app/remote/edit_mail_form.h"

#include "data/system/messages.h"
#include "data/system/typed_text.h"
#include "platform/ui/confirming_button.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace zemb {

namespace {

// Creates a labelled line edit in the given form layout that holds at most limit characters;
// secret switches the edit to password echo.
QLineEdit* edit(QWidget* parent, QFormLayout* form, const QString& label, int limit, bool secret = false) {
  auto* e = new QLineEdit(parent);
  e->setMaxLength(limit);
  if (secret) e->setEchoMode(QLineEdit::Password);
  form->addRow(label, e);
  return e;
}

}  // namespace

TEditMailForm::TEditMailForm(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("数据包邮箱申请"));
  // CustomizeWindowHint with only WindowTitleHint asks for a title bar without the default system
  // buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);

  auto* mailGroup = new QGroupBox(QStringLiteral("邮箱信息"), this);
  auto* mail = new QFormLayout(mailGroup);
  CodeEdit = edit(mailGroup, mail, QStringLiteral("邮箱名称"), 20);
  // Keys other than 0-9 and the characters 'A' (65) to 'z' (122) are dropped.
  CodeEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-z]*")), CodeEdit));
  NameEdit = edit(mailGroup, mail, QStringLiteral("邮箱说明"), 40);
  PassEdit = edit(mailGroup, mail, QStringLiteral("访问口令"), 20, true);
  PassTure = edit(mailGroup, mail, QStringLiteral("口令确认"), 20, true);

  auto* personGroup = new QGroupBox(QStringLiteral("申请人信息(必填)"), this);
  personGroup->setStyleSheet(QStringLiteral("QGroupBox { color: red; }"));
  auto* person = new QFormLayout(personGroup);
  RelaEdit = edit(personGroup, person, QStringLiteral("联系人"), 8);
  PhoneEdit = edit(personGroup, person, QStringLiteral("电话"), 15);
  EMailEdit = edit(personGroup, person, QStringLiteral("E_Mail"), 40);
  CorpEdit = edit(personGroup, person, QStringLiteral("单位"), 30);

  auto* server = new QFormLayout;
  // The server address sits in its own layout outside both groups, yet it is the first thing
  // OKButtonClick requires.
  IPEdit = edit(this, server, QStringLiteral("服务器IP地址"), 20);
  // The texts the application carries to the server refuse a character it
  // cannot carry as it is typed (the mailbox name takes letters and digits
  // only).
  for (QLineEdit* e : {NameEdit, RelaEdit, PhoneEdit, EMailEdit, CorpEdit}) refuseAsTyped(e, TypedFor::Request);
  // A password's refusal names none of its characters.
  for (QLineEdit* e : {PassEdit, PassTure}) refuseAsTyped(e, TypedFor::Password);

  OKButton = new QPushButton(QStringLiteral("&O.申请"), this);
  ui::markConfirming(OKButton);
  CancelButton = new QPushButton(QStringLiteral("&C.取消"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);

  auto* form = new QVBoxLayout(this);
  form->addWidget(mailGroup);
  form->addWidget(personGroup);
  form->addLayout(server);
  form->addLayout(buttons);
  connect(OKButton, &QPushButton::clicked, this, &TEditMailForm::OKButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &TEditMailForm::CancelButtonClick);
}

void TEditMailForm::OKButtonClick() {
  // The checks run in a fixed order and only the first failure is shown. An empty IP address is
  // reported even when the code is empty too, and EMailEdit is never required.
  const char* refusal = nullptr;
  if (IPEdit->text().trimmed().isEmpty())
    refusal = "服务器IP地址不能为空!";
  else if (CodeEdit->text().trimmed().isEmpty())
    refusal = "邮箱代码长度不能为空!";
  else if (NameEdit->text().trimmed().isEmpty())
    refusal = "邮箱名称长度不能为空!";
  else if (PassTure->text() != PassEdit->text())
    refusal = "密码确认错!";
  else if (RelaEdit->text().trimmed().isEmpty() || PhoneEdit->text().trimmed().isEmpty() ||
           CorpEdit->text().trimmed().isEmpty())
    refusal = "必填信息不能为空!";
  if (refusal) {
    showInfo(QString::fromUtf8(refusal));
    return;
  }
  // Every text goes to the server: one with a character the request cannot
  // carry is refused (naming it, unless it is the password) and the dialog
  // stays open on it.
  for (QLineEdit* e : {CodeEdit, NameEdit, PassEdit, RelaEdit, PhoneEdit, EMailEdit, CorpEdit}) {
    // A failing conversion keeps the dialog open with the focus on that field, and code,
    // description and password stay unset.
    if (!(e == PassEdit ? typedPassword(e->text()) : typedRequestText(e->text()))) {
      e->setFocus();
      return;
    }
  }
  // Code, description and password are kept untrimmed; ShowEditMailForm reads the other fields
  // from the edits after exec returns.
  code = CodeEdit->text();
  description = NameEdit->text();
  password = PassEdit->text();
  accepted = true;
  accept();
}

void TEditMailForm::CancelButtonClick() {
  // ShowEditMailForm tests accepted, not exec's result.
  accepted = false;
  reject();
}

int ShowEditMailForm(MailApplication& io) {
  TEditMailForm form;
  form.CodeEdit->setText(io.code);
  form.NameEdit->setText(io.description);
  form.PassEdit->setText(io.password);
  form.exec();
  // The dialog still exists after exec, so its edits can be read until form goes out of scope.
  if (!form.accepted) return 0;
  io.code = form.code;
  io.description = form.description;
  io.password = form.password;
  io.contact = form.RelaEdit->text().trimmed();
  io.telephone = form.PhoneEdit->text().trimmed();
  io.email = form.EMailEdit->text().trimmed();
  io.unit = form.CorpEdit->text().trimmed();
  io.server = form.IPEdit->text().trimmed();
  return 1;
}

}  // namespace zemb
