#pragma once
// TGuoluForm "固定过路表": the table list of the transcription year. For the
// table chosen, a transcription by unit ("&U.按单位过录") or by period
// ("&T.按期别过录") is set up, asked of the server (GETGUOLUDATA) through the
// control's client, stored as <work>/VTTAL.DBF and <work>/VMSELE.DBF and
// shown in its view. While a request is outstanding the buttons and the
// list are off and the form does not close; the answer is shown with the
// settings and the table of the request it answers.
#include "analysis/transcription/guolu_init_form.h"
#include "analysis/transcription/guqi_init_form.h"
#include "platform/dbf/dbf.h"

#include "platform/ui/busy_focus.h"
#include "platform/ui/close_path_dialog.h"

#include <string>

class QGroupBox;
class QPushButton;
class QWidget;
class TCBGrid;
class diskTab;

namespace exchange {
class TAppSrvClient;
}

namespace quelvora {

class TGuoluForm : public ui::ClosePathDialog {
  Q_OBJECT

 public:
  // Stores the borrowed client and the user name; CurDiskTab becomes none.
  TGuoluForm(QWidget* owner, exchange::TAppSrvClient* client, const std::string& userName);
  // Frees CurDiskTab, the grid, the table list and the database settings.
  ~TGuoluForm() override;

  QGroupBox* LMDGroupBox1;
  QWidget* Panel;
  QPushButton* UnitButton;
  QPushButton* QiButton;
  QPushButton* CloseButton;
  TCBGrid* grid = nullptr;

  // Installs RequestDone on the client and opens <work>/<year>/TABLIST.DBF
  // in the list grid; 0 (no message) when it cannot be opened.
  int OpenTableList();
  void UnitButtonClick();
  void QiButtonClick();
  void CloseButtonClick();
  void RequestDone(exchange::TAppSrvClient& client, int error);

  // The kind of the outstanding request: 1 by unit, 2 by period, 0 none.
  int outstandingKind() const { return sent_.kind; }
  Data4* tableList() const { return list_; }

 protected:
  // No way out while a request waits for its answer.
  bool canClose() override { return sent_.kind == 0; }

 private:
  // The current table row read into the table definition; false (after a
  // beep) when the list is empty or a request is outstanding.
  bool readChosenTable();
  bool send(int kind);
  void enableControls(bool on);
  void showAnswer();

  struct Sent {
    int kind = 0;
    long recNo = 0;
    int rowsPerUnit = 0;
    GuoluUnitSettings unit;
    GuoluPeriodSettings period;
    int qi = 1;
  };

  Code4 code4_;
  Data4* list_ = nullptr;
  diskTab* def_ = nullptr;  // CurDiskTab while the form lives
  exchange::TAppSrvClient* client_;
  std::string user_;
  Sent sent_;
  ui::BusyFocus busy_;
};

// Opens the transcription form over the year's table list (AnalysisMode 0
// while it exists) and shows it modally when the list could be opened.
void ShowGuoluForm(exchange::TAppSrvClient* client, const std::string& userName);

}  // namespace quelvora
