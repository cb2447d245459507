// The formula compiler and evaluator over any text: the input is a formula,
// compiled against a small data file of every field type and evaluated on
// each of its records as a value, a check and an index key.
#include "data/formula/cell_refs.h"
#include "data/formula/expr4.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"
#include "platform/dbf/dbf.h"

#include <algorithm>
#include <cstring>

int fuzzFormula(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietScope quiet;
  Data4* table = fuzzing::formulaTable();
  const std::string_view text = fuzzing::bytesOf(data, std::min<std::size_t>(size, 4096));
  for (int rc = d4top(table); rc == 0; rc = d4skip(table, 1)) {
    error4set(d4code(table), 0);
    Expr4Ptr e(expr4parseLow(table, text));
    if (!e) return 0;
    const char type = expr4resultType(e.get());
    FUZZ_CHECK(std::strchr("CNDLndA", type) != nullptr);
    const int length = expr4resultLength(e.get());
    FUZZ_CHECK(length >= 0);
    char* result = nullptr;
    const int got = expr4evaluate(e.get(), &result);
    if (got >= 0 && type != 'A') {
      FUZZ_CHECK(result != nullptr);
      // Reading every byte of the result lets the sanitizer see it is there.
      volatile char sum = 0;
      for (int i = 0; i < got; ++i) sum = static_cast<char>(sum + result[i]);
    }
    freeCellRefs();
    const int truth = expr4true(e.get());
    FUZZ_CHECK(truth == 0 || truth == 1 || truth < 0);
    freeCellRefs();
    char* key = nullptr;
    const int keyLength = expr4keyValue(e.get(), &key);
    if (keyLength >= 0) {
      FUZZ_CHECK(key != nullptr && key[keyLength] == '\0');
    }
    freeCellRefs();
  }
  error4set(d4code(table), 0);
  return 0;
}
