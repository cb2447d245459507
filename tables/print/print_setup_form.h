#pragma once
// The page set-up form "页面设置": orientation, margins (whole millimetres),
// paper, print zoom and the column packing of data-entry faces. It works on
// the preview's page-printer values and on the printer it is given, and
// stores its results in pageSetup.
#include "tables/print/paper_list.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Margins (millimetres) and print zoom (percent) of the preview's page printer.
struct PagePrinterValues {
  double topMm = 0, bottomMm = 0, leftMm = 0, rightMm = 0;
  double zoom = 100.0;
};

class TPrintSetupForm : public QDialog {
  Q_OBJECT
 public:
  // printer: the printer whose paper and orientation OK sets (may be null);
  // papers: what that printer offers.
  TPrintSetupForm(PagePrinterValues& pagePrinter, QPrinter* printer, PrinterPapers papers,
                  QWidget* parent = nullptr);

  QGroupBox* Orientation;
  QRadioButton* portraitItem;
  QRadioButton* landscapeItem;
  QButtonGroup* orientationGroup;
  QSpinBox* TopEdit;
  QSpinBox* BottomEdit;
  QSpinBox* LeftEdit;
  QSpinBox* RightEdit;
  QComboBox* PaperComboBox;
  QLabel* PanelWidth;
  QLabel* PanelHeight;
  QSpinBox* PZOOMEdit;
  QCheckBox* AutoPackCheck;
  QLabel* SimpleLabel;
  QPushButton* OKButton;
  QPushButton* CancelButton;

  int paperCount = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> paperSizes;  // tenths of a millimetre, portrait
  std::vector<std::int32_t> paperCodes;
  int selectedPaper = -1;
  std::vector<QString> paperNames;
  int okFlag = 0;

  // Opens the custom paper size dialog; replaceable for tests.
  std::function<int(double*, double*)> runPaperDialog;

  int prepare();
  void showPaperSize();
  void OKButtonClick();
  void CancelButtonClick();
  void OrientationClick();
  void AutoPackCheckClick();
  void PaperComboBoxClick();
  // The selected orientation item: 0 portrait, 1 landscape.
  int orientationItem() const;

 private:
  PagePrinterValues& pagePrinter_;
  QPrinter* printer_;
  PrinterPapers papers_;
};

// Runs the form over the page printer's values and the printer; 1 after OK,
// 0 after cancel or close.
int showPrintSetupForm(PagePrinterValues& pagePrinter, QPrinter* printer);
