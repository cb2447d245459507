#pragma once
// The chart of a block of rows and items of a result table.
#include "platform/dbf/dbf.h"

namespace quelvora {

// Asks for the range of rows and items and shows their chart; the data
// file's current record is kept.
void ShowFXChartForm(Data4* data);

}  // namespace quelvora
