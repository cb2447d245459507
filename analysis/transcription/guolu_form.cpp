/*
 * Runs the fixed transcription dialog over the year's table list. A button reads the chosen row
 * into the table definition, takes settings from a setup dialog and sends a GETGUOLUDATA request
 * through the borrowed client. The request's settings and list record are kept in sent_, whose
 * nonzero kind marks the request as outstanding. RequestDone, installed as the client's completion
 * handler, clears the request, stores the answer's two tables in the work directory and opens the
 * matching view. Controls are off and closing is refused while the request waits.
 */
#include "analysis/transcription/guolu_form.h"

#include "analysis/environment/remote_env.h"
#include "analysis/fxdef/form_parts.h"
#include "analysis/transcription/guolu_period.h"
#include "analysis/transcription/guolu_qi_view_form.h"
#include "analysis/transcription/guolu_store.h"
#include "analysis/transcription/guolu_view_form.h"
#include "data/grid/cb_grid.h"
#include "data/grid/fit_columns.h"
#include "data/grid/code_table.h"
#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/process_values.h"
#include "data/system/quiet_open.h"
#include "data/system/read_explain.h"
#include "data/system/system_info.h"
#include "exchange/client/app_srv_client.h"
#include "exchange/requests/get_guolu_data.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/definition/disk_tab.h"

#include <QApplication>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>

#include <exception>
#include <initializer_list>
#include <utility>
#include <vector>

