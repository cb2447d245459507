#pragma once
// The HTML export of a data-entry face: one table with the layout's head
// (every cell above the top-left cell's bottom edge, with its row and column
// spans), the label row and one row per data row of the current unit (stub
// text, sequence number, values or fixed texts). The page is GB2312 and says
// so; every text is escaped.
#include <optional>
#include <string>
#include <string_view>

class INPUTKnl;
class TCBETABModel;

// The page's bytes; none when the layout hosts no grid (edit mode) or has no
// cells.
std::optional<std::string> turnTableHtml(const TCBETABModel& model, INPUTKnl* kernel);

// The text with &, <, >, " and ' written as entities (GB2312 pairs never hold
// those bytes, so the text passes through unchanged otherwise).
std::string htmlEscape(std::string_view text);
