// The table engine writing into a possibly damaged file: the input is a DBF
// file, optionally followed by its memo file (see writeTableFiles). A file
// that opens for writing gets a new record with a value in every field (a
// memo among them), the memo of its first record replaced by a longer one,
// and is flushed and closed. Then it must open again and read back what was
// written, while the records that were not edited (their fields and memo
// texts) read as before. A file that does not open is left as it was.
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"
#include "platform/dbf/dbf.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every file of the directory with its bytes.
std::map<std::string, std::string> filesOf(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    out[e.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
  }
  return out;
}

// What a record reads as: its fields' texts, memo texts in place of the
// memo fields' block numbers (a memo whose pointer is damaged reads as
// unreadable).
const std::string unreadable = "(unreadable)";
std::vector<std::string> readRecord(Data4* d) {
  Code4& code = *d4code(d);
  std::vector<std::string> out{d4deleted(d) ? "*" : " "};
  for (int j = 1; j <= d4numFields(d); ++j) {
    Field4* f = d4fieldJ(d, j);
    if (f4type(f) != 'M') {
      out.push_back(f4str(f));
      continue;
    }
    error4set(&code, 0);
    out.push_back(f4memoStr(f));
    if (code.errorCode < 0) out.back() = unreadable;
    error4set(&code, 0);
  }
  return out;
}

constexpr long keptRecords = 20;
const std::string appendedMemo = "appended memo";
// Longer than the memo it replaces, so it needs blocks of its own.
const std::string longMemo(700, 'm');

}  // namespace

int fuzzDbfWrite(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietScope quiet;
  const std::string dir = fuzzing::freshDirectory("dbf_write");
  const std::string path = fuzzing::writeTableFiles(dir, data, size);
  const auto original = filesOf(dir);

  Code4 code;
  code.errOpen = 0;
  Data4* d = d4open(code, path.c_str());
  if (!d) {
    FUZZ_CHECK(filesOf(dir) == original);
    return 0;
  }
  const long count = d4recCount(d);
  FUZZ_CHECK(count >= 0);
  std::vector<std::vector<std::string>> before;
  for (long r = 1; r <= std::min(count, keptRecords); ++r) {
    FUZZ_CHECK(d4go(d, r) == 0);
    before.push_back(readRecord(d));
  }
  int memoField = 0, textField = 0;
  for (int j = d4numFields(d); j >= 1; --j) {
    const char type = f4type(d4fieldJ(d, j));
    if (type == 'M') memoField = j;
    if (type == 'C') textField = j;
  }

  // A new record with a value in every field.
  d4appendStart(d, 0);
  d4blank(d);
  for (int j = 1; j <= d4numFields(d); ++j) {
    Field4* f = d4fieldJ(d, j);
    switch (f4type(f)) {
      case 'M': f4memoAssign(f, appendedMemo); break;
      case 'N':
      case 'F': f4assignDouble(f, 7); break;
      case 'D': f4assign(f, "20020101"); break;
      case 'L': f4assign(f, "T"); break;
      default: f4assign(f, "NEW"); break;
    }
  }
  const bool appended = d4append(d) == 0;
  // The first record's memo replaced by a longer text.
  bool memoWritten = false;
  if (count > 0 && memoField) {
    FUZZ_CHECK(d4go(d, 1) == 0);
    memoWritten = f4memoAssign(d4fieldJ(d, memoField), longMemo) == 0 && d4flush(d) == 0;
  }
  const bool flushed = d4flush(d) == 0;
  const bool closed = d4close(d) == 0;

  Code4 check;
  check.errOpen = 0;
  check.readOnly = 1;
  Data4* again = d4open(check, path.c_str());
  FUZZ_CHECK(again != nullptr);
  FUZZ_CHECK(d4recCount(again) == count + (appended ? 1 : 0));
  if (appended && flushed && closed) {
    FUZZ_CHECK(d4go(again, count + 1) == 0);
    const auto record = readRecord(again);
    // Unless the first record's memo pointer led nowhere: the new memo went
    // to the end of the memo file, where that pointer may have been waiting,
    // and the first record's rewrite then went in place over it. Blocks are
    // not tracked, so such a cross-link is not seen.
    const bool crossLinked = memoWritten && before[0][static_cast<std::size_t>(memoField)] == unreadable;
    if (memoField && !crossLinked) FUZZ_CHECK(record[static_cast<std::size_t>(memoField)] == appendedMemo);
    if (textField && f4len(d4fieldJ(again, textField)) >= 3)
      FUZZ_CHECK(record[static_cast<std::size_t>(textField)].substr(0, 3) == "NEW");
  }
  for (long r = 1; r <= static_cast<long>(before.size()); ++r) {
    FUZZ_CHECK(d4go(again, r) == 0);
    auto expected = before[static_cast<std::size_t>(r - 1)];
    if (r == 1 && memoWritten) expected[static_cast<std::size_t>(memoField)] = longMemo;
    const auto got = readRecord(again);
    // A memo pointer that led nowhere may now lead into what was written
    // at the end of the memo file; every other field reads as before.
    for (std::size_t k = 0; k < expected.size(); ++k)
      if (expected[k] == unreadable) expected[k] = got[k];
    FUZZ_CHECK(got == expected);
  }
  d4close(again);
  return 0;
}