namespace quelvora {

namespace req = exchange::requests;

TGuoluForm::TGuoluForm(QWidget* owner, exchange::TAppSrvClient* client, const std::string& userName)
    : ClosePathDialog(owner), client_(client), user_(userName) {
  setWindowTitle(QStringLiteral("固定过路表"));
  resize(760, 420);
  LMDGroupBox1 = new QGroupBox(QStringLiteral("请选择报表"), this);
  Panel = gridPanel("Panel", LMDGroupBox1);
  UnitButton = namedButton("&U.按单位过录", "UnitButton", LMDGroupBox1);
  QiButton = namedButton("&T.按期别过录", "QiButton", LMDGroupBox1);
  CloseButton = namedButton("&X.关  闭", "CloseButton", this);
  layoutListForm(this, LMDGroupBox1, Panel, {UnitButton, QiButton}, CloseButton);
  connect(UnitButton, &QPushButton::clicked, this, &TGuoluForm::UnitButtonClick);
  connect(QiButton, &QPushButton::clicked, this, &TGuoluForm::QiButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &TGuoluForm::CloseButtonClick);
  CurDiskTab = nullptr;
  code4_.autoOpen = 0;
  code4_.errOpen = 0;
}

TGuoluForm::~TGuoluForm() {
  // The handler points into this form: nothing may reach it once it is gone.
  if (client_) client_->OnRequestDone = nullptr;
  // CurDiskTab is cleared only when it still points at this form's definition, before that
  // definition is deleted.
  if (CurDiskTab == def_) CurDiskTab = nullptr;
  delete def_;
  def_ = nullptr;
  delete grid;
  grid = nullptr;
  d4close(list_);
  list_ = nullptr;
  code4close(&code4_);
}

int TGuoluForm::OpenTableList() {
  if (client_)
    client_->OnRequestDone = [this](exchange::TAppSrvClient& c, int error) { RequestDone(c, error); };
  const std::string path = os::resolveCase(os::joinPath(dataDir(), "TABLIST.DBF"));
  list_ = openQuietly(code4_, path);
  if (!list_) return 0;
  def_ = new diskTab(list_);
  CurDiskTab = def_;
  grid = new TCBGrid(Panel);
  grid->setObjectName("grid");
  Panel->layout()->addWidget(grid);
  grid->SetDataFile(list_);
  // The column captions from the transcription year's CONTROL.DBF, which
  // lies beside the table list (not under the install directory).
  {
    readExplain explain(path);
    // Without CONTROL.DBF the captions stay as they are; caption c goes on grid column c + 1, and
    // empty ones are skipped.
    if (explain.openFile(os::resolveCase(os::joinPath(dataDir(), "CONTROL.DBF")))) explain.read();
    for (std::size_t c = 0; c < explain.captions.size(); ++c)
      if (!explain.captions[c].empty()) grid->setHz(static_cast<int>(c) + 1, explain.captions[c]);
  }
  // Each column as wide as its new caption needs.
  grid->ComputeLocate();
  // Columns 3 to 5 show their values through the table-list code tables.
  for (int column = 3; column <= 5; ++column) grid->setEnum(column, tableListCodes(column));
  // Nothing of the list is edited here.
  grid->SetOptions(grid->Options() & ~(goEditing | goAlwaysShowEditor));
  grid->top();
  fitWindowToGridColumns(*this, *grid);
  return 1;
}

void TGuoluForm::enableControls(bool on) {
  // The focus comes back to the button that started the request.
  if (on)
    busy_.enable({UnitButton, QiButton, grid});
  else
    busy_.disable({UnitButton, QiButton, grid});
}

bool TGuoluForm::readChosenTable() {
  // An outstanding request or an unopened list refuses silently; only an empty list beeps.
  if (sent_.kind != 0 || !grid || !list_) return false;
  if (grid->recCount() == 0) {
    ui::errorBeep();
    return false;
  }
  grid->setRecNo();
  def_->readTableRow();
  return true;
}

void TGuoluForm::UnitButtonClick() {
  if (!readChosenTable()) return;
  // The record is taken before the setup dialogs, and send returns to it, so the request is for
  // the row chosen now.
  const long recNo = d4recNo(list_);
  // An empty table code is passed as a blank.
  const int qi = chooseGuoluPeriod(def_->code.empty() ? ' ' : def_->code[0]);
  const auto settings = ShowGuoLuInitForm();
  // Cancelling the setup sends nothing and leaves sent_ unchanged.
  if (!settings) return;
  ViewRowCount = settings->rowsPerPage;
  sent_.unit = *settings;
  sent_.qi = qi;
  sent_.recNo = recNo;
  sent_.rowsPerUnit = settings->rowsPerPage;
  send(1);
}

void TGuoluForm::QiButtonClick() {
  if (!readChosenTable()) return;
  const long recNo = d4recNo(list_);
  const auto settings = ShowGuQIInitForm();
  if (!settings) return;
  sent_.period = *settings;
  sent_.recNo = recNo;
  // For a period request the rows per unit come from the table code and the totals flag, not from
  // the dialog.
  sent_.rowsPerUnit = guoluPeriodRows(def_->code, settings->totalsFlag);
  send(2);
}

bool TGuoluForm::send(int kind) {
  if (!client_) return false;
  try {
    // Field 1 of the request's record is the table code sent.
    d4go(list_, sent_.recNo);
    const std::string code = d4fieldJ(list_, 1)->str();
    req::Prepared prepared;
    if (kind == 1) {
      req::GuoluByUnit in;
      in.user = user_;
      in.tableCode = code;
      in.rowsPerPage = sent_.unit.rowsPerPage;
      in.rowNumber = sent_.unit.rowNumber;
      in.source = sent_.unit.source;
      in.sortMode = sent_.unit.sortMode;
      in.totalsFlag = sent_.unit.totalsFlag;
      in.period = sent_.qi;
      in.dataBox = CurDataBox;
      in.year = getYear();
      prepared = req::prepareGuoluByUnit(*client_, in);
    } else {
      req::GuoluByPeriod in;
      in.user = user_;
      in.tableCode = code;
      in.rowNumber = sent_.period.rowNumber;
      in.totalsFlag = sent_.period.totalsFlag;
      in.dataBox = CurDataBox;
      in.year = getYear();
      prepared = req::prepareGuoluByPeriod(*client_, in);
    }
    // A request that cannot be prepared is reported and nothing is sent; the controls stay on.
    if (!prepared) {
      showInfo(prepared.message);
      return false;
    }
  } catch (const std::exception& e) {
    showInfo(QString::fromLocal8Bit(e.what()));
    return false;
  }
  enableControls(false);
  // From here canClose refuses; a failed Send resets kind and turns the controls back on.
  sent_.kind = kind;
  if (!client_->Send()) {
    sent_.kind = 0;
    enableControls(true);
    showInfo(QString::fromUtf8(req::kGuoluFailedText));
    return false;
  }
  return true;
}

void TGuoluForm::RequestDone(exchange::TAppSrvClient& client, int error) {
  const int kind = sent_.kind;
  // Cleared first, so the buttons and closing work again whatever the answer holds.
  sent_.kind = 0;
  enableControls(true);
  if (kind == 0) return;  // nothing of ours was outstanding
  if (error != 0) {
    showInfo(QString::fromUtf8(req::kGuoluFailedText));
    return;
  }
  std::string vttal, vmsele;
  // A missing answer is judged as a default Verdict; the answer's two tables come back in vttal
  // and vmsele.
  const req::Verdict verdict = client.Answer() ? req::judgeGetGuoluData(*client.Answer(), vttal, vmsele) : req::Verdict{};
  if (!verdict.ok()) {
    showInfo(verdict.message());
    return;
  }
  // The tables are written with the rows per unit saved at send time; a non-empty string is the
  // reason they could not be stored.
  const QString why = storeGuoluTables(getWorkDir(), vttal, vmsele, sent_.rowsPerUnit);
  if (!why.isEmpty()) {
    showInfo(why);
    return;
  }
  sent_.kind = kind;  // read by showAnswer
  showAnswer();
  sent_.kind = 0;
}

void TGuoluForm::showAnswer() {
  try {
    // The view reads the table row the request was made for.
    if (d4go(list_, sent_.recNo) != 0) return;
    if (grid) grid->Adjust();
    // Controls stay off while the modal view runs and come back on after it, whether it showed,
    // refused or threw.
    enableControls(false);
    if (sent_.kind == 1) {
      ViewRowCount = sent_.unit.rowsPerPage;
      TGuoluViewForm view(this, sent_.unit.rowsPerPage, sent_.unit.rowNumber, sent_.unit.source,
                          sent_.unit.sortMode, sent_.unit.totalsFlag, sent_.qi);
      if (view.PrepareView() == 1) {
        // ResultViewMode is 1 only while a view runs; it is reset to 0 afterwards, also after an
        // exception.
        ResultViewMode = 1;
        view.exec();
      }
    } else {
      TGuoluQIViewForm view(this, sent_.period.rowNumber, sent_.period.totalsFlag);
      if (view.PrepareView() == 1) {
        ResultViewMode = 1;
        view.exec();
      }
    }
  } catch (const std::exception& e) {
    showInfo(QString::fromLocal8Bit(e.what()));
  }
  ResultViewMode = 0;
  if (def_) def_->releaseAll();
  enableControls(true);
}

void TGuoluForm::CloseButtonClick() { close(); }

void ShowGuoluForm(exchange::TAppSrvClient* client, const std::string& userName) {
  // AnalysisMode is 0 before the form and its views are built.
  AnalysisMode = 0;
  TGuoluForm form(QApplication::activeWindow(), client, userName);
  if (form.OpenTableList() == 1) form.exec();
}

}  // namespace quelvora
