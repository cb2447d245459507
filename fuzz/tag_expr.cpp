// Formulas as index keys and filters: the input is a formula, used as the
// key of one tag and as the filter of another over a small data file of
// every field type; both tags are walked and sought.
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"
#include "platform/dbf/dbf.h"

#include <algorithm>
#include <string>

namespace {

void walkTag(Data4* d, Tag4 t) {
  if (!t.isValid()) return;
  d4tagSelect(d, t);
  const long count = d4recCount(d);
  long steps = 0;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) FUZZ_CHECK(++steps <= count);
  FUZZ_CHECK(d4orderCount(d) <= count);
  d4seek(d, "ABCDEF");
  d4seek(d, "20000101");
  d4seekDouble(d, 12.5);
  d4tagSelect(d, nullptr);
}

}  // namespace

int fuzzTagExpression(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietScope quiet;
  Data4* table = fuzzing::formulaTable();
  Code4* code = d4code(table);
  // Texts with a NUL end there, as the tag list holds C strings.
  std::string text(fuzzing::bytesOf(data, std::min<std::size_t>(size, 4096)));
  text.resize(std::min(text.size(), text.find('\0')));
  int n = 0;
  for (const bool asKey : {true, false}) {
    error4set(code, 0);
    const std::string name = "F" + std::to_string(++n);
    const TAG4INFO tags[] = {{name.c_str(), asKey ? text.c_str() : "CF", asKey ? nullptr : text.c_str(), 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    Index4* index = i4create(table, name.c_str(), tags);
    if (!index) continue;
    walkTag(table, Tag4(*table, name.c_str()));
    i4close(index);
  }
  error4set(code, 0);
  d4top(table);
  return 0;
}
