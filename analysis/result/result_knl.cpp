/*
 * Gives the result kernel its column formats. The base builds one column per field from field 5,
 * and makeFieldList then copies DEC and TIMES from COL.DBF beside the data file onto the columns,
 * in record order.
 */
#include "analysis/result/result_knl.h"

#include "analysis/fxdef/col_items.h"
#include "data/system/quiet_open.h"
#include "platform/dbf/dbf.h"
#include "platform/os/file_ops.h"
#include "platform/os/paths.h"

#include <vector>

namespace quelvora {

namespace {

struct ItemFormat {
  int showDec = 0;
  int times = 1;
};

// DEC and TIMES of every column item, in the order of COL.DBF.
std::vector<ItemFormat> itemFormats(const std::string& colPath) {
  std::vector<ItemFormat> out;
  Code4 settings;
  if (Data4* col = openQuietly(settings, colPath)) {
    Field4* dec = d4field(col, "DEC");
    Field4* times = d4field(col, "TIMES");
    for (int rc = d4top(col); rc == 0; rc = d4skip(col, 1)) {
      ItemFormat f;
      if (dec) f.showDec = static_cast<int>(dec->getLong());
      // A missing TIMES field, or a value below 1, keeps the multiplier at 1.
      if (times && times->getLong() >= 1) f.times = static_cast<int>(times->getLong());
      out.push_back(f);
    }
    d4close(col);
  }
  code4close(&settings);
  return out;
}

}  // namespace

ResultKnl::ResultKnl() { firstDataField = 5; }

int ResultKnl::makeFieldList() {
  // The base's columns (from field 5 on), then the formats by position.
  INPUTKnl::makeFieldList();
  if (!dataFile) return 0;
  const std::vector<ItemFormat> formats =
      itemFormats(os::resolveCase(os::joinPath(os::directoryOf(d4fileName(dataFile)), kColName)));
  std::size_t item = 0;
  for (auto* n = colList.first; n; n = n->next, ++item) {
    // Columns past the end of COL.DBF get 0 decimals and multiplier 1. So does every column when
    // COL.DBF could not be opened.
    n->data->showDec = item < formats.size() ? formats[item].showDec : 0;
    n->data->times = item < formats.size() ? formats[item].times : 1;
  }
  return static_cast<int>(colList.size());
}

}  // namespace quelvora
