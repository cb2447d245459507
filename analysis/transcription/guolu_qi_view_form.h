#pragma once
// TGuoluQIViewForm: a transcription by period shown in the report table's
// own layout. Every page is one unit of <work>/VMSELE.DBF; it lists the
// chosen table row for every period of the year (and the year's total when
// asked), from <work>/VTTAL.DBF.
#include "analysis/result/fx_view_form.h"

namespace quelvora {

class TGuoluQIViewForm : public TFXViewForm {
  Q_OBJECT

 public:
  // BaseTableMode becomes 1.
  TGuoluQIViewForm(QWidget* owner, int rowNumber, int totalsFlag);

  // 1 when the view is ready to be shown, 0 after a message.
  int PrepareView() override;

  int rowNumber;
  int totalsFlag;
};

// Rows of a transcription by period of the table: its periods in the year
// by the code's first letter (A 1, B 2, C 4, D 12, any other 1), plus one
// with the total row.
int guoluPeriodRows(const std::string& tableCode, int totalsFlag);

}  // namespace quelvora
