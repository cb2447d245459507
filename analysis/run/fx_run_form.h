#pragma once
// TFXRunForm "运行分析表": the analysis tables of the current data box; the
// current one is sent to the server to be computed (REMOTEGETFXDATA) and its
// result stored as <box>/<TABNO>/Total.dbf, or shown in the result browser.
// While a request is outstanding both buttons are off and the form does not
// close; the answer is applied to the table that was sent.
#include "platform/dbf/dbf.h"

#include "platform/ui/busy_focus.h"
#include "platform/ui/close_path_dialog.h"

#include <string>

class QGroupBox;
class QPushButton;
class QWidget;
class TCBGrid;

namespace exchange {
class TAppSrvClient;
}

namespace quelvora {

class TFXRunForm : public ui::ClosePathDialog {
  Q_OBJECT

 public:
  // Installs RequestDone as the client's completion handler; the client is
  // borrowed (the control form puts its own handler back afterwards).
  TFXRunForm(QWidget* owner, const std::string& userName, exchange::TAppSrvClient* client);
  ~TFXRunForm() override;

  QGroupBox* LMDGroupBox1;
  QWidget* Panel;
  QPushButton* GetRemoteData;
  QPushButton* ViewReport;
  QPushButton* CloseButton;
  TCBGrid* grid = nullptr;

  // 1 when the registry of the current data box is open and listed.
  int OpenRegistry();
  void GetRemoteDataClick();
  void RequestDone(exchange::TAppSrvClient& client, int error);
  void ViewReportClick();
  void CloseButtonClick();
  Data4* registry() const { return reg_; }

 protected:
  // No way out while a fetch waits for its answer.
  bool canClose() override { return !outstanding(); }

 private:
  bool outstanding() const;
  void enableButtons(bool on);
  // The table a request went out for.
  struct Sent {
    long recNo = 0;
    std::string tabNo;  // as stored, 6 characters
    int columnItems = 0;
  };

  Code4 code4_;
  Data4* reg_ = nullptr;
  exchange::TAppSrvClient* client_;
  std::string user_;
  std::string box_;
  Sent sent_;
  ui::BusyFocus busy_;
};

// Opens the run form over the current data box in analysis mode and shows
// it modally when its registry could be opened.
void ShowFXRunForm(exchange::TAppSrvClient* client, const std::string& userName);

}  // namespace quelvora
