/*
 * Reads the trimmed column item names from the current table definition, and then releases its
 * lists.
 */
#include "analysis/stats/item_names.h"

#include "platform/text/gb2312.h"
#include "tables/definition/disk_tab.h"

namespace quelvora {

std::vector<std::string> resultItemNames(bool rereadRow) {
  std::vector<std::string> names;
  if (!CurDiskTab) return names;
  if (rereadRow) CurDiskTab->readTableRow();
  if (CurDiskTab->readColumns())
    for (const repColumn& c : CurDiskTab->repColumns) names.push_back(text::trim(c.colName));
  CurDiskTab->releaseAll();
  return names;
}

}  // namespace quelvora
