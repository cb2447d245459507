#pragma once
// The main window of ZEMB: the working year's table list and one button per
// processing function. Each launcher button hands the selected table to its
// feature; with an empty table list every launcher button only beeps. The
// window also holds the four filter texts the aggregations fill and read.
#include "app/main_buttons.h"
#include "platform/dbf/dbf.h"
#include "platform/ui/operation_guard.h"

#include <QWidget>
#include <array>
#include <memory>
#include <string>

class QGroupBox;
class QPushButton;
class TCBGrid;
class diskTab;

namespace zemb {

// Reads the install directory from the settings, the system record and the
// working year's paths, and finishes what a crash left half-written there;
// false (the operator told why) when there is no working year.
bool openWorkingYear();

// Opens the working year's table list in settings, makes it the list of a
// new current table definition (published as CurDiskTab) and shows it in a
// grid on panel with the texts of columns 3 to 5; false when the list cannot
// be opened. closeTableListGrid undoes it all.
bool openTableListGrid(Code4& settings, QWidget* panel, Data4*& list, std::unique_ptr<diskTab>& def,
                       TCBGrid*& grid);
void closeTableListGrid(Code4& settings, Data4*& list, std::unique_ptr<diskTab>& def, TCBGrid*& grid);

class TZEMBForm : public QWidget {
  Q_OBJECT

 public:
  explicit TZEMBForm(Launchers launchers = programLaunchers(), QWidget* parent = nullptr);
  ~TZEMBForm() override;

  // Opens the table list and builds the grid and the current table
  // definition over it; 1 when done, 0 when the list cannot be opened.
  int openTableList();

  // Records in the table list (0 when none is open).
  long tableRecordCount() const;

  // The button of a launcher.
  QPushButton* button(MainButtonId id) const { return launcherButtons_[id]; }

  QGroupBox* LMDGroupBox1 = nullptr;
  QWidget* Panel = nullptr;
  QPushButton* ChoiceBaseButton = nullptr;
  QPushButton* BaseInputButton = nullptr;
  QPushButton* BaseTotalButton = nullptr;
  QPushButton* ChoiceCompButton = nullptr;
  QPushButton* CompInputBtton = nullptr;
  QPushButton* CompTotalButton = nullptr;
  QPushButton* MakeUpREPButton = nullptr;
  QPushButton* BTCheckButton = nullptr;
  QPushButton* CompPackButton = nullptr;
  QPushButton* CompReceiveButton = nullptr;
  QPushButton* ZhiBaoButton = nullptr;
  QPushButton* CompZhibaoButton = nullptr;
  QPushButton* CloseButton = nullptr;

  // The table-list grid on Panel (none until the table list is open), the
  // window's own database settings, the open table list and the current
  // table definition built over it (published as CurDiskTab).
  TCBGrid* tableGrid = nullptr;
  Code4 code4;
  Data4* tableList = nullptr;
  std::unique_ptr<diskTab> tableDef;

  // Filter texts of the aggregations (at most 255 bytes each): cell
  // condition, classification condition, unit-code condition, description.
  std::string cellFilter;
  std::string classFilter;
  std::string unitFilter;
  std::string filterNote;

  // The window's launchers run one at a time (a launcher's modal windows
  // included); the close button waits for the running one too.
  ui::OperationGuard operations;

 public slots:
  void ChoiceBaseButtonClick() { launch(btChoiceBase); }
  void BaseInputButtonClick() { launch(btBaseInput); }
  void BaseTotalButtonClick() { launch(btBaseTotal); }
  void ChoiceCompButtonClick() { launch(btChoiceComp); }
  void CompInputBttonClick() { launch(btCompInput); }
  void CompTotalButtonClick() { launch(btCompTotal); }
  void MakeUpREPButtonClick() { launch(btMakeUpREP); }
  void BTCheckButtonClick() { launch(btBTCheck); }
  void CompPackButtonClick() { launch(btCompPack); }
  void CompReceiveButtonClick() { launch(btCompReceive); }
  void ZhiBaoButtonClick() { launch(btZhiBao); }
  void CompZhibaoButtonClick() { launch(btCompZhibao); }
  void CloseButtonClick();

 protected:
  // The window does not close under a running operation.
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildControls();
  void FormCreate();
  void launch(MainButtonId id);

  Launchers launchers_;
  std::array<QPushButton*, launcherButtonCount> launcherButtons_{};
};

}  // namespace zemb
