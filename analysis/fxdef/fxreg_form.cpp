/*
 * Lists the analysis tables of a data box from its registry and runs the editors behind each
 * button. OpenRegistry opens the registry through the form's own Code4, makes it the current disk
 * table (CurDiskTab) and builds the grid on it. Each button first puts the registry on the grid's
 * record through hasCurrent, so the opened forms work on that table. The form publishes itself in
 * FXRegForm while it exists, and its destructor frees CurDiskTab and the grid and closes the
 * Code4.
 */
#include "analysis/fxdef/fxreg_form.h"

#include "analysis/environment/remote_env.h"
#include "analysis/fxdef/fx_registry.h"
#include "analysis/fxdef/fxbl_form.h"
#include "analysis/fxdef/fxcondi_form.h"
#include "analysis/fxdef/form_parts.h"
#include "analysis/fxdef/fxnew_form.h"
#include "analysis/fxdef/registry_grid.h"
#include "data/grid/cb_grid.h"
#include "data/grid/m_code.h"
#include "data/system/messages.h"
#include "data/system/process_values.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/definition/disk_tab.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace quelvora {

TFXRegForm* FXRegForm = nullptr;

TFXRegForm::TFXRegForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("构造分析表"));
  resize(760, 420);
  LMDGroupBox1 = new QGroupBox(QStringLiteral("分析表列表"), this);
  Panel = gridPanel("Panel", LMDGroupBox1);
  addReport = namedButton("&W.新表注册", "addReport", LMDGroupBox1);
  changeReport = namedButton("&H.修改注册", "changeReport", LMDGroupBox1);
  editStruct = namedButton("&R.表格样式", "editStruct", LMDGroupBox1);
  firstLan = namedButton("&T.甲栏定义", "firstLan", LMDGroupBox1);
  binlan = namedButton("&L.宾栏定义", "binlan", LMDGroupBox1);
  delReport = namedButton("&D.删除注册", "delReport", LMDGroupBox1);
  CloseButton = namedButton("&O.关闭", "CloseButton", this);
  layoutListForm(this, LMDGroupBox1, Panel, {addReport, changeReport, editStruct, firstLan, binlan, delReport},
                 CloseButton);
  connect(addReport, &QPushButton::clicked, this, &TFXRegForm::addReportClick);
  connect(changeReport, &QPushButton::clicked, this, &TFXRegForm::changeReportClick);
  connect(editStruct, &QPushButton::clicked, this, &TFXRegForm::editStructClick);
  connect(firstLan, &QPushButton::clicked, this, &TFXRegForm::firstLanClick);
  connect(binlan, &QPushButton::clicked, this, &TFXRegForm::binlanClick);
  connect(delReport, &QPushButton::clicked, this, &TFXRegForm::delReportClick);
  connect(CloseButton, &QPushButton::clicked, this, &TFXRegForm::CloseButtonClick);
  // CurDiskTab is owned by this form from here on: OpenRegistry sets it and the destructor deletes
  // it.
  CurDiskTab = nullptr;
  FXRegForm = this;
}

TFXRegForm::~TFXRegForm() {
  FXRegForm = nullptr;
  delete CurDiskTab;
  CurDiskTab = nullptr;
  delete grid;
  grid = nullptr;
  code4close(&code4_);
}

std::string TFXRegForm::boxPath() const { return makeWorkPath(box) + "/"; }

int TFXRegForm::OpenRegistry() {
  reg_ = openRegistryOrSay(code4_, box);
  // When the registry cannot be opened, no disk table or grid is made and ShowFXRegForm does not
  // show the form.
  if (!reg_) return 0;
  CurDiskTab = new diskTab(reg_);
  grid = makeRegistryGrid(Panel, reg_);
  return 1;
}

bool TFXRegForm::hasCurrent() {
  if (!grid || grid->recCount() == 0) return false;
  grid->setRecNo();
  return true;
}

void TFXRegForm::addReportClick() {
  if (grid) ShowFxNewForm(grid, 1, box);
}

void TFXRegForm::changeReportClick() {
  if (hasCurrent()) ShowFxNewForm(grid, 0, box);
}

void TFXRegForm::editStructClick() {
  // The layout editor of analysis tables is not built yet.
  if (hasCurrent()) showInfo(QStringLiteral("此功能尚未完成!"));
}

void TFXRegForm::firstLanClick() {
  if (hasCurrent()) ShowFXCondiForm(reg_, box);
  // The grid is adjusted even when there was no record, since the editors may have changed the
  // registry.
  if (grid) grid->Adjust();
}

void TFXRegForm::binlanClick() {
  if (hasCurrent()) ShowFXBLForm(box);
  if (grid) grid->Adjust();
}

void TFXRegForm::delReportClick() { DeleteTable(); }

void TFXRegForm::DeleteTable() {
  if (!grid || grid->recCount() == 0) {
    ui::errorBeep();
    return;
  }
  grid->setRecNo();
  const long current = d4recNo(reg_);
  // Every record marked deleted is recalled before the question, and the registry is then put back
  // on the grid's record.
  for (int rc = d4top(reg_); rc == 0; rc = d4skip(reg_, 1)) d4recall(reg_);
  d4go(reg_, current);
  // The question shows the record number of the current record, not its TABNO.
  if (askConfirm(QStringLiteral("真的要删除第%1号分析表吗?").arg(current), QStringLiteral("是"),
                 QStringLiteral("否")) != 1)
    return;
  deleteRegisteredTable(reg_, boxPath());
  grid->recCount();
  grid->Adjust();
}

void TFXRegForm::CloseButtonClick() { close(); }

// AnalysisMode and ViewRowCount are 1 only while the form exists; the inner scope destroys the
// form, closing its Code4, before both go back to 0.
void ShowFXRegForm(const std::string& box) {
  AnalysisMode = 1;
  ViewRowCount = 1;
  {
    TFXRegForm form(QApplication::activeWindow());
    form.box = box;
    if (form.OpenRegistry() == 1) form.exec();
  }
  AnalysisMode = 0;
  ViewRowCount = 0;
}

}  // namespace quelvora
