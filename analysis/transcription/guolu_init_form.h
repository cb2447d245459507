#pragma once
// TGuoLuInitForm "固定过录表初始化": the settings of a transcription by unit
// (rows per page, the table row transcribed, comprehensive or base table,
// the order of the units, whether the base totals are included). OK checks
// them against the current table definition; the dialog closes only once
// OK has accepted them.
#include "platform/ui/values_dialog.h"

#include <optional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace quelvora {

struct GuoluUnitSettings {
  int rowsPerPage = 30;
  int rowNumber = 1;
  int source = 1;    // 1 comprehensive table, 0 base table
  int sortMode = 3;  // 1 unit code, 2 unit name, 3 physical order
  int totalsFlag = 0;
};

class TGuoLuInitForm : public ui::ValuesDialog {
  Q_OBJECT

 public:
  explicit TGuoLuInitForm(QWidget* owner);

  QSpinBox* rowNumInput;
  QSpinBox* whatRowInput;
  QGroupBox* comTable;
  QRadioButton* comTableItems[2];  // 来自综合表, 来自基层表
  QGroupBox* codeSort;
  QRadioButton* codeSortItems[3];
  QCheckBox* haveBaseTotal;
  QPushButton* OKButton;

  // Checks the values (each failed check beeps and shows its message); when
  // all pass, takes them and closes the dialog.
  void OKButtonClick();
  GuoluUnitSettings settings() const { return settings_; }

 private:
  QButtonGroup* sourceGroup_;
  QButtonGroup* sortGroup_;
  GuoluUnitSettings settings_;
};

// Shows the dialog modally until its values are accepted and hands them
// back; nullopt only when the dialog went without OK (its owner closing).
std::optional<GuoluUnitSettings> ShowGuoLuInitForm();

}  // namespace quelvora
