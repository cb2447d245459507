/*
 * Asks for the block of a result table that a chart shows, through four spin edits. PresetRange
 * sets the last row from the current kernel's result and the last column from the table
 * definition. ShowFXRangeForm runs the dialog and copies the four values out.
 */
#include "analysis/stats/fx_range_form.h"

#include "analysis/fxdef/form_parts.h"
#include "analysis/stats/result_rows.h"
#include "data/kernel/cur_knl.h"
#include "data/kernel/input_knl.h"
#include "tables/definition/disk_tab.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace quelvora {

namespace {

// Each edit holds 1 to 999; QSpinBox clamps anything outside that. For example, a result of 1200
// rows presets the last row to 999.
QSpinBox* rangeEdit(const char* name, QWidget* parent) {
  auto* e = new QSpinBox(parent);
  e->setObjectName(name);
  e->setRange(1, 999);
  e->setValue(1);
  return e;
}

}  // namespace

TFXRangeForm::TFXRangeForm(QWidget* owner) : ui::ValuesDialog(owner) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QStringLiteral("设置图形分析范围"));
  setObjectName("TFXRangeForm");
  startColEdit = rangeEdit("startColEdit", this);
  endColEdit = rangeEdit("endColEdit", this);
  startRowEdit = rangeEdit("startRowEdit", this);
  endRowEdit = rangeEdit("endRowEdit", this);
  OKButton = namedButton("&O.确定", "OKButton", this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("定义列范围"), this), 0, 0);
  grid->addWidget(startColEdit, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("-"), this), 0, 2);
  grid->addWidget(endColEdit, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("定义行范围"), this), 1, 0);
  grid->addWidget(startRowEdit, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("-"), this), 1, 2);
  grid->addWidget(endRowEdit, 1, 3);
  grid->addWidget(OKButton, 2, 3);
  // The size is fixed to fit the grid as laid out.
  setFixedSize(sizeHint());
  connect(OKButton, &QPushButton::clicked, this, [this] { acceptValues(); });
}

void TFXRangeForm::PresetRange() {
  endRowEdit->setValue(countResultRows(curKnl ? curKnl->dataFile : nullptr));
  endColEdit->setValue(CurDiskTab ? CurDiskTab->colCount : 1);
}

// The values are read after exec whatever way the dialog ended, and the result is always 1.
int ShowFXRangeForm(int& firstCol, int& lastCol, int& firstRow, int& lastRow) {
  TFXRangeForm form(QApplication::activeWindow());
  form.PresetRange();
  form.exec();
  firstCol = form.startColEdit->value();
  lastCol = form.endColEdit->value();
  firstRow = form.startRowEdit->value();
  lastRow = form.endRowEdit->value();
  return 1;
}

}  // namespace quelvora
