#pragma once
// The label-row cell "甲" of a report table's layout: the cell that heads the
// stub column in the row of column labels ("甲", "序号", "1", "2", ...). The
// data area, the embedded stub column and the analysis units' labels are all
// found from it.
#include <cstdint>

class TCBETABModel;

// The slot of the first cell, in file order (the lines from the first, and
// for each line the cells hanging from it along their top chain), whose text
// with its blanks trimmed is "甲"; noSlot when there is none.
std::int32_t findLabelMarker(const TCBETABModel& layout);
