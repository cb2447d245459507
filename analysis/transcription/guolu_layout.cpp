/*
 * Edits a loaded report layout for the transcription views and looks up the stub name of the row
 * being transcribed. Each function stands on its own. clearBoxesBelowTable calls GetRect first, so
 * tableRect matches the current layout before any box is compared with its bottom edge.
 */
#include "analysis/transcription/guolu_layout.h"

#include "platform/text/gb2312.h"
#include "tables/control/cbetab.h"
#include "tables/definition/disk_tab.h"

#include <algorithm>

namespace quelvora {

void removeItemBoxes(TCBETAB& tab) { tab.itemBoxes.clear(); }

void clearBoxesBelowTable(TCBETAB& tab, bool remove) {
  tab.GetRect();
  // A null box pointer never counts as below the table, so it is neither removed nor touched.
  const auto below = [&](const std::unique_ptr<bx>& b) { return b && b->top > tab.tableRect.bottom; };
  if (remove) {
    std::erase_if(tab.textBoxes, below);
    return;
  }
  for (auto& b : tab.textBoxes)
    if (below(b)) b->text.clear();
}

void showTranscribedRow(TCBETAB& tab, const std::string& rowName) {
  const std::string label = text::gbLiteral("填报单位:");
  for (auto& b : tab.textBoxes)
    if (b && b->text == label) b->text = text::gbLiteral("甲 栏: ") + rowName;
}

std::string transcribedRowName(int rowNumber) {
  if (!CurDiskTab || rowNumber < 1) return {};
  CurDiskTab->readRows();
  const auto& rows = CurDiskTab->repRows;
  if (static_cast<std::size_t>(rowNumber) > rows.size()) return {};
  std::string name = rows[static_cast<std::size_t>(rowNumber) - 1].rowText;
  // The stub text as stored may carry blanks around it.
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
  // Leading blanks are dropped too. A stub made only of blanks or NULs gives an empty name, and
  // showTranscribedRow then writes just the "甲 栏: " prefix.
  const auto first = name.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : name.substr(first);
}

}  // namespace quelvora
