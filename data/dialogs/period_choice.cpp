/*
 * Maps a frequency letter to its period names and asks for one period in a radio form.
 * TQiForm::prepare lays one radio button for each name from firstItem on, down two columns, and
 * checks the first. choosePeriod returns the checked button's 1-based position. For 'A' it returns
 * 1 without showing a form.
 */
#include "data/dialogs/period_choice.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

const std::vector<const char*> annualNames{"全年"};
const std::vector<const char*> halfYearNames{"上半年", "下半年"};
const std::vector<const char*> quarterNames{"一季度", "二季度", "三季度", "四季度"};
const std::vector<const char*> monthNames{"一月", "二月", "三月", "四月", "五月", "六月",
                                          "七月", "八月", "九月", "十月", "十一月", "十二月"};

constexpr int columns = 2;

}  // namespace

// 'B' half-years, 'C' quarters, 'D' months; any other letter gets the single annual name.
const std::vector<const char*>& periodNamesFor(char frequency) {
  switch (frequency) {
    case 'B': return halfYearNames;
    case 'C': return quarterNames;
    case 'D': return monthNames;
    default: return annualNames;
  }
}

const std::vector<const char*>& listedPeriodNamesFor(char frequency) {
  // 'A', 'B' and 'C' list their own names; every other letter, 'D' included, lists the months.
  return frequency == 'A' || frequency == 'B' || frequency == 'C' ? periodNamesFor(frequency) : monthNames;
}

TQiForm::TQiForm(QWidget* owner, char frequency_) : QDialog(owner), frequency(frequency_) {
  setWindowTitle(QStringLiteral("期别选择"));
  setFixedSize(232, 294);
  QFont font(QStringLiteral("Unifont"));
  font.setPixelSize(16);
  setFont(font);

  QIRadio = new QGroupBox(this);
  QIRadio->setGeometry(32, 24, 169, 201);
  QIRadio->setFont(QFont(QStringLiteral("Arial")));
  new QGridLayout(QIRadio);

  LMDButton1 = new QPushButton(QStringLiteral("&O.确定"), this);
  LMDButton1->move(88, 248);
  connect(LMDButton1, &QPushButton::clicked, this, &TQiForm::LMDButton1Click);
}

int TQiForm::prepare() {
  periodNames = &periodNamesFor(frequency);
  auto* grid = static_cast<QGridLayout*>(QIRadio->layout());
  const int count = static_cast<int>(periodNames->size()) - firstItem;
  // Items run down the first column, then down the second.
  const int perColumn = (count + columns - 1) / columns;
  for (int k = 0; k < count; ++k) {
    auto* b = new QRadioButton(QString::fromUtf8((*periodNames)[firstItem + k]), QIRadio);
    grid->addWidget(b, k % perColumn, k / perColumn);
    items.push_back(b);
  }
  // A choice is always checked, so selectedIndex has one to report.
  if (!items.empty()) items.front()->setChecked(true);
  return 1;
}

int TQiForm::selectedIndex() const {
  for (std::size_t k = 0; k < items.size(); ++k)
    if (items[k]->isChecked()) return static_cast<int>(k);
  // With no buttons it falls back to 0.
  return 0;
}

void TQiForm::LMDButton1Click() { close(); }

int choosePeriod(char frequency) {
  if (frequency == 'A') return 1;
  TQiForm form(QApplication::activeWindow(), frequency);
  if (form.prepare()) form.exec();
  // Closing through the title bar also returns the checked period, counted from firstItem.
  return form.selectedIndex() + 1;
}
