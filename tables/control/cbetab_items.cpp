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

namespace {

std::string upperTrimmed(std::string_view name) {
  std::string n = text::trim(name);
  for (char& c : n)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return n;
}

}  // namespace

int TCBETAB::itemDefinitionOf(int j) {
  const auto& defs = itemDefinitions();
  if (j < 0 || j >= static_cast<int>(itemBoxes.size())) return -1;
  // A box names its item's field: the definition of that name, wherever it
  // stands (a view of the upward report carries only some of the items).
  const std::string field = upperTrimmed(itemBoxes[static_cast<std::size_t>(j)]->itemField);
  if (!field.empty())
    for (std::size_t i = 0; i < defs.size(); ++i)
      if (upperTrimmed(defs[i].itemField) == field) return static_cast<int>(i);
  return j < static_cast<int>(defs.size()) ? j : -1;
}

std::string TCBETAB::itemValue(int j, const std::string& byName) const {
  // The current unit's record of the supplementary-items file; a unit
  // without one shows no value (never a neighbour's).
  if (!curKnl || !curKnl->otherOnCurrentUnit()) return {};
  Data4* other = curKnl->otherFile;
  // The box's field by name when the file has it; an item the file does not
  // carry shows no value; a box without a known name goes by position.
  Field4* field = nullptr;
  if (!byName.empty()) field = d4field(other, byName.c_str());
  else field = d4fieldJ(other, curKnl->firstItemField + j);
  return field ? text::trim(f4str(field)) : std::string();
}

std::string TCBETAB::itemBoxText(int j) {
  const int d = itemDefinitionOf(j);
  if (j < 0 || j >= static_cast<int>(itemBoxes.size())) return {};
  if (d < 0) return itemBoxes[static_cast<std::size_t>(j)]->text;
  const repItem& item = itemDefinitions()[static_cast<std::size_t>(d)];
  const std::string field = upperTrimmed(itemBoxes[static_cast<std::size_t>(j)]->itemField);
  const bool named = !field.empty() && upperTrimmed(item.itemField) == field;
  return composeItemText(item.itemCaption, itemValue(j, named ? field : std::string()), item.itemWidth,
                         item.itemUnit);
}
