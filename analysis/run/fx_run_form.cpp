/*
 * Runs analysis tables against the server. OpenRegistry opens the box's registry and its grid.
 * GetRemoteDataClick sends a fetch for the selected table and disables the buttons. RequestDone,
 * called by the client, stores the answer as the table's Total.dbf and marks the registry row. The
 * disabled fetch button is the only record of a request in flight, and sent_ carries the table's
 * number, record and column-item count from the send to the answer.
 */
#include "analysis/run/fx_run_form.h"

#include "analysis/environment/remote_env.h"
#include "analysis/fxdef/form_parts.h"
#include "analysis/fxdef/registry_grid.h"
#include "analysis/result/fx_view_form.h"
#include "analysis/run/fx_result_store.h"
#include "analysis/run/fx_set_form.h"
#include "data/grid/cb_grid.h"
#include "data/grid/fit_columns.h"
#include "data/system/messages.h"
#include "data/system/process_values.h"
#include "data/system/quiet_open.h"
#include "exchange/client/app_srv_client.h"
#include "exchange/requests/remote_get_fx_data.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "tables/definition/disk_tab.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvora {

namespace req = exchange::requests;

TFXRunForm::TFXRunForm(QWidget* owner, const std::string& userName, exchange::TAppSrvClient* client)
    : ClosePathDialog(owner), client_(client), user_(userName), box_(CurDataBox) {
  setWindowTitle(QStringLiteral("运行分析表"));
  resize(760, 420);
  LMDGroupBox1 = new QGroupBox(QStringLiteral("分析表列表"), this);
  Panel = gridPanel("Panel", LMDGroupBox1);
  GetRemoteData = namedButton("&G.提取数据", "GetRemoteData", LMDGroupBox1);
  ViewReport = namedButton("&V.结果浏览", "ViewReport", LMDGroupBox1);
  CloseButton = namedButton("&O.关闭", "CloseButton", this);
  layoutListForm(this, LMDGroupBox1, Panel, {GetRemoteData, ViewReport}, CloseButton);
  connect(GetRemoteData, &QPushButton::clicked, this, &TFXRunForm::GetRemoteDataClick);
  connect(ViewReport, &QPushButton::clicked, this, &TFXRunForm::ViewReportClick);
  connect(CloseButton, &QPushButton::clicked, this, &TFXRunForm::CloseButtonClick);
  // The run form owns CurDiskTab from OpenRegistry on and deletes it in the destructor.
  CurDiskTab = nullptr;
  if (client_)
    client_->OnRequestDone = [this](exchange::TAppSrvClient& c, int error) { RequestDone(c, error); };
}

TFXRunForm::~TFXRunForm() {
  // The handler points into this form: nothing may reach it once it is gone.
  if (client_) client_->OnRequestDone = nullptr;
  delete grid;
  grid = nullptr;
  delete CurDiskTab;
  CurDiskTab = nullptr;
  code4close(&code4_);
}

int TFXRunForm::OpenRegistry() {
  reg_ = openRegistryOrSay(code4_, box_);
  if (!reg_) return 0;
  CurDiskTab = new diskTab(reg_);
  grid = makeRegistryGrid(Panel, reg_);
  fitWindowToGridColumns(*this, *grid);
  return 1;
}

// A request counts as outstanding while the fetch button is disabled.
bool TFXRunForm::outstanding() const { return !GetRemoteData->isEnabled(); }

void TFXRunForm::enableButtons(bool on) {
  // The focus comes back to 提取数据 with the answer, for the next fetch.
  if (on)
    busy_.enable({GetRemoteData, ViewReport});
  else
    busy_.disable({GetRemoteData, ViewReport});
}

void TFXRunForm::GetRemoteDataClick() {
  if (!grid || !client_ || outstanding() || grid->recCount() == 0) return;
  // The grid's row is made the registry's current record before the settings dialog and again
  // after it, since that dialog works on the same registry.
  grid->setRecNo();
  ShowFXSetForm(reg_);
  grid->setRecNo();
  Sent sent;
  sent.recNo = d4recNo(reg_);
  sent.tabNo = d4fieldJ(reg_, 1)->str();
  const req::RemoteFxRequest in{user_, sent.tabNo, box_, getWorkDir()};
  const req::Prepared prepared = req::prepareRemoteGetFxData(*client_, in);
  if (!prepared) {
    showInfo(prepared.message);
    return;
  }
  // The result must have one numeric field per column item sent.
  Code4 counting;
  sent.columnItems = static_cast<int>(
      recordCountOf(counting, os::joinPath(os::joinPath(makeWorkPath(box_), text::trimRight(sent.tabNo)), "COL.DBF")));
  code4close(&counting);
  enableButtons(false);
  if (!client_->Send()) {
    // As a connection lost while waiting: the run form closes.
    enableButtons(true);
    showInfo(QString::fromUtf8(req::kFxDataTimeoutText));
    done(QDialog::Rejected);
    return;
  }
  // sent_ is replaced only once the request is out, so a failed send leaves the previous request's
  // values.
  sent_ = sent;
}

void TFXRunForm::RequestDone(exchange::TAppSrvClient& client, int error) {
  enableButtons(true);
  // Any transport error closes the run form, just as a failed send does.
  if (error != 0) {
    showInfo(QString::fromUtf8(req::kFxDataTimeoutText));
    done(QDialog::Rejected);
    return;
  }
  std::string total;
  const req::Verdict verdict = client.Answer() ? req::judgeRemoteGetFxData(*client.Answer(), total) : req::Verdict{};
  if (!verdict.ok()) {
    showInfo(verdict.message());
    return;
  }
  const std::string tableDir = os::joinPath(makeWorkPath(box_), text::trimRight(sent_.tabNo));
  const QString why = storeResultTable(tableDir, total, sent_.columnItems);
  if (!why.isEmpty()) {
    showInfo(why);
    return;
  }
  // The row of the table that was sent, wherever the list stands now.
  const long current = d4recNo(reg_);
  // If the record at sent_.recNo no longer holds the sent table number, GETDATA is left alone,
  // though the result file is already stored.
  if (d4go(reg_, sent_.recNo) == 0 && d4fieldJ(reg_, 1)->str() == sent_.tabNo) {
    if (Field4* f = d4field(reg_, "GETDATA")) f4assign(f, "1");
    d4flush(reg_);
  }
  // The earlier position is restored only when it is still a valid record number.
  if (current >= 1 && current <= d4recCount(reg_)) d4go(reg_, current);
  if (grid) grid->Adjust();
  showInfo(QStringLiteral("您可以浏览分析数据了!"));
}

void TFXRunForm::ViewReportClick() {
  if (!grid || outstanding() || grid->recCount() == 0) return;
  grid->setRecNo();
  // The browser reads PAGEROW from the registry record just set by setRecNo.
  ShowFXViewForm(reg_);
  if (grid) grid->Adjust();
}

void TFXRunForm::CloseButtonClick() { close(); }

void ShowFXRunForm(exchange::TAppSrvClient* client, const std::string& userName) {
  // AnalysisMode stays 1 for the form's whole life and is reset only after the form is destroyed.
  AnalysisMode = 1;
  {
    TFXRunForm form(QApplication::activeWindow(), userName, client);
    if (form.OpenRegistry() == 1) form.exec();
  }
  AnalysisMode = 0;
}

}  // namespace quelvora
