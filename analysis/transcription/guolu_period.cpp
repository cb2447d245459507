/*
 * Builds the period dialog from "全年总计" followed by the period names for the frequency, and reports
 * the index of the checked button. chooseGuoluPeriod skips the dialog altogether for annual
 * tables.
 */
#include "analysis/transcription/guolu_period.h"

#include "data/dialogs/period_choice.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quelvora {

TGuoluQiForm::TGuoluQiForm(QWidget* owner, char frequency) : QDialog(owner) {
  setWindowTitle(QStringLiteral("期别选择"));
  auto* group = new QGroupBox(this);
  auto* grid = new QGridLayout(group);
  std::vector<QString> names{QStringLiteral("全年总计")};
  for (const char* name : periodNamesFor(frequency)) names.push_back(QString::fromUtf8(name));
  // Down the first column, then down the second.
  const int count = static_cast<int>(names.size());
  // Rounded up, so the first column takes the odd entry: with 5 names, perColumn is 3, and k=3
  // goes to row 0, column 1.
  const int perColumn = (count + 1) / 2;
  for (int k = 0; k < count; ++k) {
    auto* b = new QRadioButton(names[static_cast<std::size_t>(k)], group);
    grid->addWidget(b, k % perColumn, k / perColumn);
    items.push_back(b);
  }
  // There is always at least the 全年总计 entry, and it starts checked, so some button is checked
  // however the dialog ends.
  items.front()->setChecked(true);
  OKButton = new QPushButton(QStringLiteral("&O.确定"), this);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(OKButton);
  bottom->addStretch();
  auto* main = new QVBoxLayout(this);
  main->addWidget(group);
  main->addLayout(bottom);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

int TGuoluQiForm::selectedIndex() const {
  for (std::size_t k = 0; k < items.size(); ++k)
    if (items[k]->isChecked()) return static_cast<int>(k);
  // Reached only if no button is checked; 0 then means 全年总计.
  return 0;
}

int chooseGuoluPeriod(char frequency) {
  if (frequency == 'A') return 1;
  TGuoluQiForm form(QApplication::activeWindow(), frequency);
  // The exec result is ignored, so closing by the title bar still sends the checked entry.
  form.exec();
  return form.selectedIndex();
}

}  // namespace quelvora
