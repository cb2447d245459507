#pragma once
// "远程数据包处理", the whole of start mode "P": a receiving unit logs on to
// its package mailbox on the application server, sees the packages lower
// units uploaded to it (kept in <year>/UPLOAD/UPLOAD.DBF, rebuilt from the
// server at every log-on), fetches one and receives it in the receive window
// its upload kind text names, deletes packages, and applies for a new
// mailbox. The password goes to the server only: it is never shown in the
// clear, written to a file or logged.
#include "exchange/buffer/mw_buffer.h"
#include "exchange/client/app_srv_client.h"
#include "exchange/requests/data_package.h"

#include "platform/ui/busy_focus.h"
#include "platform/ui/close_path_dialog.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Code4;
class Data4;
class QLineEdit;
class QPushButton;
class TCBGrid;

namespace zemb {

class TRemotePackForm : public ui::ClosePathDialog {
  Q_OBJECT

 public:
  // The awaited answer.
  enum Pending { None = 0, GetInfo = 1, GetData = 2, DeleteData = 3, MailboxAppend = 4, UnpackSuccess = 5 };

  explicit TRemotePackForm(QWidget* owner = nullptr);
  ~TRemotePackForm() override;

  // Opens the working year and UPLOAD.DBF emptied (created when missing);
  // 1 when the window can be shown, 0 otherwise.
  int Init();
  void LoadNetSettings();
  void SaveNetSettings();
  // Receives the fetched package file at path in the window of its row's
  // upload kind, then deletes the file.
  void UnpackFetched(const std::string& path);

  Data4* uploadList() const { return upload_; }

  QWidget* Panel1 = nullptr;
  TCBGrid* grid = nullptr;
  QPushButton* UnPackButton = nullptr;
  QPushButton* DelButton = nullptr;
  QPushButton* FlushButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QPushButton* LinkButton = nullptr;
  QPushButton* Button1 = nullptr;
  QLineEdit* IPAddrEdit = nullptr;
  QLineEdit* MailEdit = nullptr;
  QLineEdit* PassEdit = nullptr;
  exchange::TAppSrvClient* AppSrvClient1 = nullptr;
  exchange::TMWBuffer MWBuffer1;
  int pendingRequest = None;

 public slots:
  void LinkButtonClick();
  void FlushButtonClick();
  void UnPackButtonClick();
  void DelButtonClick();
  void Button1Click();
  void CloseButtonClick();

 public:
  void AppSrvClient1RequestDone(exchange::TAppSrvClient& sender, int error);
  void AppSrvClient1SessionClosed(exchange::TAppSrvClient& sender, int error);

 protected:
  // Every way out (close button, title bar, Esc) keeps the address and
  // mailbox name.
  void closing() override;

 private:
  void buildControls();
  // Sends the prepared request awaiting kind; tells the operator when it
  // could not go out.
  bool send(Pending kind);
  // The mailbox key of record rec of the list.
  exchange::requests::MailboxKey keyOf(long rec);
  // The mailbox name as the requests carry it; nullopt after telling the
  // operator of a character they cannot carry.
  std::optional<std::string> mailbox() const;
  // 解包, 删除 and 刷新, usable once the mailbox is listed.
  std::vector<QWidget*> listButtons() const;
  void setListButtons(bool on);
  // The buttons a package fetch holds off, and the focus they give back.
  void setFetching(bool on);
  void fillList(const std::vector<exchange::requests::MailboxEntry>& entries);
  void storeFetched(const std::string& package);
  void removeRecord(long rec);

  std::unique_ptr<Code4> settings_;
  Data4* upload_ = nullptr;
  long pendingRecord_ = 0;  // the row a GETDATA, DELETEDATA or UNPACKSUCCESS is for
  ui::BusyFocus busy_;
};

// Mode "P": the window, shown modally when its Init succeeds.
void ShowRemotePackForm();

}  // namespace zemb
