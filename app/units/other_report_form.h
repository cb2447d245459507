#pragma once
// The dialog "填报单位来自他表": a year, a table of that year and a period; the
// units of that table's list, all or the marked ones, are added to the
// caller's list. OtherReportCopy decides.
#include "app/units/other_report.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TCBGrid;

namespace zemb {

class TOtherReportForm : public QDialog {
  Q_OBJECT

 public:
  TOtherReportForm(UnitKind kind, Data4* callerList, Data4* mainTableList, QWidget* owner = nullptr);
  ~TOtherReportForm() override;

  int prepareBase() { return prepare(); }
  int prepareComp() { return prepare(); }
  int result = 0;

  OtherReportCopy copy;
  QGroupBox* LMDGroupBox1 = nullptr;
  QWidget* Panel1 = nullptr;
  QLabel* LMDSimpleLabel1 = nullptr;
  QLabel* LMDSimpleLabel2 = nullptr;
  QComboBox* yearChoice = nullptr;
  QComboBox* timeChoice = nullptr;
  QGroupBox* LMDGroupBox2 = nullptr;
  QWidget* Panel2 = nullptr;
  QPushButton* dispUnit = nullptr;
  QRadioButton* choiceAllUnits = nullptr;  // "全部单位"
  QRadioButton* choiceSomeUnits = nullptr;  // "部分单位"
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  TCBGrid* tableGrid = nullptr;
  TCBGrid* unitGrid = nullptr;

 public slots:
  void yearChoiceChange();
  void timeChoiceChange();
  void dispUnitClick();
  void tableMoved();
  void OKButtonClick();
  void CancelButtonClick();

 private:
  int prepare();
  void fillPeriods();
  void buildControls();
};

// Run the dialog over the caller's list; 1 after OK, else 0.
int runOtherReportBase(Data4* callerList, Data4* mainTableList, QWidget* owner = nullptr);
int runOtherReportComp(Data4* callerList, Data4* mainTableList, QWidget* owner = nullptr);

}  // namespace zemb
