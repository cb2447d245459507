#pragma once
// The period of a transcription by unit. An annual table (code beginning
// with "A") asks nothing and gives 1; any other table offers "全年总计"
// (given as 0, the whole year added up) followed by its half-years,
// quarters or months (1, 2, ...), in the period dialog "期别选择".
#include <QDialog>

#include <vector>

class QPushButton;
class QRadioButton;

namespace quelvora {

class TGuoluQiForm : public QDialog {
  Q_OBJECT

 public:
  TGuoluQiForm(QWidget* owner, char frequency);
  // The index of the entry chosen: 0 全年总计, k the k-th period.
  int selectedIndex() const;

  std::vector<QRadioButton*> items;
  QPushButton* OKButton = nullptr;
};

// The period number sent for a table of this frequency letter: 1 for "A"
// without a dialog; otherwise the dialog's choice, whichever way it closed.
int chooseGuoluPeriod(char frequency);

}  // namespace quelvora
