#pragma once
// The data-entry window "数据录入" (TInputWindow): the layout control fills
// the window with a record grid over the period's data kernel in its data
// area; a toolbar moves from unit to unit (saving the unit and its status on
// every move), computes, checks and exchanges the data. The deciding work
// lies in unit_status.h and formula_run.h; the window only wires it.
#include "platform/ui/operation_guard.h"

#include "platform/ui/close_path_dialog.h"

#include <QDialog>
#include <memory>
#include <string>
#include <string_view>

class Data4;
class INPUTKnl;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TCBETAB;
class TCBGrid;
class diskTab;

namespace zemb {

class TInputWindow : public ui::ClosePathDialog {
  Q_OBJECT
 public:
  explicit TInputWindow(QWidget* owner = nullptr);
  ~TInputWindow() override;

  // 1 when the window may be shown, 0 after a message.
  int prepareBase(diskTab& def);
  // The preparation of the window's kind (base entry: prepareBase over the
  // current table definition); the comprehensive and browse windows have
  // their own.
  virtual int prepare();
  // The browses of the base and the comprehensive direct-report stores of
  // the period (store_view.cpp): nothing typed, computed or checked.
  int prepareSDC(diskTab& def);
  int prepareMDC(diskTab& def);

  // What the window offers besides looking at the values and moving through
  // the units with the four unit buttons. Each kind of window says it once,
  // before it is prepared (preparing reads it); what it does not offer is
  // switched off as it is shown, and nothing else switches it on again.
  struct Offers {
    // The grid edits, the item boxes open, and a unit move writes the
    // unit's STAT. Without it the values change only by computing.
    bool typing = true;
    bool computing = true;     // "&C.公式计算"
    bool checking = true;      // "&K.表内校核"
    bool choosingUnit = true;  // the unit box and "&B.完成情况"
  };
  Offers offers;

  // Shows the window until it closes, sized to its form (the layout's
  // table and text boxes with a margin, under the toolbar) and centred;
  // maximised when the form needs more than the screen.
  void execFitted();
  // The same with the aggregation's condition (when not blank) written into
  // the layout above the table.
  void execWithCondition(std::string_view condition);

  // Writes the grid's pending edit and the unit's STAT; false when the edit
  // was refused (the unit then stays current).
  bool saveUnit();
  void showUnit();
  void moveUnit(int step);
  void firstUnit();
  void lastUnit();

  // The calculation formulas after the question "计算所有填报单位的数据吗?":
  // "是" every unit, "否" the current unit.
  virtual void compute();
  // 0 when the unit judged last is unbalanced, 1 otherwise or when cancelled.
  virtual int checkTable(int silent);
  // Runs when the window closes, however it is closed, after the grid's
  // pending edit was written; nothing here.
  virtual void afterInput() {}

  QPushButton* ComputeButton = nullptr;
  QPushButton* EQUButton = nullptr;
  QPushButton* DataOutButton = nullptr;
  QPushButton* SetupButton = nullptr;
  QPushButton* PrintButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QLineEdit* unitInput = nullptr;
  QPushButton* UnitButton = nullptr;
  QToolButton* TopButton = nullptr;
  QToolButton* PrevButton = nullptr;
  QToolButton* NextButton = nullptr;
  QToolButton* BottomButtn = nullptr;
  QWidget* Panel = nullptr;

  std::unique_ptr<INPUTKnl> knl;
  TCBGrid* grid = nullptr;  // owned by the layout control
  TCBETAB* tab = nullptr;
  diskTab* def = nullptr;
  int period = 0;
  // The window's buttons, their keys, the unit moves and the unit box run
  // one at a time: nothing the operator types ahead of a dialog starts a
  // second operation inside the first, nor closes the window under it.
  ui::OperationGuard operations;

 private:
  // saveUnit's commit is running: a cell stored inside it goes to the disk
  // with that commit.
  bool savingUnit_ = false;

 public slots:
  // The unit box (unit_box.cpp): the focus coming in shows the unit's code;
  // leaving it (or Enter) goes to the unit whose code was typed, true when
  // the box names the current unit afterwards.
  void unitInputEnter();
  bool unitInputExit();
  void PrevButtonClick() { moveBy(-1); }
  void NextButtonClick() { moveBy(1); }
  void TopButtonClick() { moveBy(-2); }
  void BottomButtnClick() { moveBy(2); }
  void ComputeButtonClick();
  void EQUButtonClick();
  void DataOutButtonClick();
  void SetupButtonClick();
  void UnitButtonClick();
  void PrintButtonClick();
  void CloseButtonClick();

 protected:
  // compute, where "否" computes nothing when noLeavesValues (the values
  // stay as they are).
  void computeAsking(bool noLeavesValues);
  // Every way of closing ends here: the pending edit, then afterInput.
  void done(int result) override;
  // The title bar's close waits for the running operation, then saves the
  // unit shown as the close button does; Esc presses the close button.
  bool canClose() override;

 private:
  // Switches off what offers leaves out.
  void applyOffers();
  void watchUnitBox();
  void unwatchUnitBox();
  // -1/+1 one unit, -2 the first, +2 the last.
  void moveBy(int how);
  // The completion window, then the unit chosen there.
  void showCompletion();
  std::string unitField(int j) const;
};

// The check options dialog "表内校核" (TEQUSetForm).
class TEQUSetForm : public QDialog {
  Q_OBJECT
 public:
  explicit TEQUSetForm(QWidget* owner = nullptr);
  QRadioButton* options[3] = {};
  QCheckBox* whenStop = nullptr;
  QPushButton* StartButton = nullptr;
  QPushButton* CancelButton = nullptr;
  bool started = false;
};

// The options chosen (1, 2 or 4, plus 8 to stop at the first unbalanced
// unit), -1 when cancelled.
int runEQUSet();

// The launcher of "&D.基层表处理": the refusals, the period, the window, the
// table status after it closed. The table list stands on the table.
void runBaseInput(Data4* tableList);

// The base data of the yearly report (period 0), read-only; for the yearly
// report's settings window (store_view.cpp).
void runYearBaseInput();
// The browses of the direct-report stores of a period, for the
// direct-report hubs (store_view.cpp). Neither writes any table status.
void runSDCView(int period);
void runMDCView(int period);

}  // namespace zemb
