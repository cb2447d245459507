#pragma once
// Checks the invariants of a layout model's line and cell graph, which the
// drawing and editing operations rely on when they walk lines and chains,
// and returns every breach found as a text (empty when the model is sound):
//  - the lines form one list ordered by y and, within one y, left to right;
//    the first line has no cells above, the last none below and spans the
//    table's width;
//  - each line's cells below (firstBelow, nextTop) and above (firstAbove,
//    nextBottom) run left to right, touch, cover the segment exactly, name
//    the line as their topLine / bottomLine, sit at its y, and have matching
//    backward links;
//  - every used pool slot is in exactly one top chain and one bottom chain,
//    its topLine above its bottomLine, and is not empty; no chain reaches a
//    free slot.
// The layout reader refuses a file whose loaded model breaks any of them.
#include "tables/layout/layout_model.h"

#include <string>
#include <vector>

std::vector<std::string> layoutInvariantProblems(const TCBETABModel& model);
