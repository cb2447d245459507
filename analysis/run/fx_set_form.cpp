/*
 * Builds the fetch-settings dialog and writes its choices into the registry's current record when
 * OK is pressed. The constructor lays out the row-count spin box and total-row check box in one
 * group, the sort-mode group from sortModeBox, and the OK button. OKButtonClick saves first and
 * then calls acceptValues. ShowFXSetForm shows the dialog modally over the active window and
 * returns 1 whatever the user did.
 */
#include "analysis/run/fx_set_form.h"

#include "analysis/fxdef/form_parts.h"
#include "platform/dbf/dbf.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <string>

namespace quelvora {

TFXSetForm::TFXSetForm(QWidget* owner, Data4* registry) : ui::ValuesDialog(owner), registry_(registry) {
  setWindowTitle(QStringLiteral("数据提取初始设置"));
  // A fixed dialog without the title bar's buttons.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  LMDGroupBox1 = new QGroupBox(QStringLiteral("显示行数设置"), this);
  rowNumInput = new QSpinBox(LMDGroupBox1);
  rowNumInput->setObjectName("rowNumInput");
  // The row count runs from 1 to kMaxPageRows and starts at 30.
  rowNumInput->setRange(1, kMaxPageRows);
  rowNumInput->setValue(30);
  QHBoxLayout* rowLine = labelledSpin("每页表显示的行数:", rowNumInput, LMDGroupBox1);
  haveTotalRow = new QCheckBox(QStringLiteral(" 带有总计行"), LMDGroupBox1);
  haveTotalRow->setObjectName("haveTotalRow");
  haveTotalRow->setChecked(true);
  auto* inRows = new QVBoxLayout(LMDGroupBox1);
  inRows->addLayout(rowLine);
  inRows->addWidget(haveTotalRow);

  codeSort = sortModeBox(QStringLiteral("排列顺序设置"), this, sortGroup_, codeSortItems);

  OKButton = namedButton("&O.确 定", "OKButton", this);
  auto* main = new QVBoxLayout(this);
  main->addWidget(LMDGroupBox1);
  main->addWidget(codeSort);
  main->addLayout(buttonAtRight(OKButton));
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  connect(OKButton, &QPushButton::clicked, this, &TFXSetForm::OKButtonClick);
}

int TFXSetForm::codeSortIndex() const {
  const int id = sortGroup_->checkedId();
  // With no button checked, checkedId gives -1, so the index falls back to 2, the last of the
  // three.
  return id < 0 ? 2 : id;
}

void TFXSetForm::SaveSettings() {
  // A null registry, or a record number outside 1..record count (0 on an empty file, say), leaves
  // the file untouched.
  if (!registry_ || d4recNo(registry_) < 1 || d4recNo(registry_) > d4recCount(registry_)) return;
  // A field the registry lacks is skipped; the others are still written.
  if (Field4* f = d4field(registry_, "PAGEROW")) f4assignLong(f, rowNumInput->value());
  if (Field4* f = d4field(registry_, "HAVETOTAL")) f4assign(f, haveTotalRow->isChecked() ? "1" : "0");
  // The mode is stored one-based, so index 2 is written as "3".
  if (Field4* f = d4field(registry_, "SORTMODE")) f4assign(f, std::to_string(codeSortIndex() + 1));
  d4flush(registry_);
}

void TFXSetForm::OKButtonClick() {
  SaveSettings();
  acceptValues();
}

int ShowFXSetForm(Data4* registry) {
  TFXSetForm form(QApplication::activeWindow(), registry);
  form.exec();
  return 1;
}

}  // namespace quelvora
