#pragma once
// Choosing the period of a table from its frequency letter: "A" annual (no
// question), "B" half-yearly, "C" quarterly, "D" monthly; any other letter
// offers the single annual entry.
#include <QDialog>

#include <vector>

class QGroupBox;
class QPushButton;
class QRadioButton;

// The period names offered for a frequency letter.
const std::vector<const char*>& periodNamesFor(char frequency);
// The period names of a period list (the unit-copy dialog's periods, a
// totals window's period line): "A", "B" and "C" as above, "D" and any other
// letter the twelve months.
const std::vector<const char*>& listedPeriodNamesFor(char frequency);

// The period choice form "期别选择": the names in two columns, the first
// one selected, and a button that closes the form.
class TQiForm : public QDialog {
  Q_OBJECT
 public:
  TQiForm(QWidget* owner, char frequency);
  // Fills the radio group from the frequency letter; 1 when the form can be shown.
  int prepare();
  // Index (from 0) of the selected entry, 0 when none is selected.
  int selectedIndex() const;

  QGroupBox* QIRadio = nullptr;
  QPushButton* LMDButton1 = nullptr;
  std::vector<QRadioButton*> items;  // the radio group's items, in list order

  char frequency;
  int firstItem = 0;
  const std::vector<const char*>* periodNames = nullptr;

 public slots:
  void LMDButton1Click();
};

// The period number (from 1) chosen for the letter. "A" returns 1 without a
// dialog; otherwise the form is shown modally and the selected entry's index
// + 1 is returned however the form was closed.
int choosePeriod(char frequency);
