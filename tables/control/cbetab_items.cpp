#include "tables/control/cbetab.h"

#include "data/kernel/cur_knl.h"
#include "data/kernel/input_knl.h"
#include "platform/dbf/data4.h"
#include "platform/dbf/field4.h"
#include "platform/text/gb2312.h"
#include "tables/control/item_box_text.h"
#include "tables/definition/disk_tab.h"

const std::vector<repItem>& TCBETAB::itemDefinitions() {
  if (!itemDefs_) {
    // Read once per layout, leaving the definition's own lists as they were.
    itemDefs_ = std::make_unique<std::vector<repItem>>();
    if (CurDiskTab) {
      std::vector<repItem> kept = std::move(CurDiskTab->repItems);
      const int keptCount = CurDiskTab->itemCount;
      if (CurDiskTab->readTextItems()) *itemDefs_ = CurDiskTab->repItems;
      CurDiskTab->repItems = std::move(kept);
      CurDiskTab->itemCount = keptCount;
    }
  }
  return *itemDefs_;
}

std::string TCBETAB::itemValue(int j) const {
  // The current unit's record of the supplementary-items file; a unit
  // without one shows no value (never a neighbour's).
  if (!curKnl || !curKnl->otherFile) return {};
  Data4* other = curKnl->otherFile;
  if (d4eof(other) || d4bof(other)) return {};
  Field4* unit = d4fieldJ(other, 1);
  if (!unit || text::trim(f4str(unit)) != text::trim(curKnl->unitCode)) return {};
  Field4* field = d4fieldJ(other, curKnl->firstItemField + j);
  return field ? text::trim(f4str(field)) : std::string();
}

std::string TCBETAB::itemBoxText(int j) {
  const auto& defs = itemDefinitions();
  if (j < 0 || j >= static_cast<int>(itemBoxes.size())) return {};
  if (j >= static_cast<int>(defs.size())) return itemBoxes[static_cast<std::size_t>(j)]->text;
  const repItem& item = defs[static_cast<std::size_t>(j)];
  return composeItemText(item.itemCaption, itemValue(j), item.itemWidth, item.itemUnit);
}
