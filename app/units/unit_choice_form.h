#pragma once
// The two unit-choice forms: "基层填报单位选择" (TBaseChoiceForm) and
// "综合表填报单位选择" (TCompForm). The register of units above, the units of
// this table and period below, each in a record grid where Insert marks a
// unit. The forms only show; UnitChoice decides.
#include "app/units/unit_choice.h"

#include "platform/ui/close_path_dialog.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QCheckBox;
class QGroupBox;
class QMenu;
class QPushButton;
class TCBGrid;

namespace zemb {

class TUnitChoiceForm : public ui::ClosePathDialog {
  Q_OBJECT

 public:
  // tableGrid: the main window's table-list grid (its file is the table list).
  TUnitChoiceForm(UnitKind kind, int period, TCBGrid* tableGrid, QWidget* owner = nullptr);
  ~TUnitChoiceForm() override;

  // Prepares the files and the grids over the current table of def. 1 when
  // the form can be shown.
  int prepare(diskTab& def);

  UnitChoice choice;
  TCBGrid* tableListGrid = nullptr;
  diskTab* tableDef = nullptr;

  QGroupBox* LMDGroupBox1 = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* transRecordButton = nullptr;
  QPushButton* transAllButton = nullptr;
  QPushButton* FilterButton = nullptr;
  QPushButton* locateButton = nullptr;
  QGroupBox* LMDGroupBox2 = nullptr;
  QWidget* Panel2 = nullptr;
  QPushButton* DelButton = nullptr;
  QPushButton* deleAllButton = nullptr;
  QPushButton* OtherButton = nullptr;
  QPushButton* CLoseButton = nullptr;
  QCheckBox* QICheck = nullptr;
  TCBGrid* registerGrid = nullptr;
  TCBGrid* listGrid = nullptr;

 public slots:
  void transRecordButtonClick();
  void transAllButtonClick();
  void DelButtonClick();
  void deleAllButtonClick();
  void FilterButtonClick();
  void locateButtonClick();
  void OtherButtonClick();
  void CLoseButtonClick();

 protected:
  void closing() override;
  // Runs the dialog "填报单位来自他表" on this list; 1 when units may have
  // been added.
  int takeFromOtherTable();
  void refreshList(bool toLast);

 private:
  void buildControls();
};

class TBaseChoiceForm : public TUnitChoiceForm {
  Q_OBJECT
 public:
  TBaseChoiceForm(int period, TCBGrid* tableGrid, QWidget* owner = nullptr)
      : TUnitChoiceForm(UnitKind::Base, period, tableGrid, owner) {}
};

class TCompForm : public TUnitChoiceForm {
  Q_OBJECT
 public:
  TCompForm(int period, TCBGrid* tableGrid, QWidget* owner = nullptr);

  // Double-click in the list: on the HZ column, a menu of the two
  // aggregation flags at the current cell.
  void showAggregationMenu();
  void setAggregation(int tag);
  QPointer<QMenu> aggregationMenu;
};

// The launchers of the main window's buttons "&W.选基层单位" and "&L.选综合单位":
// the current table of the table-list grid, its period, the form.
void runBaseChoice(TCBGrid* tableGrid);
void runCompChoice(TCBGrid* tableGrid);

}  // namespace zemb
