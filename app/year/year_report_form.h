#pragma once
// Mode "Y": the yearly reports. TYearReportForm "浏览年报数据" shows the
// working year's table list; its button opens TYearReportSetForm "伪年报设置",
// where the operator chooses the data source and the periods to fold; after a
// fold the yearly window of that source opens for period 0.
#include "platform/dbf/dbf.h"

#include <QDialog>
#include <QWidget>
#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TCBGrid;
class diskTab;

namespace zemb {

class TYearReportForm : public QWidget {
  Q_OBJECT
 public:
  explicit TYearReportForm(QWidget* parent = nullptr);
  ~TYearReportForm() override;

  // Opens the working year and its table list and builds the grid and the
  // current table definition over it; false (the operator told why) when
  // the list cannot be opened.
  bool prepare();

  QGroupBox* LMDGroupBox1 = nullptr;
  QWidget* Panel = nullptr;
  QPushButton* ViewButton = nullptr;
  QPushButton* CloseButton = nullptr;
  TCBGrid* tableGrid = nullptr;
  Code4 code4;
  Data4* tableList = nullptr;
  std::unique_ptr<diskTab> tableDef;

 public slots:
  void ViewButtonClick();
};

class TYearReportSetForm : public QDialog {
  Q_OBJECT
 public:
  explicit TYearReportSetForm(QWidget* owner = nullptr);

  // The chosen data source (0 base, 1 comprehensive, 2 totals).
  int source() const;
  // The 1-based positions of the checked periods, ascending, at most 12.
  std::vector<int> chosenPeriods() const;

  QGroupBox* RadioDS = nullptr;
  std::vector<QRadioButton*> sources;
  QGroupBox* QICheck = nullptr;
  std::vector<QCheckBox*> periods;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

  // 1 when the yearly data were built; 0 when no period is checked or the
  // fold failed.
  int makeYearReport();

 public slots:
  void OKButtonClick();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void fillPeriods();
};

// The whole of mode "Y"; returns when TYearReportForm closes.
void runYearReport();
// Shows TYearReportSetForm modally over the current table.
void runYearReportSet(QWidget* owner = nullptr);

}  // namespace zemb
