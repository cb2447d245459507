/*
 * Builds the by-period view: the base gets 0 rows per page, and prepareTranscription(true) sets
 * them from the table's frequency.
 */
#include "analysis/transcription/guolu_qi_view_form.h"

#include "data/system/process_values.h"

namespace quelvora {

TGuoluQIViewForm::TGuoluQIViewForm(QWidget* owner, int row, int totals)
    : TGuoluViewBase(owner, 0, row, totals) {
  BaseTableMode = 1;
}

int TGuoluQIViewForm::PrepareView() { return prepareTranscription(true); }

}  // namespace quelvora
