#pragma once
// "数据打印": asks how many rows to print on a page, then prints the records
// of a record grid's file as a ruled table with the column captions on
// every page.
#include <QDialog>

class CBGridCore;
class QPagedPaintDevice;
class QPushButton;
class QSpinBox;
class QLabel;

class TPrintGridForm : public QDialog {
  Q_OBJECT

 public:
  explicit TPrintGridForm(QWidget* owner = nullptr);

  int32_t printOk = 0;  // 1 when OK closed the dialog
  QLabel* Label = nullptr;
  QSpinBox* SpinEdit = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* LMDButton1 = nullptr;

  void OKButtonClick();
  void LMDButton1Click();
};

// Prints the grid's records onto a paint device whose horizontal resolution
// is deviceDpi; the grid's columns are screenDpi wide per inch. The file
// returns to its record. False when the device cannot be painted on.
bool printGridTo(CBGridCore& grid, int rowsPerPage, QPagedPaintDevice& device, double deviceDpi, double screenDpi);

// The whole print: the dialog, then the default printer, or, when there is
// no printer, a PDF file whose place the operator is told.
void PrintGrid(CBGridCore& grid, QWidget* parent = nullptr);
// The PDF file used when there is no printer.
QString gridPrintFallbackPath();
