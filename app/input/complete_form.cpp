#include "app/input/complete_form.h"

#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "app/input/unit_status.h"
#include "app/units/status_texts.h"
#include "data/dialogs/locate_form.h"
#include "data/grid/cb_grid.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <optional>
#include <string>

namespace zemb {

namespace {

// Readable captions for the fields of the base and comprehensive unit lists.
const char* captionOf(const std::string& field) {
  if (field == "SA01" || field == "MA01") return "单位代码";
  if (field == "SA02" || field == "MA02") return "单位名称";
  if (field == "HZ") return "汇总标志";
  if (field == "STAT") return "状态";
  return nullptr;
}

}  // namespace

TCompleteForm::TCompleteForm(INPUTKnl& kernel, QWidget* owner) : QDialog(owner), knl(&kernel) {
  setWindowTitle(QStringLiteral("完成情况浏览"));
  resize(620, 450);
  auto* outer = new QVBoxLayout(this);
  Panel1 = new QWidget(this);
  auto* panelLayout = new QVBoxLayout(Panel1);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Panel1, 1);
  Label1 = new QLabel(this);
  outer->addWidget(Label1);

  auto* group = new QGroupBox(this);
  auto* columns = new QHBoxLayout(group);
  StatusRadio = new QButtonGroup(this);
  const char* items[4] = {"全部单位", "录入不平", "录好已平", "未录好单位"};
  for (int i = 0; i < 4; ++i) {
    statusItems[i] = new QRadioButton(QString::fromUtf8(items[i]), group);
    StatusRadio->addButton(statusItems[i], i + 1);
    columns->addWidget(statusItems[i], 1);
  }
  statusItems[0]->setChecked(true);
  search = new QPushButton(QStringLiteral("&S.定位"), this);
  OKButton = new QPushButton(QStringLiteral("&O.关闭"), this);
  auto* lower = new QHBoxLayout;
  lower->addWidget(group, 1);
  lower->addSpacing(8);
  lower->addWidget(search);
  lower->addWidget(OKButton);
  outer->addLayout(lower);

  connect(StatusRadio, &QButtonGroup::idClicked, this, &TCompleteForm::StatusRadioClick);
  connect(search, &QPushButton::clicked, this, &TCompleteForm::searchClick);
  connect(OKButton, &QPushButton::clicked, this, &TCompleteForm::OKButtonClick);

  // The grid shows the kernel's list in the kernel's order and filter; it
  // neither closes that index nor recalls records of the list when it goes.
  grid = new TCBGrid(Panel1);
  panelLayout->addWidget(grid);
  grid->recallOnClose = 0;
  grid->installEventFilter(this);
  grid->cdxIndex = knl->unitListIndex();
  grid->SetDataFile(knl->unitList);
  grid->recordCount = knl->unitCount;
  for (int c = 1; c <= grid->columnCount(); ++c) {
    grid->Lock(c);
    if (const char* caption = captionOf(grid->column(c)->fieldName)) grid->setHz(c, text::gbLiteral(caption));
  }
  grid->setEnum("STAT", statusCodes());
  grid->setEnum("HZ", aggregationCodes());
  grid->Adjust();

  const UnitCounts n = countUnits();
  Label1->setText(QStringLiteral("单位数共%1个,  其中录好的有%2个,  录好不平的有%3个,  未录的有%4个")
                      .arg(n.total)
                      .arg(n.balanced)
                      .arg(n.unbalanced)
                      .arg(n.notEntered));
}

TCompleteForm::~TCompleteForm() {
  Data4* list = knl ? knl->unitList : nullptr;
  if (list) {
    recNo = d4recNo(list);
    knl->setStat(std::nullopt);
    if (recNo < 1 || recNo > d4recCount(list)) d4top(list);
    else d4go(list, recNo);
  }
  delete grid;
  grid = nullptr;
}

UnitCounts TCompleteForm::countUnits() const {
  UnitCounts n;
  Data4* list = knl ? knl->unitList : nullptr;
  if (!list) return n;
  const long before = d4recNo(list);
  Field4* stat = d4field(list, "STAT");
  for (int rc = d4top(list); rc == 0; rc = d4skip(list, 1)) {
    ++n.total;
    const std::string s = stat ? text::trim(stat->str()) : std::string();
    if (s == "2") ++n.balanced;
    else if (s == "1") ++n.unbalanced;
    else if (statNotEntered(s)) ++n.notEntered;
  }
  if (before >= 1 && before <= d4recCount(list)) d4go(list, before);
  return n;
}

void TCompleteForm::StatusRadioClick(int i) {
  if (!knl || !grid) return;
  static const char* const statuses[] = {nullptr, nullptr, "1", "2", "0"};
  if (i < 1 || i > 4) return;
  knl->setStat(statuses[i] ? std::optional<std::string>(statuses[i]) : std::nullopt);
  // setStat made the list's index anew.
  grid->cdxIndex = knl->unitListIndex();
  grid->top();
  grid->Adjust();
}

// The grid's Insert key would mark the unit for deletion in the unit list,
// and the mark would outlive the window (the next pack of the list would
// drop the unit): the key does nothing here.
bool TCompleteForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert)
    return true;
  return QDialog::eventFilter(watched, event);
}

void TCompleteForm::searchClick() {
  if (grid) locateRecord(*grid, this);
}

void runComplete(const QString& caption, INPUTKnl& kernel) {
  (void)caption;
  TCompleteForm CompleteForm(kernel, QApplication::activeWindow());
  CompleteForm.exec();
}

}  // namespace zemb
