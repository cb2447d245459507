/*
 * Registers a new analysis table or edits the current registry record, in a fixed-size dialog with
 * four data-source radio buttons, a serial number and a name. ShowFxNewForm positions the registry
 * (CurDiskTab->tableList) on the grid's record and appends a blank record for a new table. It then
 * runs the dialog, which loads the record when editing and, on OK, checks the entry and hands it
 * to writeRegistration. A cancelled new table has its blank record deleted and the registry
 * packed.
 */
#include "analysis/fxdef/fxnew_form.h"

#include "analysis/environment/remote_env.h"
#include "analysis/fxdef/fx_registry.h"
#include "data/grid/cb_grid.h"
#include "data/system/messages.h"
#include "data/system/typed_text.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "platform/ui/byte_limit.h"
#include "platform/ui/message_seam.h"
#include "tables/definition/disk_tab.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quelvora {

// reg_ is null when no disk table is current, and then LoadRegistration and SaveRegistration do
// nothing (SaveRegistration returns 0).
TFxNewForm::TFxNewForm(int newFlag, const std::string& box, QWidget* parent)
    : QDialog(parent), newFlag_(newFlag), box_(box), reg_(CurDiskTab ? CurDiskTab->tableList : nullptr) {
  setWindowTitle(QStringLiteral("分析表注册"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  RadioDS = new QGroupBox(QStringLiteral("数据来源"), this);
  RadioDS->setObjectName("RadioDS");
  RadioDSGroup = new QButtonGroup(this);
  auto* row = new QHBoxLayout(RadioDS);
  for (int i = 0; i < 4; ++i) {
    auto* b = new QRadioButton(QString::fromUtf8(kDataSources[static_cast<std::size_t>(i)].text), RadioDS);
    RadioDSGroup->addButton(b, i);
    row->addWidget(b);
  }
  // Index 1 is the second source, the same one oldSource_'s default '2' selects ('2' - '1' = 1).
  setDsIndex(1);
  serialNo = new QSpinBox(this);
  serialNo->setObjectName("serialNo");
  serialNo->setRange(0, 99999);
  reportName = new QLineEdit(this);
  reportName->setObjectName("reportName");
  refuseAsTyped(reportName);
  ui::limitBytes(reportName, 40);  // TABNAME C40
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("分析表序号:"), serialNo);
  fields->addRow(QStringLiteral("分析表名称:"), reportName);
  OkButton = new QPushButton(QStringLiteral("&O.确 定"), this);
  CancelButton = new QPushButton(QStringLiteral("&C.取消"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  auto* main = new QVBoxLayout(this);
  main->addWidget(RadioDS);
  main->addLayout(fields);
  main->addLayout(buttons);
  main->setSizeConstraint(QLayout::SetFixedSize);
  serialNo->setFocus();  // the number first, then the name
  connect(OkButton, &QPushButton::clicked, this, &TFxNewForm::OkButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &TFxNewForm::CancelButtonClick);
}

int TFxNewForm::dsIndex() const { return RadioDSGroup->checkedId(); }

void TFxNewForm::setDsIndex(int index) {
  if (auto* b = RadioDSGroup->button(index)) b->setChecked(true);
}

void TFxNewForm::LoadRegistration() {
  if (!reg_) return;
  oldTabNo_ = fieldTrim(reg_, "TABNO");
  const std::string source = fieldTrim(reg_, "DSOURCE");
  if (!source.empty()) oldSource_ = source[0];
  const std::string name = fieldTrim(reg_, "TABNAME");
  // The name goes back as its bytes unless the operator changes it.
  if (!name.empty()) showStored(reportName, name);
  // The serial is read from the four characters after the first two of TABNO, so a stored "xx0012"
  // shows as 12; a TABNO of two characters or fewer leaves the spin box at 0.
  if (oldTabNo_.size() > 2) serialNo->setValue(QString::fromStdString(oldTabNo_.substr(2, 4)).toInt());
  // Sources '1'..'4' map to button ids 0..3; any other stored character keeps the default button.
  if (oldSource_ >= '1' && oldSource_ <= '4') setDsIndex(oldSource_ - '1');
}

int TFxNewForm::SaveRegistration() {
  if (!reg_) return 0;
  const QString typed = reportName->text();
  if (typed.isEmpty()) {
    ui::errorBeep();
    showInfo(QStringLiteral("报表名称不能为空!"));
    return 0;
  }
  // boxText can still refuse the typed name, and then nothing is saved and the dialog stays open.
  const std::optional<std::string> name = boxText(reportName);
  if (!name) return 0;
  // With no radio button checked, checkedId() is -1, and the second source is used.
  const int ds = dsIndex() < 0 ? 1 : dsIndex();
  const std::string tabNo = makeTabNo(ds, serialNo->value());
  const long current = d4recNo(reg_);
  // Every other record is scanned for the same table number, skipping the one being edited so that
  // re-saving an unchanged number is not a duplicate. The scan stops at the first match, and the
  // registry is then put back on the edited record before anything is written.
  bool duplicate = false;
  for (int rc = d4top(reg_); rc == 0 && !duplicate; rc = d4skip(reg_, 1))
    duplicate = d4recNo(reg_) != current && d4field(reg_, "TABNO")->str() == tabNo;
  d4go(reg_, current);
  if (duplicate) {
    ui::errorBeep();
    showInfo(QStringLiteral("不能有重复的表号存在!"));
    return 0;
  }
  const std::string boxPath = makeWorkPath(box_) + "/";
  // The confirm callback returns true only when the operator picks the first button ("继续").
  // OkButtonClick closes the dialog only when this returns 1.
  return writeRegistration(reg_, boxPath, oldTabNo_, newFlag_ != 0, tabNo, *name,
                           kDataSources[static_cast<std::size_t>(ds)].digit, [] {
                             return askConfirm(QStringLiteral("表号或数据源已改变,将删除原表号的所有内容,继续吗?"),
                                               QStringLiteral("继续"), QStringLiteral("停止")) == 1;
                           });
}

void TFxNewForm::OkButtonClick() {
  if (SaveRegistration() != 1) return;
  ok = true;
  accept();
}

void TFxNewForm::CancelButtonClick() {
  ok = false;
  reject();
}

void ShowFxNewForm(TCBGrid* grid, int newFlag, const std::string& box) {
  Data4* reg = CurDiskTab ? CurDiskTab->tableList : nullptr;
  if (!reg) return;
  // Editing needs a record, so an empty grid only beeps; a new table is allowed on an empty
  // registry.
  if (grid->recCount() == 0 && !newFlag) {
    ui::errorBeep();
    return;
  }
  grid->setRecNo();
  const long remembered = d4recNo(reg);
  if (newFlag) d4appendBlank(reg);
  bool ok = false;
  {
    TFxNewForm form(newFlag, box, QApplication::activeWindow());
    if (!newFlag) form.LoadRegistration();
    form.exec();
    ok = form.ok;
  }
  if (!newFlag) {
    grid->Adjust();
    return;
  }
  if (!ok) {
    d4delete(reg);
    d4pack(reg);
    // After the pack, the registry goes back to the record that was current before the append, but
    // only if records remain and one was current (remembered > 0).
    if (d4recCount(reg) > 0 && remembered > 0) d4go(reg, remembered);
  }
  grid->recCount();
  grid->AdjustBottom();
}

}  // namespace quelvora
