#pragma once
// What the harnesses share: a check that stops the run with a message, a
// scratch directory of the process, and a message seam that shows nothing
// and answers every question with its second button (stop, cancel), so a
// harness never waits for an operator.
#include "platform/ui/message_seam.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include <string_view>

namespace fuzzing {

[[noreturn]] void checkFailed(const char* condition, const char* file, int line);

// The scratch directory of this process (made on first use, removed at
// exit), and a sub-directory of it emptied for the current input.
const std::string& scratchRoot();
std::string freshDirectory(const char* name);

// The harness's own file work (these helpers and freshDirectory) is done
// again where a signal breaks it off, as the fuzzer's own timer does, so
// that only the code under test can fail a run.
bool writeFile(const std::string& path, std::string_view bytes);
// Writes a DBF harness input into dir: the DBF file T.DBF up to its declared
// end (header length + count x record length, and the end mark when there),
// and the bytes behind it, if any, as its memo file (T.DBT for a dBASE
// table, else T.FPT). Returns the DBF file's path.
std::string writeTableFiles(const std::string& dir, const std::uint8_t* data, std::size_t size);
inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}
std::string readFile(const std::string& path);
// Every regular file below dir (its path relative to dir) with its bytes.
std::map<std::string, std::string> snapshot(const std::string& dir);
// Copies the tree below from over to (made when missing), file by file.
void copyTree(const std::string& from, const std::string& to);
// Copies the file from to to, replacing it.
void copyFile(const std::string& from, const std::string& to);
// The length of the DBF file at the start of data: its header length plus
// count x record length, and the end mark when there; all of data when it
// is shorter or no DBF header.
std::size_t tableLength(const std::uint8_t* data, std::size_t size);

class QuietSeam final : public ui::MessageSeam {
 public:
  int boxes = 0;
  void beep() override {}
  void information(const QString&, const QString&) override { ++boxes; }
  bool question(const QString&, const QString&, const QString&, const QString&) override {
    ++boxes;
    return false;
  }
  void systemError(const QString&, const QString&) override { ++boxes; }
  std::unique_ptr<ui::Progress> openProgress(const QString&, long long) override;
};

// Switches flushing to disk (fsync) off for the life of the scope: the
// harnesses look at what the files hold, which the flushes do not change,
// and a flush costs more than the rest of an input's work.
class NoFlushScope {
 public:
  NoFlushScope();
  ~NoFlushScope();
  NoFlushScope(const NoFlushScope&) = delete;
  NoFlushScope& operator=(const NoFlushScope&) = delete;

 private:
  bool old_;
};

// Installs a QuietSeam for the life of the scope.
class QuietScope {
 public:
  QuietScope() : scoped_(seam) {}
  QuietSeam seam;

 private:
  ui::ScopedSeam scoped_;
};

}  // namespace fuzzing

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::fuzzing::checkFailed(#condition, __FILE__, __LINE__))

class Data4;

namespace fuzzing {

// A data file of three records with a field of every type the formula
// engine reads (CF C6, CG C3, NF N10.2, NEG N6, DF D, LF L, MF M, H1L1 C4),
// made once in the scratch directory and kept open; formulas of the
// harnesses compile against it. installFormulaEngine() is in force.
Data4* formulaTable();

// Creates a DBF file at path with the fields and rows (values by field, in
// order; missing ones blank). False when it cannot be made.
struct TableField {
  const char* name;
  char type;
  int len;
  int dec = 0;
};
bool makeTable(const std::string& path, const std::vector<TableField>& fields,
               const std::vector<std::vector<std::string>>& rows);

}  // namespace fuzzing
