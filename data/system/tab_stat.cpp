#include "data/system/tab_stat.h"

#include "data/system/file_names.h"
#include "data/system/quiet_open.h"
#include "data/system/system_info.h"
#include "data/system/text_helpers.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"

#include <functional>

namespace {

// Finds the row of the code's period and hands its flag field to act.
// The row reached must still carry the code: a period beyond the table's
// rows never touches the next table's row.
bool withFlagField(const std::string& code, int period, int column,
                   const std::function<void(Field4&)>& act, bool* closed = nullptr) {
  if (column < statBaseChosen || column > statReportChecked) return false;
  const std::string path = makeYearPath(fileNameTable[fnTabStat]);
  Code4 settings;
  Data4* data = openQuietly(settings, path);
  if (!data) return false;
  bool done = false;
  if (d4numFields(data) >= column) {
    Field4* key = d4fieldJ(data, 1);
    int rc = d4top(data);
    while (rc == 0 && text::trimRight(key->str()) != code) rc = d4skip(data, 1);
    if (rc == 0 && period > 1) rc = d4skip(data, period - 1);
    if (rc == 0 && text::trimRight(key->str()) == code) {
      act(*d4fieldJ(data, column));
      done = true;
    }
  }
  // A flag that did not reach the disk was not written.
  const bool shut = code4close(&settings) >= 0;
  if (closed) *closed = shut;
  return done && shut;
}

}  // namespace

int setTabStat(const std::string& code, int period, int column, int on) {
  if (period == 0) return 1;
  if (period < 0) return 0;
  bool written = false;
  bool found = withFlagField(code, period, column, [&](Field4& f) {
    written = f.assign(on ? "1" : "0") >= 0;
  });
  return found && written ? 1 : 0;
}

bool writeTabStat(const std::string& code, int period, int column, int on) {
  if (period <= 0) return true;
  bool written = true, closed = true;
  withFlagField(
      code, period, column, [&](Field4& f) { written = f.assign(on ? "1" : "0") >= 0; }, &closed);
  return written && closed;
}

int getTabStat(const std::string& code, int period, int column) {
  if (period == 0) return 1;
  if (period < 0) return 0;
  int value = 0;
  withFlagField(code, period, column, [&](Field4& f) { value = static_cast<int>(textToLong(f.str())); });
  return value;
}
