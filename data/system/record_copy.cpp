/*
 * Appends records of one open DBF to another, either field by position or by matching field names.
 * Each new record goes through d4appendStart, d4blank and d4append. The two position-based copies
 * share copyByPosition. appendByName builds its field pairs once and then walks src with a stride
 * behind a meter.
 */
#include "data/system/record_copy.h"

#include "data/system/meter.h"
#include "platform/dbf/dbf.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

void copyByPosition(Data4* src, Data4* dst, bool deletedOnly) {
  if (!src || !dst) return;
  const int fields = std::min(d4numFields(src), d4numFields(dst));
  for (int rc = d4top(src); rc == 0; rc = d4skip(src, 1)) {
    if (deletedOnly && !d4deleted(src)) continue;
    d4appendStart(dst, 0);
    // Blanking first leaves the fields of dst that receive no copy blank.
    d4blank(dst);
    for (int j = 1; j <= fields; ++j) d4fieldJ(dst, j)->assignField(*d4fieldJ(src, j));
    d4append(dst);
  }
}

}  // namespace

void appendAllRecords(Data4* src, Data4* dst) { copyByPosition(src, dst, false); }

void appendDeletedRecords(Data4* src, Data4* dst) { copyByPosition(src, dst, true); }

long appendByName(Data4* src, Data4* dst, const QString& caption, int step) {
  if (!src || !dst) return 0;
  if (step < 1) step = 1;
  std::vector<std::pair<Field4*, Field4*>> pairs;  // (from, to)
  for (int j = 1; j <= d4numFields(src); ++j) {
    Field4* from = d4fieldJ(src, j);
    for (int k = 1; k <= d4numFields(dst); ++k) {
      Field4* to = d4fieldJ(dst, k);
      if (std::strcmp(from->name(), to->name()) == 0 && from->type() == to->type() &&
          from->len() == to->len()) {
        pairs.emplace_back(from, to);
        break;
      }
    }
  }
  // The meter's maximum is the record count divided by the step in whole numbers. For example, 10
  // records with step 3 give 3, while records 1, 4, 7 and 10 are copied.
  meter progress(100, 120, 540, 300, caption, static_cast<double>(d4recCount(src) / step));
  long copied = 0;
  for (int rc = d4top(src); rc == 0; rc = d4skip(src, step)) {
    d4appendStart(dst, 0);
    d4blank(dst);
    for (auto& [from, to] : pairs) to->assignField(*from);
    d4append(dst);
    progress.setPos(static_cast<double>(copied));
    ++copied;
  }
  return copied;
}
