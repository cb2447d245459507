/*
 * Supports every harness with one scratch directory per process, made by mkdtemp on the first
 * scratchRoot call and removed by a static's destructor at exit. freshDirectory, writeFile,
 * readFile and the copies retry on EINTR, so the fuzzer's timer signal cannot fail a run.
 * makeTable and formulaTable build DBF files through the same library the code under test uses,
 * and formulaTable depends on scratchRoot already existing. QuietSeam's progress is a NoProgress
 * that discards every update.
 */
#include "fuzz/fuzz_support.h"

#include "data/formula/expr4_tag_engine.h"
#include "platform/dbf/dbf.h"
#include "platform/os/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fuzzing {

namespace {

class NoProgress final : public ui::Progress {
 public:
  void setCaption(const QString&) override {}
  void setMaximum(long long) override {}
  void setPosition(long long) override {}
};

// The harness's own file work is done again where a signal interrupts it:
// libFuzzer's timer (SIGALRM, caught without SA_RESTART) breaks off the
// slow system calls of a copy or a large read or write, and only the code
// under test may fail a run.
template <class Op>
std::error_code uninterrupted(Op op) {
  std::error_code ec;
  // The error is cleared on each pass, so a stale EINTR from an interrupted try cannot outlive a
  // later success.
  do {
    ec.clear();
    op(ec);
  } while (ec == std::errc::interrupted);
  return ec;
}

// A file descriptor closed with its holder.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

int openUninterrupted(const std::string& path, int flags) {
  int fd;
  // O_CLOEXEC keeps the descriptor out of any child process, and the 0644 mode only matters when
  // O_CREAT is passed, as writeFile does.
  do fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  while (fd < 0 && errno == EINTR);
  return fd;
}

struct Scratch {
  std::string path;
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zemb-fuzz-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, which is why the string's own buffer is passed.
    // Without this directory no harness can run, so failure aborts.
    if (!::mkdtemp(pattern.data())) {
      std::perror("zemb-fuzz: no scratch directory");
      std::abort();
    }
    path = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    // Errors are ignored here because this runs during static destruction at exit.
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

void checkFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "FUZZ_CHECK failed: %s (%s:%d)\n", condition, file, line);
  std::abort();
}

const std::string& scratchRoot() {
  static Scratch scratch;
  return scratch.path;
}

std::string freshDirectory(const char* name) {
  std::filesystem::path dir = std::filesystem::path(scratchRoot()) / name;
  // A failed removal is ignored since the directory may not exist yet. Only the creation must
  // succeed.
  uninterrupted([&](std::error_code& ec) { std::filesystem::remove_all(dir, ec); });
  const std::error_code ec = uninterrupted([&](std::error_code& e) { std::filesystem::create_directories(dir, e); });
  FUZZ_CHECK(!ec);
  return dir.string();
}

bool writeFile(const std::string& path, std::string_view bytes) {
  const Fd fd(openUninterrupted(path, O_WRONLY | O_CREAT | O_TRUNC));
  if (fd.get() < 0) return false;
  // A short write advances past what was written. A zero return counts as failure, which keeps the
  // loop from spinning forever.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::size_t tableLength(const std::uint8_t* data, std::size_t size) {
  auto le = [data](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | data[at + i];
    return v;
  };
  std::size_t tableSize = size;
  if (size >= 32) {
    // The header fields are little-endian: record count at 4..7, header length at 8..9 and record
    // length at 10..11. For example, a header of 65 with 2 records of 10 bytes ends at 85. With
    // 100 bytes of input and 0x1A at byte 85, the table is 86 bytes and the memo gets 14. The test
    // end < size keeps data[end] in range.
    const std::uint64_t end = le(8, 2) + std::uint64_t{le(4, 4)} * le(10, 2);
    if (end < size) tableSize = static_cast<std::size_t>(end) + (data[end] == 0x1A ? 1 : 0);
  }
  return tableSize;
}

std::string readFile(const std::string& path) {
  std::string out;
  const Fd fd(openUninterrupted(path, O_RDONLY));
  if (fd.get() < 0) return out;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    // Any read error other than EINTR ends the loop like end of file, returning whatever was read
    // so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file())
      out[std::filesystem::relative(e.path(), dir).string()] = readFile(e.path().string());
  return out;
}

void copyTree(const std::string& from, const std::string& to) {
  // A copy broken off is done again over what it left.
  const std::error_code ec = uninterrupted([&](std::error_code& e) {
    // With recursive and overwrite_existing, a retried copy simply replaces the files a broken
    // attempt had already written.
    std::filesystem::copy(from, to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          e);
  });
  // A copy that fails is the machine's, not the code under test's: say why.
  if (ec) std::fprintf(stderr, "copy %s -> %s: %s\n", from.c_str(), to.c_str(), ec.message().c_str());
  FUZZ_CHECK(!ec);
}

