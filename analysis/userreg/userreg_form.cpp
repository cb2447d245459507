/*
 * Collects a user name, password and contact details and checks that the name is given and both
 * passwords agree. It converts each field to request text and sends a USERREG request over the
 * form's own TAppSrvClient. The answer arrives later in AppSrvClient1RequestDone through
 * OnRequestDone. A link error or a refusal shows a message and leaves the form open for another
 * try. Success shows a message, closes the connection and accepts the dialog. Cancel closes the
 * connection and rejects.
 */
#include "analysis/userreg/userreg_form.h"

#include "analysis/environment/server_address.h"
#include "data/system/messages.h"
#include "data/system/typed_text.h"
#include "exchange/requests/logon.h"
#include "exchange/requests/user_reg.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/message_seam.h"
#include "platform/ui/star_mask.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvora {

namespace {

// Every message of the form comes with the default beep.
void tell(const QString& text) {
  ui::errorBeep();
  showInfo(text);
}

}  // namespace

TUSERREGForm::TUSERREGForm(const QString& server, QWidget* parent) : QDialog(parent), server_(server) {
  setWindowTitle(QString::fromUtf8("分析用户注册"));
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));
  auto edit = [&](QGroupBox* box, QGridLayout* grid, int row, const char* label, QLabel*& l, QLineEdit*& e,
                  int maxLength, bool masked) {
    l = new QLabel(QString::fromUtf8(label), box);
    e = new QLineEdit(box);
    e->setMaxLength(maxLength);
    if (masked) ui::maskWithStars(*e);
    // The label becomes the buddy of its edit, so the label's mnemonic moves focus to that edit.
    l->setBuddy(e);
    grid->addWidget(l, row, 0);
    grid->addWidget(e, row, 1);
  };
  GroupBox1 = new QGroupBox(QString::fromUtf8("基本信息"), this);
  auto* g1 = new QGridLayout(GroupBox1);
  edit(GroupBox1, g1, 0, "用 户 名", Label1, UserEdit, 30, false);
  edit(GroupBox1, g1, 1, "口    令", Label2, PassEdit, 20, true);
  edit(GroupBox1, g1, 2, "口令确认", Label3, PassOKEdit, 20, true);
  GroupBox2 = new QGroupBox(QString::fromUtf8("附加信息"), this);
  auto* g2 = new QGridLayout(GroupBox2);
  edit(GroupBox2, g2, 0, "真实姓名", Label4, NameEdit, 30, false);
  edit(GroupBox2, g2, 1, "工作单位", Label5, CorpEdit, 30, false);
  edit(GroupBox2, g2, 2, "联系电话", Label6, PhoneEdit, 30, false);
  OKButton = new QPushButton(QString::fromUtf8("&O.确定"), this);
  CancelButton = new QPushButton(QString::fromUtf8("&C.取消"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* main = new QVBoxLayout(this);
  main->addWidget(GroupBox1);
  main->addWidget(GroupBox2);
  main->addLayout(buttons);
  main->setSizeConstraint(QLayout::SetFixedSize);  // a dialog border: not resized

  MWBuffer1.SetDataBufferSize(256);
  MWBuffer1.SetHeaderSize(0);
  MWBuffer1.SetAutoExpand(256);
  AppSrvClient1 = new exchange::TAppSrvClient(this);
  // MWBuffer1 is handed to the client as the place its answers are written, which is why the
  // destructor detaches it.
  AppSrvClient1->SetAnswer(&MWBuffer1);
  // The callback captures this; the destructor clears it before deleting the client.
  AppSrvClient1->OnRequestDone = [this](exchange::TAppSrvClient& c, int e) { AppSrvClient1RequestDone(c, e); };

  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
}

TUSERREGForm::~TUSERREGForm() {
  // Unhooked before the delete, so nothing reaches the form or MWBuffer1 while the client is torn
  // down. MWBuffer1 is a member and outlives this body.
  AppSrvClient1->OnRequestDone = nullptr;
  AppSrvClient1->SetAnswer(nullptr);
  delete AppSrvClient1;
}

void TUSERREGForm::OKButtonClick() {
  if (UserEdit->text().isEmpty()) {
    tell(QString::fromUtf8("用户名不能为空!"));
    return;
  }
  // Empty passwords pass as long as the confirmation is empty too.
  if (PassEdit->text() != PassOKEdit->text()) {
    tell(QString::fromUtf8("口令不匹配!"));
    return;
  }
  exchange::requests::UserRegistration in;
  struct {
    QLineEdit* edit;
    std::string* out;
  } fields[] = {{UserEdit, &in.user}, {PassEdit, &in.password}, {NameEdit, &in.fullName},
                {CorpEdit, &in.workUnit}, {PhoneEdit, &in.telephone}};
  for (auto& f : fields) {
    // The password's refusal names none of its characters (typedPassword).
    const auto bytes = f.edit == PassEdit ? typedPassword(f.edit->text()) : typedRequestText(f.edit->text());
    // A field that cannot become request text stops here: nothing is sent and the form stays open.
    if (!bytes) return;
    *f.out = *bytes;
  }
  exchange::requests::prepareUserReg(*AppSrvClient1, in);
  applyServerAddress(*AppSrvClient1, server_);
  // When Send fails at once, the link message is shown. Otherwise the outcome arrives through
  // AppSrvClient1RequestDone.
  if (!AppSrvClient1->Send()) tell(QString::fromUtf8(exchange::requests::kServerLinkFailedText));
}

void TUSERREGForm::CancelButtonClick() {
  AppSrvClient1->Close();
  reject();
}

void TUSERREGForm::AppSrvClient1RequestDone(exchange::TAppSrvClient& sender, int error) {
  // A transport error keeps the form and its fields so the user can press OK again.
  if (error != 0) {
    tell(QString::fromUtf8(exchange::requests::kServerLinkFailedText));
    return;
  }
  const auto verdict = exchange::requests::judgeUserReg(*sender.Answer());
  if (verdict.ok()) {
    tell(QString::fromUtf8(exchange::requests::kUserRegisteredText));
    // The connection is closed before accept, so the dialog ends with no open link.
    AppSrvClient1->Close();
    accept();
  } else {
    // A refusal shows the server's reason and leaves the fields for correction.
    tell(verdict.message());
  }
}

void ShowUSERREGForm(const QString& server) {
  QWidget* owner = QApplication::activeWindow();
  {
    TUSERREGForm form(server, owner);
    form.exec();
  }
  // The form closes right after its own message box; the window manager
  // may then leave no window active, so the owner takes the keyboard back.
  if (owner) owner->activateWindow();
}

}  // namespace quelvora
