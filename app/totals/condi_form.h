#pragma once
// The filter dialogs of the aggregations. "汇总过滤条件定义" (TCondiForm, base
// and direct-report aggregation) takes a classification condition, a cell
// condition, a unit-code condition and a description, with a browser of
// the classification codes beside them; "综合单位汇总过滤条件定义"
// (TCompCondiForm, comprehensive aggregation) takes the cell and unit-code
// conditions and the description. OK accepts only conditions that compile.
#include "app/totals/total_filters.h"
#include "data/classify/op_code.h"
#include "platform/dbf/dbf.h"

#include <QDialog>
#include <optional>
#include <string>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TCBGrid;

namespace zemb {

// What the conditions are checked against: the data file a cell condition
// is parsed over, the table's size, and the file the run compiles the
// unit-code condition over, so that OK accepts exactly the conditions the
// run can use.
struct CondiContext {
  std::string dataPath;
  int rowCount = 0;
  int colCount = 0;
  std::string unitCodePath;
};

// The checks of OK, each showing its own message: a blank text passes.
bool cellConditionValid(const std::string& text, Data4* data, int rowCount, int colCount);
// A unit-code condition must name a comparison and parse over data.
bool unitConditionValid(const std::string& text, Data4* data);

class TCondiFormBase : public QDialog {
  Q_OBJECT
 public:
  TCondiFormBase(const CondiContext& context, QWidget* owner);
  ~TCondiFormBase() override;

  QLineEdit* inputDVar = nullptr;  // 单元格条件
  QLineEdit* inputCode = nullptr;  // 单位代码条件
  QLineEdit* inputHz = nullptr;    // 条件汉字含义
  QPushButton* LMDButton1 = nullptr;
  QPushButton* LMDButton2 = nullptr;
  int accepted_ = 0;

  // The text typed into a box, as GB2312 (the boxes take at most 255 bytes
  // each), taken as every box's text is (keptBytes); nullopt, never an
  // emptied text, when it holds a character GB2312 lacks. OK refuses such a
  // text, naming the character, so an accepted form's texts all encode.
  std::optional<std::string> textOf(QLineEdit* edit) const;

 public slots:
  virtual void LMDButton1Click();
  void LMDButton2Click();

 protected:
  // Opens the files the conditions are parsed over; 0 when one cannot be.
  int prepareData();
  virtual bool validate();
  QLineEdit* addEdit(const char* caption, const char* name);

  CondiContext context_;
  Code4 code4_;
  Data4* data_ = nullptr;
  Data4* unitData_ = nullptr;  // the unit-code condition's file
  QWidget* edits_ = nullptr;
};

class TCondiForm : public TCondiFormBase {
  Q_OBJECT
 public:
  explicit TCondiForm(const CondiContext& context, QWidget* owner = nullptr);
  ~TCondiForm() override;
  // Opens ICODE.DBF and the data file and shows the first variable's first
  // level; 0 when a file cannot be opened (the form is then not shown).
  int prepare();

  QGroupBox* codeGroup = nullptr;  // 检索代码库
  QComboBox* IVAR = nullptr;
  QPushButton* NextRank = nullptr;
  QPushButton* PrevRank = nullptr;
  QWidget* codePanel = nullptr;
  TCBGrid* codeGrid = nullptr;
  QLineEdit* inputCondition = nullptr;  // 检索项条件
  OPCode walk;

 public slots:
  void IVARChange(int index);
  void NextRankClick();
  void PrevRankClick();

 protected:
  bool validate() override;

 private:
  Data4* icode_ = nullptr;
};

class TCompCondiForm : public TCondiFormBase {
  Q_OBJECT
 public:
  explicit TCompCondiForm(const CondiContext& context, QWidget* owner = nullptr);
  int prepare() { return prepareData(); }
};

// Shows TCondiForm; 1 with the four texts copied into filters when closed
// with OK, 0 when cancelled or when it could not be prepared (the texts are
// then untouched).
int runCondi(const CondiContext& context, TotalFilters& filters);
// Shows TCompCondiForm; 1 with the cell and unit-code conditions and the
// description copied, else 0.
int runCompCondi(const CondiContext& context, TotalFilters& filters);

}  // namespace zemb
