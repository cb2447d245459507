#pragma once
// The print range dialog "打印报表": which pages to print and, for a
// data-entry face, for which reporting units. Its answer is left in
// printRange for the preview's print button.
#include <QDialog>
#include <cstdint>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

struct PrintRange {
  std::int32_t fromPage = 0, toPage = 0;
  std::int32_t pageChoice = 0;  // 1 current page, 2 all pages, 3 range
  std::int32_t fromUnit = 0, toUnit = 0;
  std::int32_t unitChoice = 0;  // 1 current unit, 2 all units, 3 range
  std::int32_t multiUnit = 0;   // 1: the pages for each unit of the range
};

extern PrintRange printRange;

class TSetPageForm : public QDialog {
  Q_OBJECT
 public:
  // pageCount: pages of the open preview; displayMode: the layout is a
  // data-entry face (units can be chosen); unitCount: units in the kernel's
  // unit list.
  TSetPageForm(int pageCount, bool displayMode, int unitCount, QWidget* owner = nullptr);

  QGroupBox* LMDGroupBox1;
  QButtonGroup* PageRadio;
  QSpinBox* From;
  QSpinBox* To;
  QLabel* PageLabel;
  QPushButton* MoreButton;
  QGroupBox* MoreGroupBox;
  QButtonGroup* UnitRadio;
  QSpinBox* UnitFrom;
  QSpinBox* UnitTo;
  QLabel* TLabel;
  QPushButton* OKButton;
  QPushButton* CancelButton;
  std::int32_t okFlag = 0;

  void OKButtonClick();
  void CancelButtonClick();
  void MoreButtonClick();

 private:
  void showPages();
  int pageCount_;
  bool displayMode_;
  int unitCount_;
};

// Empties printRange and runs the dialog: 1 to print, 0 after cancel.
int showSetPageForm(int pageCount, bool displayMode, int unitCount, QWidget* owner = nullptr);
