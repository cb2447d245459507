/*
 * Shows the input settings dialog modally and carries its choices back. runInputSet fills it from
 * the caller's two grid values and the two process-wide switches, runs it, and writes all four
 * back only when the OK slot has set accepted_.
 */
#include "app/input/input_settings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zemb {

// Starts at 0 on every process start; only runInputSet changes it here.
int32_t autoCheckUnit = 0;

TInputSetForm::TInputSetForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral("报表录入的基本设置"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(16, 12, 16, 12);
  outer->setSpacing(8);

  auto* group = new QGroupBox(this);
  auto* columns = new QHBoxLayout(group);
  // The ids 0 and 1 are what runInputSet reads through checkedId: 0 means Enter moves right.
  CursorRadio = new QButtonGroup(this);
  cursorRight = new QRadioButton(QStringLiteral("回车跳到右一单元"), group);
  cursorDown = new QRadioButton(QStringLiteral("回车跳到下一单元"), group);
  CursorRadio->addButton(cursorRight, 0);
  CursorRadio->addButton(cursorDown, 1);
  columns->addWidget(cursorRight);
  columns->addSpacing(16);
  columns->addWidget(cursorDown);
  columns->addStretch();
  outer->addWidget(group);

  haveRowLine = new QCheckBox(QStringLiteral("报表表体显示横线"), this);
  cursorPos = new QCheckBox(QStringLiteral("换页时光标保持不动"), this);
  DataCheck = new QCheckBox(QStringLiteral("自动校核当前单位数据"), this);
  for (QCheckBox* c : {haveRowLine, cursorPos, DataCheck}) outer->addWidget(c);

  auto* buttons = new QHBoxLayout;
  OKButton = new QPushButton(QStringLiteral("&O.确定"), this);
  CancelButton = new QPushButton(QStringLiteral("&C.取消"), this);
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  buttons->addStretch();
  outer->addSpacing(4);
  outer->addLayout(buttons);
  // The dialog keeps the size its layout needs and cannot be resized.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  connect(OKButton, &QPushButton::clicked, this, &TInputSetForm::OKButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &TInputSetForm::CancelButtonClick);
}

void TInputSetForm::OKButtonClick() {
  accepted_ = true;
  accept();
}

void TInputSetForm::CancelButtonClick() {
  accepted_ = false;
  reject();
}

void runInputSet(bool& enterMovesRight, bool& rowLinesShown) {
  TInputSetForm InputSetForm(QApplication::activeWindow());
  // Closing by Esc or the title bar goes through reject without the Cancel slot, so this reset
  // makes those closes count as cancel.
  InputSetForm.accepted_ = false;
  (enterMovesRight ? InputSetForm.cursorRight : InputSetForm.cursorDown)->setChecked(true);
  InputSetForm.haveRowLine->setChecked(rowLinesShown);
  InputSetForm.cursorPos->setChecked(keepCursorOnUnitChange != 0);
  InputSetForm.DataCheck->setChecked(autoCheckUnit != 0);
  InputSetForm.exec();
  if (!InputSetForm.accepted_) return;
  // One radio button is always checked from the setup above, so any id other than 0 means down.
  enterMovesRight = InputSetForm.CursorRadio->checkedId() == 0;
  rowLinesShown = InputSetForm.haveRowLine->isChecked();
  keepCursorOnUnitChange = InputSetForm.cursorPos->isChecked() ? 1 : 0;
  autoCheckUnit = InputSetForm.DataCheck->isChecked() ? 1 : 0;
}

}  // namespace zemb
