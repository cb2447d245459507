#pragma once
// TGuQIInitForm "期别过录表初始化": the settings of a transcription by period
// (the table row transcribed and whether a total row is included). OK
// re-reads the current table row and checks the row number against it; the
// dialog closes only once OK has accepted the values.
#include "platform/ui/values_dialog.h"

#include <optional>

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace quelvora {

struct GuoluPeriodSettings {
  int rowNumber = 1;
  int totalsFlag = 1;
};

class TGuQIInitForm : public ui::ValuesDialog {
  Q_OBJECT

 public:
  explicit TGuQIInitForm(QWidget* owner);

  QSpinBox* whatRowInput;
  QCheckBox* haveBaseTotal;  // "包含总计行"
  QPushButton* OKButton;

  void OKButtonClick();
  GuoluPeriodSettings settings() const { return settings_; }

 private:
  GuoluPeriodSettings settings_;
};

// Shows the dialog modally until its values are accepted and hands them
// back; nullopt only when the dialog went without OK (its owner closing).
std::optional<GuoluPeriodSettings> ShowGuQIInitForm();

}  // namespace quelvora
