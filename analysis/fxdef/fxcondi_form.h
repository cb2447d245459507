#pragma once
// TFXCondiForm "分析表甲栏条件定义": the row conditions of the current
// analysis table (ROW.DBF) in an editing grid, with the data box's code
// library (ICODE.DBF) beside it, browsed by classification variable and
// level. A condition is stored only when it compiles.
#include "data/classify/op_code.h"
#include "platform/dbf/dbf.h"
#include "platform/ui/close_path_dialog.h"

#include <string>

class QComboBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QWidget;
class TCBGrid;

namespace quelvora {

// Every way out (its close button, Esc, the title bar) is the close event,
// which the condition grid hears first: a condition still being typed is
// checked and stored as leaving its cell does, or keeps the form open.
class TFXCondiForm : public ui::ClosePathDialog {
  Q_OBJECT

 public:
  TFXCondiForm(Data4* registry, QWidget* parent = nullptr);
  ~TFXCondiForm() override;

  QGroupBox* LMDGroupBox1;
  QComboBox* IVAR;
  QWidget* Panel1;
  QPushButton* NextRank;
  QPushButton* PrevRank;
  QGroupBox* LMDGroupBox2;
  QWidget* Panel2;
  QPushButton* delItem;
  QPushButton* addItem;
  QPushButton* detail;
  QPushButton* OKButton;
  TCBGrid* codeGrid = nullptr;
  TCBGrid* condGrid = nullptr;
  QMenu* splitMenu = nullptr;
  OPCode opCode;
  std::string box;

  int OpenConditions();
  bool CheckCondition(int column, std::string& text);
  void ShowSplitMenu();
  void SplitMenuClick(int tag);
  void DeleteCondition();
  void AppendCondition();
  void InsertCondition();
  void IVARChange(int index);
  void NextRankClick();
  void PrevRankClick();

  Data4* rows() const { return row_; }

 private:
  Data4* reg_;
  Code4 code4_;
  Data4* icode_ = nullptr;
  Data4* row_ = nullptr;
  std::string boxPath_;
};

void ShowFXCondiForm(Data4* registry, const std::string& box);

}  // namespace quelvora
