#pragma once
// TGuoluQIViewForm: a transcription by period shown in the report table's
// own layout. Every page is one unit of <work>/VMSELE.DBF; it lists the
// chosen table row for every period of the year (and the year's total when
// asked), from <work>/VTTAL.DBF.
#include "analysis/transcription/guolu_view_base.h"


namespace quelvora {

class TGuoluQIViewForm : public TGuoluViewBase {
  Q_OBJECT

 public:
  // BaseTableMode becomes 1.
  TGuoluQIViewForm(QWidget* owner, int rowNumber, int totalsFlag);

  // 1 when the view is ready to be shown, 0 after a message.
  int PrepareView() override;
};

}  // namespace quelvora
