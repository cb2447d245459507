#pragma once
// TFXItemForm "分析表宾栏项编辑": edits one column item, the current record of
// the item list's COL.DBF. Mode 0 edits the current item and moves through
// the items, mode 1 fills an appended record (and offers the batch
// definition), mode 2 fills an inserted one.
#include "analysis/fxdef/col_items.h"

#include <QDialog>

#include <string>
#include <vector>

class Data4;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace quelvora {

class TFXItemForm : public QDialog {
  Q_OBJECT

 public:
  explicit TFXItemForm(int mode, QWidget* parent = nullptr);

  QLineEdit* ItemNameEdit;
  QGroupBox* LMDGroupBox3;
  QComboBox* YearListBox;
  QComboBox* TabListBox;
  QComboBox* QiListBox;
  QGroupBox* LMDGroupBox1;
  QGroupBox* RadioCell;
  QButtonGroup* RadioCellGroup;
  QLineEdit* RowEdit;
  QLineEdit* ColEdit;
  QComboBox* otherList;
  QLineEdit* ComputeEdit;
  QPushButton* MULTI;
  QGroupBox* LMDGroupBox2;
  QLineEdit* biao_Shuzhi;
  QLineEdit* dataLen;
  QComboBox* user_Shuzhi;
  QLineEdit* dataDec;
  QPushButton* CloseButton;
  QPushButton* CancelButton;
  QPushButton* TopButton;
  QPushButton* BottomButton;
  QPushButton* NextButton;
  QPushButton* PrevButton;

  std::string box;
  bool ok = false;

  int PrepareItemForm();
  int LoadYearTables(const std::string& year);
  // entry: index into the year's tables, -1 for none.
  void SelectTable(int entry, int row, int col, bool refresh);
  void SelectOtherItem();
  void SetSourceControls();
  bool CheckComputeFormula(const std::string& text);
  int SaveItem();
  void LoadItem();
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrev();

  void YearListBoxChange();
  void TabListBoxChange();
  void CloseButtonClick();
  void CancelButtonClick();
  void MULTIClick();

  // What the batch definition takes from the editor.
  int itemSource() const;
  const SourceTable* currentTable() const;
  const std::string& currentYear() const { return curYear_; }
  char dataSource() const { return dsource_; }
  const std::string& boxPath() const { return boxPath_; }

 private:
  // The leave steps of the fields (false: refused, the focus goes back).
  bool RowEditExit();
  bool ColEditExit();
  bool fieldExit(QLineEdit* edit);
  void refuse(const char* message);
  void rebuildName();
  void showColumnNumbers(int col);
  // The year chosen in YearListBox, as YEAR.DBF holds it ("" for none).
  std::string chosenYear() const;
  void move(int where);  // 0 first, 1 previous, 2 next, 3 last

  int mode_;
  char dsource_ = '2';
  Data4* reg_ = nullptr;
  Data4* col_ = nullptr;
  std::string boxPath_;
  std::vector<std::string> years_;
  std::string curYear_;
  std::vector<SourceTable> tables_;
  int curTable_ = -1;
  SourceDefinition def_;
  QStringList periods_;
};

// Runs the editor on the item list's current record. False when the registry
// is empty (after a beep), when it could not be prepared, or when it was
// cancelled; true when confirmed, and always in mode 0.
bool ShowFXItemForm(int mode, const std::string& box);

}  // namespace quelvora
