#pragma once
// TUSERREGForm "分析用户注册": registers a new analysis user with the
// application server (USERREG) over a connection of its own.
#include "exchange/buffer/mw_buffer.h"
#include "exchange/client/app_srv_client.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvora {

class TUSERREGForm : public QDialog {
  Q_OBJECT

 public:
  explicit TUSERREGForm(const QString& server, QWidget* parent = nullptr);
  ~TUSERREGForm() override;

  QGroupBox* GroupBox1;
  QLabel* Label1;
  QLineEdit* UserEdit;
  QLabel* Label2;
  QLineEdit* PassEdit;
  QLabel* Label3;
  QLineEdit* PassOKEdit;
  QGroupBox* GroupBox2;
  QLabel* Label4;
  QLineEdit* NameEdit;
  QLabel* Label5;
  QLineEdit* CorpEdit;
  QLabel* Label6;
  QLineEdit* PhoneEdit;
  QPushButton* OKButton;
  QPushButton* CancelButton;
  exchange::TAppSrvClient* AppSrvClient1;
  exchange::TMWBuffer MWBuffer1;

  void OKButtonClick();
  void CancelButtonClick();
  void AppSrvClient1RequestDone(exchange::TAppSrvClient& sender, int error);

 private:
  QString server_;
};

// Shows the registration form modally for the server address (as typed in
// the control form: a host, or host:port).
void ShowUSERREGForm(const QString& server);

}  // namespace quelvora
