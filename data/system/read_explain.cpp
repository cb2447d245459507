/*
 * Collects the captions of one DBF file's columns from a silently opened CONTROL.DBF. open or
 * openFile must come first, and a second call closes the earlier table. read walks the control
 * table from the top and takes the Explain field of each row whose DATABASE field names the file.
 * It stops at the first non-matching row after a match, because a file's rows are contiguous.
 */
#include "data/system/read_explain.h"

#include "data/system/file_names.h"
#include "data/system/quiet_open.h"
#include "data/system/system_info.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"

namespace {

// Only ASCII letters are folded, so bytes above 127, such as GB2312 halves, must match exactly.
bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    unsigned char x = static_cast<unsigned char>(a[k]);
    unsigned char y = static_cast<unsigned char>(b[k]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

readExplain::readExplain(const std::string& databasePath)
    : settings(std::make_unique<Code4>()), baseName(databasePath) {
  // Captions are a courtesy: a missing, damaged or foreign CONTROL.DBF only
  // leaves the field names, without a message (openQuietly keeps the
  // settings silent while it is read).
  settings->safety = 0;
}

readExplain::~readExplain() {
  if (control) d4close(control);
  control = nullptr;
  settings->closeAll();
}

int readExplain::open() { return openFile(makeYearPath(fileNameTable[fnControl])); }

int readExplain::openFile(const std::string& controlPath) {
  if (control) {
    d4close(control);
    control = nullptr;
  }
  control = openQuietly(*settings, controlPath);
  return control ? 1 : 0;
}

void readExplain::read() {
  captions.clear();
  captionCount = 0;
  if (!control) return;
  // Only the name after the last slash or backslash is compared, so "C:\data\abc.dbf" matches a
  // row reading "ABC.DBF".
  const std::size_t cut = baseName.find_last_of("/\\");
  const std::string wanted = cut == std::string::npos ? baseName : baseName.substr(cut + 1);
  Field4* database = d4field(control, "DATABASE");
  Field4* explain = d4field(control, "Explain");
  // A control table lacking either field gives no captions, and any error left by the lookup is
  // cleared.
  if (!database || !explain) {
    error4set(settings.get(), 0);
    return;
  }
  bool started = false;
  for (int rc = d4top(control); rc == 0; rc = d4skip(control, 1)) {
    if (sameNameIgnoringCase(text::trim(database->str()), wanted)) {
      if (static_cast<int>(captions.size()) >= maxCaptions) break;
      captions.push_back(text::trim(explain->str()));
      started = true;
    } else if (started) {
      break;
    }
  }
  captionCount = static_cast<int>(captions.size());
}
