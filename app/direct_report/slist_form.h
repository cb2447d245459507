#pragma once
// "基层填报单位管理" over the base direct-report store: one record per store
// unit (its first row's register attributes) in the work list
// TEMP\SLIST.DBF, shaped like the register; the classification codes are
// corrected in the grid (checked against the code lists, F2 or a wrong code
// opens the picker) or in the one-unit editor, and written back into the
// first row of each unit's block of SDC.DBF when the window has closed.
#include "app/direct_report/code_lists.h"

#include "platform/ui/close_path_dialog.h"

#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class StagedFiles;
class TCBGrid;

class TSlistForm : public ui::ClosePathDialog {
  Q_OBJECT

 public:
  explicit TSlistForm(int period, QWidget* owner = nullptr);
  ~TSlistForm() override;

  // Builds TEMP\SLIST.DBF from the store of the current table's period; 0
  // when the period has no store or a file cannot be read or written.
  int buildList();
  // Opens the code lists and the work list and builds the grid (QDialog
  // has its own open()); 0 when one
  // cannot be opened or the code lists are empty.
  int openList();
  // The work list's attributes into the first row of each unit of SDC.DBF,
  // through a file beside it. The codes corrected for this installation's
  // own units (store rows under its own PARENT) also go into its register
  // SLIST.DBF, from which every refresh of the store rebuilds those rows,
  // so a package built later carries them. Both files are replaced
  // together; false (told) when they cannot be written, both then
  // unchanged.
  bool writeBack();
  // Whether the window may close: asks when any attribute is blank.
  bool checkComplete();
  // Leaving a classification cell with a code no code of the variable
  // begins with: the beep and the picker, and the cursor stays.
  bool leaveCell(int column, std::string& value);
  void replaceInvalidCode(int column);
  void pickCode(int column);
  void showStatus();
  void bindCodeLists();

  QGroupBox* GroupBox = nullptr;  // "基层直报单位列表"
  QWidget* Panel1 = nullptr;
  QLabel* Panel2 = nullptr;
  QLabel* Panel3 = nullptr;
  TCBGrid* grid = nullptr;
  QPushButton* DelButton = nullptr;
  QPushButton* AppendButton = nullptr;
  QPushButton* InsertButton = nullptr;
  QPushButton* EditButton = nullptr;
  QPushButton* LocateButton = nullptr;
  QPushButton* PrintButton = nullptr;
  QPushButton* CloseButton = nullptr;

 public slots:
  void EditButtonClick();
  void LocateButtonClick();
  void PrintButtonClick();
  void CloseButtonClick();

 protected:
  // Every way out (close button, title bar, Esc) asks checkComplete.
  bool canClose() override;

 private:
  // The variable whose letter begins the column's field name, -1 when none.
  int variableOfColumn(int column) const;
  // Runs the picker for the column's variable; 1 with the code after OK.
  int runPicker(int column, std::string& chosen);
  // Stages the register with the codes changed for the own units; false
  // when it cannot be read or written.
  bool correctRegister(Code4& settings, StagedFiles& staged, Data4* list);
  // Column widths that show what the columns hold.
  void fitColumnWidths();

  int period_;
  // Per work-list record, in order: the PARENT of its store rows and the
  // record as built (what the operator changed is what differs from it).
  std::vector<std::string> parents_;
  std::vector<std::string> builtRecords_;
  std::string storePath_;
  std::string listPath_;
  int rowsPerUnit_ = 1;
  Code4 settings_;
  CodeLists lists_;
  Data4* list_ = nullptr;
};

// The hub's "&G.修改单位属性" for the period.
void runSlist(int period);
