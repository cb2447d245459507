/*
 * Builds the by-period settings dialog and validates it. OKButtonClick re-reads the current
 * table's rows and refuses a row number outside 1..rowCount. Otherwise it stores both values and
 * closes through acceptValues. ShowGuQIInitForm returns them only when that has happened.
 */
#include "analysis/transcription/guqi_init_form.h"

#include "analysis/fxdef/form_parts.h"
#include "data/system/messages.h"
#include "platform/ui/message_seam.h"
#include "tables/definition/disk_tab.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quelvora {

TGuQIInitForm::TGuQIInitForm(QWidget* owner) : ui::ValuesDialog(owner) {
  setWindowTitle(QStringLiteral("期别过录表初始化"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  whatRowInput = new QSpinBox(this);
  whatRowInput->setObjectName("whatRowInput");
  // 999 is only the spin box's ceiling; the real limit is the table's row count, checked on OK.
  whatRowInput->setRange(1, 999);
  whatRowInput->setValue(1);
  // Wide enough for the whole caption in the title bar.
  whatRowInput->setMinimumWidth(110);
  haveBaseTotal = new QCheckBox(QStringLiteral("包含总计行"), this);
  haveBaseTotal->setObjectName("haveBaseTotal");
  haveBaseTotal->setChecked(true);
  OKButton = namedButton("&O.确定", "OKButton", this);
  auto* main = new QVBoxLayout(this);
  main->addLayout(labelledSpin("形成过录表的行号:", whatRowInput, this));
  main->addWidget(haveBaseTotal);
  main->addLayout(buttonAtRight(OKButton));
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  connect(OKButton, &QPushButton::clicked, this, &TGuQIInitForm::OKButtonClick);
}

void TGuQIInitForm::OKButtonClick() {
  if (CurDiskTab) CurDiskTab->readTableRow();
  const int row = whatRowInput->value();
  // With no current table, rowCount is 0, so every row number is refused and the dialog stays
  // open.
  const int rowCount = CurDiskTab ? CurDiskTab->rowCount : 0;
  if (row < 1 || row > rowCount) {
    ui::errorBeep();
    showInfo(QStringLiteral("行号超过甲栏数目!"));
    return;
  }
  settings_.rowNumber = row;
  settings_.totalsFlag = haveBaseTotal->isChecked() ? 1 : 0;
  // settings_ is filled before acceptValues, so settings() is complete whenever accepted() is
  // true.
  acceptValues();
}

std::optional<GuoluPeriodSettings> ShowGuQIInitForm() {
  TGuQIInitForm form(QApplication::activeWindow());
  form.exec();
  // The exec result is not used; accepted() alone tells whether OK stored the values.
  if (!form.accepted()) return std::nullopt;
  return form.settings();
}

}  // namespace quelvora
