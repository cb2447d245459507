/*
 * Lets the operator pick a report frequency and one of its periods, and writes the choice straight
 * into the shared checkFrequency and checkPeriod, which the inter-table check reads once the
 * dialog has returned. Picking a frequency refills the period list from periodNamesFor and resets
 * the period to 1. Picking a period stores its row plus one. The dialog's result is the chosen
 * period's index from 0, or -1 when it is cancelled or closed.
 */
#include "app/between_check/bt_check_form.h"

#include "app/between_check/between_check.h"
#include "data/dialogs/period_choice.h"
#include "platform/text/gb2312.h"
#include "platform/ui/font_faces.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zemb {

namespace {
// Indexed by the frequency combo's row, in the order its items are added: row 0 (年报) is 'A' and
// row 3 (月报) is 'D'.
constexpr char frequencies[] = {'A', 'B', 'C', 'D'};
}

TBTCheckForm::TBTCheckForm(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("选择校核期别"));
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));
  ComboBoxPinDu = new QComboBox(this);
  ComboBoxPinDu->setObjectName("ComboBoxPinDu");
  ComboBoxPinDu->addItems({QStringLiteral("年报"), QStringLiteral("半年报"), QStringLiteral("季报"), QStringLiteral("月报")});
  ComboBoxQI = new QComboBox(this);
  ComboBoxQI->setObjectName("ComboBoxQI");
  // Until a frequency is picked, the list holds only 全年, which matches the yearly defaults set at
  // the end of the constructor.
  ComboBoxQI->addItem(QStringLiteral("全年"));
  ComboBoxPinDu->setMinimumWidth(140);
  ComboBoxQI->setMinimumWidth(140);
  OKButton = new QPushButton(QStringLiteral("&O.确定"), this);
  OKButton->setObjectName("OKButton");
  CancelButton = new QPushButton(QStringLiteral("&C.取消"), this);
  CancelButton->setObjectName("CancelButton");

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("报表的频度："), this), 0, 0);
  grid->addWidget(ComboBoxPinDu, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("校核期别选择："), this), 1, 0);
  grid->addWidget(ComboBoxQI, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* form = new QVBoxLayout(this);
  form->addLayout(grid);
  form->addLayout(buttons);

  connect(ComboBoxPinDu, &QComboBox::activated, this, &TBTCheckForm::ComboBoxPinDuClick);
  connect(ComboBoxQI, &QComboBox::activated, this, &TBTCheckForm::ComboBoxQIClick);
  connect(OKButton, &QPushButton::clicked, this, &TBTCheckForm::OKButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &TBTCheckForm::CancelButtonClick);
  // Every construction resets the shared choice to frequency 'A', period 1. Pressing OK without
  // touching either combo therefore returns 0.
  checkPeriod = 1;
  checkFrequency = 'A';
}

void TBTCheckForm::ComboBoxPinDuClick(int index) {
  // A row outside the four frequencies leaves both the period list and the shared choice as they
  // were.
  if (index < 0 || index > 3) return;
  ComboBoxQI->clear();
  for (const char* name : periodNamesFor(frequencies[index])) ComboBoxQI->addItem(QString::fromUtf8(name));
  ComboBoxQI->setCurrentIndex(0);
  // The refilled list is shown at its first entry, so the period restarts at 1 to match it.
  checkPeriod = 1;
  checkFrequency = frequencies[index];
}

void TBTCheckForm::ComboBoxQIClick(int index) {
  // activated passes the row from 0, while periods count from 1: row 2 is period 3.
  if (index >= 0) checkPeriod = index + 1;
}

// The dialog's result is the period index from 0 (period 3 returns 2), which keeps -1 free for
// cancelling.
void TBTCheckForm::OKButtonClick() { done(checkPeriod - 1); }

void TBTCheckForm::CancelButtonClick() { done(-1); }

int runBTCheck() {
  TBTCheckForm form(QApplication::activeWindow());
  return form.exec();
}

}  // namespace zemb
