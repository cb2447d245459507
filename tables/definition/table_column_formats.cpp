/*
 * Answers the kernels' request for column formats. It reads the current table's columns afresh
 * into a scratch diskTab and reduces each one to its code, display decimals and multiplier.
 */
#include "tables/definition/table_column_formats.h"

#include "tables/definition/disk_tab.h"

std::vector<ColumnFormat> tableColumnFormats(const diskTab* table, bool fromEp) {
  std::vector<ColumnFormat> formats;
  if (!table) return formats;
  // A scratch definition, so a window that holds the table's lists keeps them.
  diskTab scratch(nullptr);
  scratch.root = table->root;
  scratch.code = table->code;
  scratch.useEp = fromEp ? 1 : 0;
  if (!scratch.readColumns()) return formats;
  formats.reserve(scratch.repColumns.size());
  for (const repColumn& c : scratch.repColumns)
    formats.push_back({c.colCode, static_cast<int>(c.showDec), static_cast<int>(c.times)});
  return formats;
}

void installTableColumnFormats() {
  // The installed source reads CurDiskTab at each call, so it always answers for whichever table
  // is current at that moment.
  installColumnFormatSource([](bool fromEp) { return tableColumnFormats(CurDiskTab, fromEp); });
}
