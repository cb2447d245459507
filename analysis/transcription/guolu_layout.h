#pragma once
// What the two transcription views change in a loaded report layout: the
// supplementary-item boxes go, the text boxes below the table are emptied
// (by unit) or removed (by period), and the reporting-unit label above the
// table names the table row transcribed.
#include <string>

class TCBETAB;

namespace quelvora {

void removeItemBoxes(TCBETAB& tab);
// Text boxes whose top lies below the table's bottom edge (after GetRect):
// their text is cleared, or the boxes are removed when remove is set.
void clearBoxesBelowTable(TCBETAB& tab, bool remove);
// Every text box whose text is exactly "填报单位:" gets "甲 栏: <rowName>"
// (rowName GB2312).
void showTranscribedRow(TCBETAB& tab, const std::string& rowName);
// The name (GB2312) of row rowNumber (from 1) of the current table
// definition's row list, read for this; empty when there is no such row.
std::string transcribedRowName(int rowNumber);

}  // namespace quelvora
