#pragma once
// What the two transcription views share: the report table's own layout
// over <work>/VTTAL.DBF (the rows) and <work>/VMSELE.DBF (the pages), in the
// result browser's window with its toolbar and page navigation. By unit
// every page lists one table row for as many units as a page holds; by
// period every page is one unit with the chosen row for each period.
#include "analysis/result/fx_view_form.h"

#include <string>

namespace quelvora {

class TGuoluViewBase : public TFXViewForm {
  Q_OBJECT
 public:
  int rowNumber;
  int totalsFlag;

  // The statistics over the data rows shown: by unit every unit of every
  // page, by period the periods of the unit shown without its 全年总计 row.
  void ToolbarButton972Click() override;

 protected:
  TGuoluViewBase(QWidget* owner, int rowsPerPage, int rowNumber, int totalsFlag);
  // Loads the layout and the two tables and shows the first page: 1 when
  // the view is ready, 0 after a message. By period the rows per page follow
  // the table's frequency, the text boxes below the table are removed rather
  // than emptied, and the kernel already stands on its first page.
  int prepareTranscription(bool byPeriod);

 private:
  bool byPeriod_ = false;
};

// Rows of a transcription by period of the table: its periods in the year
// by the code's first letter (A 1, B 2, C 4, D 12, any other 1), plus one
// with the total row.
int guoluPeriodRows(const std::string& tableCode, int totalsFlag);

}  // namespace quelvora
