/*
 * Builds the by-unit view: the base gets the chosen rows per page. PrepareView loads it with
 * prepareTranscription(false), which goes through FirstPage.
 */
#include "analysis/transcription/guolu_view_form.h"

#include "data/system/process_values.h"

namespace quelvora {

TGuoluViewForm::TGuoluViewForm(QWidget* owner, int rows, int row, int src, int sort, int totals, int qi)
    : TGuoluViewBase(owner, rows, row, totals), source(src), sortMode(sort), period(qi) {
  BaseTableMode = source == 1 ? 0 : 1;
}

int TGuoluViewForm::PrepareView() { return prepareTranscription(false); }

}  // namespace quelvora
