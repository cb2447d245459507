#include "support/fault_runs.h"

#include "platform/os/file_commit.h"
#include "platform/os/file_ops.h"
#include "support/scripted_seam.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

struct TableRow {
  std::string name;
  FaultRunResult r;
};

std::vector<TableRow>& tableRows() {
  static std::vector<TableRow> rows;
  return rows;
}

// Prints the table of every sweep of the program when the tests are done.
class FaultTablePrinter : public ::testing::Environment {
 public:
  void TearDown() override {
    if (tableRows().empty()) return;
    std::printf("\n%-34s %8s | %6s %9s %9s %5s | %6s %7s %6s %6s\n", "operation", "file ops", "fail@k",
                "as before", "completed", "bad", "exit@k", "before", "after", "mixed");
    for (const TableRow& row : tableRows()) {
      const FaultRunResult& r = row.r;
      std::printf("%-34s %8lld | %6d %9d %9d %5d | %6d %7d %6d %6d\n", row.name.c_str(), r.operations, r.failPoints,
                  r.failedAsBefore, r.completedAnyway, r.failBad, r.crashPoints, r.crashBefore, r.crashAfter,
                  r.crashMixed);
    }
  }
};

const bool printerInstalled = [] {
  ::testing::AddGlobalTestEnvironment(new FaultTablePrinter);
  return true;
}();

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void defaultNextOpen(const std::string& root) {
  std::vector<std::string> dirs{root};
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_directory()) dirs.push_back(e.path().string());
  for (const std::string& d : dirs) os::recoverCommit(d);
  for (const std::string& d : dirs) os::sweepLeftovers(d);
}

}  // namespace

// A tag kept beside its table (".NAME.DBF.ord") is a cache of the table's
// order, written whenever a kernel opens a table that has been at rest for a
// while; whether one appears depends on timing, not on the operation, and it
// is never taken for a table that changed. It is not part of the files an
// operation must leave whole.
bool keptTagFile(const fs::path& p) {
  const std::string name = p.filename().string();
  return name.size() > 5 && name.front() == '.' && name.ends_with(".ord");
}

FileImage imageOf(const std::string& root) {
  FileImage image;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && !keptTagFile(e.path()))
      image[fs::relative(e.path(), root).string()] = readAll(e.path());
  return image;
}

void restoreImage(const std::string& root, const FileImage& image) {
  std::vector<fs::path> extra;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && !image.count(fs::relative(e.path(), root).string())) extra.push_back(e.path());
  for (const fs::path& p : extra) fs::remove(p);
  for (const auto& [rel, bytes] : image) {
    const fs::path p = fs::path(root) / rel;
    if (fs::exists(p) && readAll(p) == bytes) continue;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }
}

std::string differences(const FileImage& a, const FileImage& b) {
  std::string out;
  std::set<std::string> names;
  for (const auto& [k, v] : a) names.insert(k);
  for (const auto& [k, v] : b) names.insert(k);
  for (const std::string& n : names) {
    const auto x = a.find(n), y = b.find(n);
    if (x == a.end()) out += " +" + n;
    else if (y == b.end()) out += " -" + n;
    else if (x->second != y->second) out += " ~" + n;
  }
  return out;
}

FaultRunResult runFaultSweeps(const FaultRun& run) {
  FaultRunResult result;
  const auto nextOpen = [&] {
    if (run.nextOpen) run.nextOpen();
    else defaultNextOpen(run.root);
  };
  const FileImage before = imageOf(run.root);

  // A clean run: how many file operations it takes and what it leaves.
  os::resetFileOps();
  const bool cleanOk = run.operation();
  result.operations = os::fileOpCount();
  nextOpen();
  const FileImage after = imageOf(run.root);
  EXPECT_TRUE(cleanOk) << run.name << ": the operation fails without any fault";
  EXPECT_NE(differences(before, after), "") << run.name << ": the operation changes nothing";

  // A failure at k = 1, 2, ... until the operation no longer meets one.
  for (long long k = 1;; ++k) {
    restoreImage(run.root, before);
    const std::size_t events = run.seam ? run.seam->events.size() : 0;
    os::resetFileOps();
    os::armFileFault({os::FaultMode::Fail, k, run.error ? run.error : EIO, false});
    const bool ok = run.operation();
    const bool fired = os::fileFaultFired();
    os::resetFileOps();
    if (!fired) {
      EXPECT_TRUE(ok) << run.name << ": fails with no fault at " << k;
      break;
    }
    ++result.failPoints;
    if (ok) {
      // The failure hit something the operation does not depend on (a
      // read-only open, removing a kept copy): the result must be whole.
      nextOpen();
      const std::string d = differences(after, imageOf(run.root));
      if (d.empty()) ++result.completedAnyway;
      else ++result.failBad;
      EXPECT_EQ(d, "") << run.name << ": reports success after a failure at " << k << " but differs";
      continue;
    }
    const std::string d = differences(before, imageOf(run.root));
    const bool told = !run.seam || run.seam->events.size() > events;
    if (d.empty() && told) ++result.failedAsBefore;
    else ++result.failBad;
    EXPECT_EQ(d, "") << run.name << ": a failure at operation " << k << " changed files";
    EXPECT_TRUE(told) << run.name << ": a failure at operation " << k << " was not told";
    if (k > 100000) break;
  }

  // The process ended at a sample of points; the next open sorts it out.
  std::set<long long> points;
  const long long n = result.operations;
  if (n <= run.crashSamples) {
    for (long long k = 1; k <= n; ++k) points.insert(k);
  } else {
    // Evenly over the run, and every point of its last stretch, where
    // the results are committed.
    const int spread = run.crashSamples * 2 / 3, tail = run.crashSamples - spread;
    for (int i = 0; i < spread; ++i) points.insert(1 + (n - 1) * i / spread);
    for (long long k = std::max<long long>(1, n - tail + 1); k <= n; ++k) points.insert(k);
  }
  for (long long k : points) {
    restoreImage(run.root, before);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      os::resetFileOps();
      os::armFileFault({os::FaultMode::Exit, k, 0, false});
      run.operation();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ++result.crashPoints;
    nextOpen();
    const FileImage now = imageOf(run.root);
    const std::string fromBefore = differences(before, now), fromAfter = differences(after, now);
    if (fromBefore.empty()) ++result.crashBefore;
    else if (fromAfter.empty()) ++result.crashAfter;
    else ++result.crashMixed;
    EXPECT_TRUE(fromBefore.empty() || fromAfter.empty())
        << run.name << ": ended at operation " << k << " of " << n << " (exit " << WEXITSTATUS(status)
        << "), mixed: against before" << fromBefore << "; against after" << fromAfter;
  }
  restoreImage(run.root, after);
  tableRows().push_back({run.name, result});
  return result;
}

void expectWhole(const FaultRunResult& r) {
  EXPECT_GT(r.failedAsBefore, 0);
  EXPECT_EQ(r.failBad, 0);
  EXPECT_EQ(r.crashMixed, 0);
  EXPECT_GT(r.crashBefore, 0);
  EXPECT_GT(r.crashAfter, 0);
}

}  // namespace testsupport
