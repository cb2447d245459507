#pragma once
// The statistics of a result table: sum, mean, standard deviation, maximum
// and minimum of every column item over the data rows, and the matrix of
// correlation coefficients between the items.
#include "platform/dbf/dbf.h"

namespace quelvora {

// Shows the statistics of the current kernel's result table. `registry` is
// the analysis-table registry positioned on the table shown, or null for a
// transcription view (whose first record always counts as a total row).
void ShowStatViewForm(Data4* registry);

}  // namespace quelvora
