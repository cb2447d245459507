#pragma once
// TFXSetForm "数据提取初始设置": the settings of one fetch, stored in the
// current registry row before the request goes out: rows per result page,
// whether the result starts with a total row, and the order of the units.
// It always opens with the defaults (30, checked, physical order). Its only
// way out is OK: the title bar has no close and Esc does nothing.
#include "analysis/result/build_pages.h"
#include "platform/ui/values_dialog.h"

class Data4;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace quelvora {

class TFXSetForm : public ui::ValuesDialog {
  Q_OBJECT

 public:
  TFXSetForm(QWidget* owner, Data4* registry);

  QGroupBox* LMDGroupBox1;
  QSpinBox* rowNumInput;
  QCheckBox* haveTotalRow;
  QGroupBox* codeSort;
  QRadioButton* codeSortItems[3];
  QPushButton* OKButton;

  // PAGEROW, HAVETOTAL and SORTMODE of the current registry record from
  // the dialog, written to the file at once.
  void SaveSettings();
  void OKButtonClick();
  // The chosen item of codeSort, 0..2.
  int codeSortIndex() const;

 private:
  Data4* registry_;
  QButtonGroup* sortGroup_;
};

// Shows the dialog over the registry's current record; 1 whatever was done.
int ShowFXSetForm(Data4* registry);

}  // namespace quelvora
