// The table engine over any bytes: the input is a DBF file, optionally
// followed by its memo file (see writeTableFiles). Opens it read-only, walks every record reading every field and memo, builds tags over
// its text fields, walks them and seeks every key found.
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"
#include "platform/dbf/dbf.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

void readRecord(Data4* d) {
  d4deleted(d);
  for (int j = 1; j <= d4numFields(d); ++j) {
    Field4* f = d4fieldJ(d, j);
    FUZZ_CHECK(f != nullptr);
    const std::string s = f4str(f);
    FUZZ_CHECK(static_cast<int>(s.size()) == f4len(f));
    f4double(f);
    f4long(f);
    f4true(f);
    if (f4type(f) == 'M') f4memoStr(f);
  }
}

// Walks the current order to its end; the steps never exceed the records.
void walk(Data4* d) {
  const long count = d4recCount(d);
  long steps = 0;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
    FUZZ_CHECK(++steps <= count);
    readRecord(d);
  }
  steps = 0;
  for (int rc = d4bottom(d); rc == 0; rc = d4skip(d, -1)) FUZZ_CHECK(++steps <= count);
}

}  // namespace

int fuzzDbf(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietScope quiet;
  const std::string path = fuzzing::writeTableFiles(fuzzing::freshDirectory("dbf"), data, size);

  Code4 code;
  code.errOpen = 0;
  code.readOnly = 1;
  Data4* d = d4open(code, path.c_str());
  if (!d) return 0;
  const long count = d4recCount(d);
  FUZZ_CHECK(count >= 0);
  walk(d);
  for (long r : {1L, count, count / 2 + 1, count + 1, 0L})
    if (d4go(d, r) == 0) readRecord(d);

  // Tags over the first text fields (one, two joined, and with a filter),
  // built in memory.
  std::vector<std::string> texts;
  for (int j = 1; j <= d4numFields(d) && texts.size() < 2; ++j)
    if (f4type(d4fieldJ(d, j)) == 'C') texts.push_back(f4name(d4fieldJ(d, j)));
  if (!texts.empty()) {
    const std::string joined = texts.size() > 1 ? texts[0] + "+" + texts[1] : texts[0];
    const std::string filter = texts[0] + "<>'A'";
    const TAG4INFO tags[] = {{"ONE", texts[0].c_str(), nullptr, 0, 0},
                             {"BOTH", joined.c_str(), nullptr, 1, 1},
                             {"SOME", texts[0].c_str(), filter.c_str(), 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    if (i4create(d, "FUZZ", tags)) {
      for (Tag4 t : {Tag4(*d, "ONE"), Tag4(*d, "BOTH"), Tag4(*d, "SOME")}) {
        if (!t.isValid()) continue;
        d4tagSelect(d, t);
        walk(d);
        const long ordered = d4orderCount(d);
        FUZZ_CHECK(ordered <= count);
        for (long p = 0; p < std::min(ordered, 50L); ++p) d4orderRecNo(d, p);
        // Seek the key of every record (at most 50) and something absent.
        std::vector<std::string> keys;
        for (int rc = d4top(d); rc == 0 && keys.size() < 50; rc = d4skip(d, 1))
          keys.push_back(f4str(d4field(d, texts[0].c_str())));
        // Without filter or uniqueness every key present is found.
        const bool all = std::string(t.alias()) == "ONE";
        for (const std::string& k : keys) {
          const int rc = d4seek(d, k.c_str());
          if (all && code.errorCode == 0 && k.find('\0') == std::string::npos) FUZZ_CHECK(rc == 0);
        }
        d4seek(d, "\xff\xff");
        d4seekN(d, "", 0);
        d4seekDouble(d, 1.5);
      }
      d4tagSelect(d, nullptr);
    }
  }
  d4close(d);
  return 0;
}
