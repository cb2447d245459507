#pragma once
// TGuoluViewForm: a transcription by unit shown in the report table's own
// layout. The result browser's window, toolbar and page navigation, over
// <work>/VTTAL.DBF (the rows, rows-per-page records for every page) and
// <work>/VMSELE.DBF (the pages): every page lists one table row for as many
// units as a page holds.
#include "analysis/transcription/guolu_view_base.h"

namespace quelvora {

class TGuoluViewForm : public TGuoluViewBase {
  Q_OBJECT

 public:
  // BaseTableMode becomes 0 for the comprehensive table (source 1), else 1.
  TGuoluViewForm(QWidget* owner, int rowsPerPage, int rowNumber, int source, int sortMode, int totalsFlag,
                 int period);

  // 1 when the view is ready to be shown, 0 after a message.
  int PrepareView() override;

  int source;
  int sortMode;
  int period;
};

}  // namespace quelvora
