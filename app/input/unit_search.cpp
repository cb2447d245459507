#include "app/input/unit_search.h"

#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"

namespace zemb {

bool findUnitByCode(INPUTKnl& knl, const std::string& code) {
  Data4* list = knl.unitList;
  const std::string wanted = text::trim(code);
  if (!list || wanted.empty()) return false;
  const long before = d4recNo(list);
  const bool wasOff = d4eof(list) || d4bof(list);
  d4top(list);
  const int rc = d4seek(list, wanted.c_str());
  bool found = false;
  if (rc == 0 || rc == r4after) {
    // Not the exact code: the next greater one, when it begins with the text.
    Field4* f = d4fieldJ(list, 1);
    found = !d4eof(list) && f && text::trim(f->str()).compare(0, wanted.size(), wanted) == 0;
  }
  if (found && knl.syncToMaster() == 0) return true;
  Code4* settings = d4code(list);
  if (settings && settings->errorCode < 0) error4set(settings, 0);
  if (!wasOff && before >= 1 && before <= d4recCount(list)) d4go(list, before);
  return false;
}

}  // namespace zemb