void copyFile(const std::string& from, const std::string& to) {
  const std::error_code ec = uninterrupted([&](std::error_code& e) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, e);
  });
  if (ec) std::fprintf(stderr, "copy %s -> %s: %s\n", from.c_str(), to.c_str(), ec.message().c_str());
  FUZZ_CHECK(!ec);
}

bool makeTable(const std::string& path, const std::vector<TableField>& fields,
               const std::vector<std::vector<std::string>>& rows) {
  Code4 code;
  code.safety = 0;
  code.errOpen = 0;
  std::vector<FIELD4INFO> list;
  for (const TableField& f : fields) list.push_back({f.name, f.type, f.len, f.dec});
  // The entry with a null name ends the field list d4create reads.
  list.push_back({nullptr, 0, 0, 0});
  Data4* d = d4create(code, path.c_str(), list.data());
  if (!d) return false;
  for (const auto& r : rows) {
    d4appendStart(d);
    d4blank(d);
    // Values are assigned to fields 1, 2, ... in order. A shorter row leaves the remaining fields
    // as d4blank made them.
    for (std::size_t j = 0; j < r.size(); ++j) d4fieldJ(d, static_cast<int>(j) + 1)->assign(r[j]);
    d4append(d);
  }
  // The table must be closed before the local Code4 goes out of scope, and success means the close
  // returned 0.
  return d4close(d) == 0;
}

std::string writeTableFiles(const std::string& dir, const std::uint8_t* data, std::size_t size) {
  const std::size_t tableSize = tableLength(data, size);
  const std::string path = dir + "/T.DBF";
  FUZZ_CHECK(writeFile(path, bytesOf(data, tableSize)));
  if (tableSize < size) {
    // Only these two version bytes get a .DBT memo file. Every other first byte gets .FPT.
    const bool dbt = data[0] == 0x83 || data[0] == 0x8B;
    FUZZ_CHECK(writeFile(dir + (dbt ? "/T.DBT" : "/T.FPT"), bytesOf(data + tableSize, size - tableSize)));
  }
  return path;
}

// The previous setting is saved so the destructor restores it rather than forcing flushes back on.
NoFlushScope::NoFlushScope() : old_(os::fileFlushes()) { os::setFileFlushes(false); }
NoFlushScope::~NoFlushScope() { os::setFileFlushes(old_); }

std::unique_ptr<ui::Progress> QuietSeam::openProgress(const QString&, long long) {
  return std::make_unique<NoProgress>();
}

Data4* formulaTable() {
  struct Table {
    Code4 code;
    Data4* data = nullptr;
    Table() {
      installFormulaEngine();
      code.safety = 0;
      code.errOpen = 0;
      code.errOff = 1;
      // Only the first six fields get values from rows. MF is filled separately, and H1L1 stays
      // blank.
      static const FIELD4INFO fields[] = {
          {"CF", 'C', 6, 0}, {"CG", 'C', 3, 0}, {"NF", 'N', 10, 2}, {"NEG", 'N', 6, 0},
          {"DF", 'D', 8, 0}, {"LF", 'L', 1, 0}, {"MF", 'M', 10, 0}, {"H1L1", 'C', 4, 0},
          {nullptr, 0, 0, 0},
      };
      const std::string path = scratchRoot() + "/FORMULA.DBF";
      data = d4create(code, path.c_str(), fields);
      FUZZ_CHECK(data != nullptr);
      const char* rows[][6] = {{"ABCDEF", "xyz", "12.5", "-3", "20000101", "T"},
                               {"", "", "", "", "", ""},
                               {"ZZ", "a", "-99999.99", "999999", "19991231", "F"}};
      for (const auto& r : rows) {
        d4appendStart(data);
        d4blank(data);
        for (int j = 0; j < 6; ++j) d4fieldJ(data, j + 1)->assign(r[j]);
        d4append(data);
        // The memo is written to the record just appended. The middle row, whose CF is empty, gets
        // an empty memo.
        Field4memo(*data, "MF").assign(r[0][0] ? "memo text" : "");
      }
      d4flush(data);
      // Leaves the table on its first record for the harnesses that read it without moving.
      d4top(data);
    }
  };
  // Built on first use and kept open for the whole process, with its Code4 alive beside it.
  static Table table;
  return table.data;
}

}  // namespace fuzzing
