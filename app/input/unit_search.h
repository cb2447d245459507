#pragma once
// Finding a unit of a data-entry window by its code, as typed into the unit
// box: the text is sought on the unit list's code order, and a shorter text
// finds the first code that begins with it.
#include <string>

class INPUTKnl;

namespace zemb {

// Seeks the code (GB2312, blanks at both ends ignored) from the first unit
// on. True when a unit was found: the unit list stands on it and the kernel
// has made it its current unit. False for an empty text or no such code:
// the unit list and the kernel stay on the unit they stood on. The search is
// answered by the unit list's code index (no walk over the units).
bool findUnitByCode(INPUTKnl& knl, const std::string& code);

}  // namespace zemb
