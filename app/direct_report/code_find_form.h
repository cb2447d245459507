#pragma once
// The code picker "检索项代码查询": a variable's codes level by level (下一级
// goes under the current code, 上一级 back up), one chosen with 确定.
#include "data/classify/op_code.h"

#include <QDialog>

class Data4;
class QGroupBox;
class QPushButton;
class TCBGrid;

class TCodeFindForm : public QDialog {
  Q_OBJECT

 public:
  TCodeFindForm(Data4* icode, int varIndex, QWidget* owner = nullptr);
  ~TCodeFindForm() override;
  // Shows the variable's first-level codes; true when there is one.
  bool prepare();

  int result = 0;
  QWidget* Panel1 = nullptr;
  TCBGrid* grid = nullptr;
  QGroupBox* groupBox = nullptr;  // "检索代码库"
  QPushButton* NextRank = nullptr;
  QPushButton* PrevRank = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

 public slots:
  void NextRankClick();
  void PrevRankClick();
  void OKButtonClick();
  void CancelButtonClick();

 private:
  Data4* icode_;
  int varIndex_;
  OPCode walk_;
};

// Runs the picker over the variable (when it has first-level codes) and
// copies IB02 of ICODE's current record into chosen; 1 when OK was pressed.
int runCodeFind(Data4* icode, int varIndex, std::string& chosen);
