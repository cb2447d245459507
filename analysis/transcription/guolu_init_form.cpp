/*
 * Collects the settings of a by-unit transcription in a fixed-size dialog: rows per page, the row
 * number to transcribe, the source, the sort order and whether base totals are included.
 * OKButtonClick checks the numbers against the current table definition and stores them in
 * settings_ only when every check passes. ShowGuoLuInitForm returns them, or nothing when the
 * dialog was left another way.
 */
#include "analysis/transcription/guolu_init_form.h"

#include "analysis/fxdef/form_parts.h"
#include "data/system/messages.h"
#include "platform/ui/message_seam.h"
#include "tables/definition/disk_tab.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quelvora {

TGuoLuInitForm::TGuoLuInitForm(QWidget* owner) : ui::ValuesDialog(owner) {
  setWindowTitle(QStringLiteral("固定过录表初始化"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // The spin edits take more than the allowed values, so that a wrong one
  // typed in gets its message from OK.
  rowNumInput = new QSpinBox(this);
  rowNumInput->setObjectName("rowNumInput");
  rowNumInput->setRange(0, 99);
  rowNumInput->setValue(30);
  whatRowInput = new QSpinBox(this);
  whatRowInput->setObjectName("whatRowInput");
  whatRowInput->setRange(1, 300);
  whatRowInput->setValue(1);

  comTable = new QGroupBox(this);
  comTable->setObjectName("comTable");
  sourceGroup_ = new QButtonGroup(this);
  auto* inSource = new QHBoxLayout(comTable);
  // Button id 0 is the summary-table source and id 1 the base-table source; the first starts
  // checked.
  const char* sources[2] = {"来自综合表", "来自基层表"};
  for (int i = 0; i < 2; ++i) {
    comTableItems[i] = new QRadioButton(QString::fromUtf8(sources[i]), comTable);
    sourceGroup_->addButton(comTableItems[i], i);
    inSource->addWidget(comTableItems[i]);
  }
  comTableItems[0]->setChecked(true);

  codeSort = sortModeBox(QStringLiteral("排序方式定义"), this, sortGroup_, codeSortItems);

  haveBaseTotal = new QCheckBox(QStringLiteral("包含基层汇总数据"), this);
  haveBaseTotal->setObjectName("haveBaseTotal");

  OKButton = namedButton("&O.确 定", "OKButton", this);
  auto* main = new QVBoxLayout(this);
  main->addLayout(labelledSpin("每页过录表的行数:", rowNumInput, this));
  main->addLayout(labelledSpin("形成过录表的行号:", whatRowInput, this));
  main->addWidget(comTable);
  main->addWidget(codeSort);
  main->addWidget(haveBaseTotal);
  main->addLayout(buttonAtRight(OKButton));
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  connect(OKButton, &QPushButton::clicked, this, &TGuoLuInitForm::OKButtonClick);
}

void TGuoLuInitForm::OKButtonClick() {
  bool ok = true;
  const int rows = rowNumInput->value();
  // Both checks run, so each failing one gives its own message before the return.
  if (rows < 1 || rows > 40) {
    ui::errorBeep();
    showInfo(QStringLiteral("一页过录表不能超过40行,不能少于1行"));
    ok = false;
  }
  const int row = whatRowInput->value();
  const int rowCount = CurDiskTab ? CurDiskTab->rowCount : 0;
  const bool fromBase = sourceGroup_->checkedId() == 1;
  const bool singleBaseRow = CurDiskTab && CurDiskTab->baseKind == '1';
  // Without a current definition rowCount is 0, so every row fails; from base data of a table
  // whose baseKind is '1' only row 1 passes.
  if (row < 1 || row > rowCount || (fromBase && singleBaseRow && row > 1)) {
    ui::errorBeep();
    showInfo(QStringLiteral("行号超过甲栏数目!"));
    ok = false;
  }
  if (!ok) return;
  settings_.rowsPerPage = rows;
  settings_.rowNumber = row;
  // The stored source is the inverse of the button id: base gives 0, summary gives 1.
  settings_.source = fromBase ? 0 : 1;
  const int order = sortGroup_->checkedId();
  // The checked id plus 1 is stored; with no button checked id 2 is assumed, giving 3.
  settings_.sortMode = (order < 0 ? 2 : order) + 1;
  settings_.totalsFlag = haveBaseTotal->isChecked() ? 1 : 0;
  acceptValues();
}

std::optional<GuoluUnitSettings> ShowGuoLuInitForm() {
  TGuoLuInitForm form(QApplication::activeWindow());
  form.exec();
  if (!form.accepted()) return std::nullopt;
  return form.settings();
}

}  // namespace quelvora
