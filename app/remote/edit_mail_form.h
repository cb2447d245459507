#pragma once
// "数据包邮箱申请": the operator's application for a new mailbox on the
// application server: the mailbox code, description and access password
// (typed twice), the applicant's contact, telephone, e-mail and unit, and
// the server's address.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace zemb {

class TEditMailForm : public QDialog {
  Q_OBJECT

 public:
  explicit TEditMailForm(QWidget* owner = nullptr);

  QLineEdit* CodeEdit = nullptr;   // 邮箱名称: 0-9 and the characters 'A' to 'z' only
  QLineEdit* NameEdit = nullptr;   // 邮箱说明
  QLineEdit* PassEdit = nullptr;   // 访问口令
  QLineEdit* PassTure = nullptr;   // 口令确认
  QLineEdit* RelaEdit = nullptr;   // 联系人
  QLineEdit* PhoneEdit = nullptr;  // 电话
  QLineEdit* EMailEdit = nullptr;  // E_Mail, may stay empty
  QLineEdit* CorpEdit = nullptr;   // 单位
  QLineEdit* IPEdit = nullptr;     // 服务器IP地址
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

  bool accepted = false;
  QString code, description, password;

 public slots:
  void OKButtonClick();
  void CancelButtonClick();
};

struct MailApplication {
  QString code, description, password, contact, telephone, email, unit, server;
};

// Shows the dialog with the initial code, description and password of in;
// 1 when the operator applied (out then holds code, description and password
// as typed and the other five trimmed), else 0.
int ShowEditMailForm(MailApplication& io);

}  // namespace zemb
