// The journalled commit of several files and the fault seam under it: a
// failure at any file operation leaves every file as before; a process
// ended at any point leaves, after the next open, all old or all new; the
// next open finishes a commit whose staged files are whole and rolls back
// one whose staged file is damaged.
#include "platform/os/file_commit.h"
#include "platform/os/file_ops.h"
#include "support/fault_runs.h"

#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Writes with a plain ofstream rather than os::openFile and os::writeAt, so setup and staging done
// with put take no part in the seam that writeThroughSeam goes through.
void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Writes through the seam, as the platform's writers do.
bool writeThroughSeam(const std::string& path, const std::string& bytes, int flags) {
  // Both the open and the write are seam operations, so a fault armed at either one makes this
  // return false; a failed open returns before anything is written.
  const int fd = os::openFile(path, flags, 0644);
  if (fd < 0) return false;
  const bool ok = os::writeAt(fd, 0, bytes.data(), bytes.size());
  ::close(fd);
  return ok;
}

// The constructor makes three files; SDATA exists only after withRows, and MDATA1 (c) is never
// created, so the commit has to make it new.
struct Dir {
  QTemporaryDir tmp;
  // Members initialise in declaration order, so tmp exists before dir reads its path and before
  // the file paths are built from dir.
  std::string dir = tmp.path().toStdString();
  std::string a = dir + "/MDATA.DBF", b = dir + "/MSELE.DBF", c = dir + "/MDATA1.DBF", flags = dir + "/TABSTAT.DBF",
              rows = dir + "/SDATA.DBF";
  Dir() {
    put(a, "old data rows");
    put(b, "old unit list");
    put(flags, "flags 0000");
  }
  // The 22 bytes hold "head" at 0 to 4 and "row 3" at 17 to 22; the two in-place writes below turn
  // this into "HEAD|row 1|row 2|ROW 3|row 4", 28 bytes.
  void withRows() { put(rows, "head|row 1|row 2|row 3"); }

  // MDATA and MSELE replaced, MDATA1 new, TABSTAT changed in place, two
  // parts of SDATA (withRows) changed in place and a row appended.
  bool commitAll() {
    os::FileCommit commit(dir);
    for (const auto& [target, bytes] : {std::pair{a, std::string("new data rows, longer")},
                                        std::pair{b, std::string("new list")}, std::pair{c, std::string("items")}}) {
      // Each staged file is registered with replace before it is written; a failed write returns
      // false before begin, so this attempt never reaches begin.
      const std::string staged = os::FileCommit::stagedNameFor(target);
      commit.replace(staged, target);
      if (!writeThroughSeam(staged, bytes, O_WRONLY | O_CREAT | O_TRUNC)) return false;
    }
    // Writing "flags 11" without O_TRUNC over the 10 bytes "flags 0000" changes only the first 8,
    // leaving "flags 1100".
    commit.keep(flags);
    // The two kept ranges cover the in-place writes: 0 to 4 for "HEAD", and 16 onward with room
    // for the 11 bytes written at 17, which grow the file from 22 to 28 bytes.
    commit.keepPart(rows, 0, 4);
    commit.keepPart(rows, 16, 100);
    // begin comes before any in-place write, because those writes change the live files directly.
    if (!commit.begin()) return false;
    if (!writeThroughSeam(flags, "flags 11", O_WRONLY)) return false;  // the destructor rolls back
    const int fd = os::openFile(rows, O_WRONLY);
    // The fd check short-circuits both writes, and the write at 17 runs only if the one at 0
    // succeeded.
    const bool ok = fd >= 0 && os::writeAt(fd, 0, "HEAD", 4) && os::writeAt(fd, 17, "ROW 3|row 4", 11);
    if (fd >= 0) ::close(fd);
    return ok && commit.commit();
  }
};

// The expected image lists exactly the five target files, so no staged file and no journal may
// remain beside them.
TEST(FileCommit, ReplacesAndChangesEveryFileAndLeavesNothingBeside) {
  Dir d;
  d.withRows();
  ASSERT_TRUE(d.commitAll());
  const testsupport::FileImage image = testsupport::imageOf(d.dir);
  EXPECT_EQ(image, (testsupport::FileImage{{"MDATA.DBF", "new data rows, longer"},
                                           {"MSELE.DBF", "new list"},
                                           {"MDATA1.DBF", "items"},
                                           {"TABSTAT.DBF", "flags 1100"},
                                           {"SDATA.DBF", "HEAD|row 1|row 2|ROW 3|row 4"}}));
}

// Runs commitAll under fault sweeps for each errno and requires more than 20 failures that left
// the files as before, no crash leaving a mix of old and new, and at least one crash ending old
// and one ending new.
TEST(FileCommit, EveryFailureAndEveryCrashLeavesAllOldOrAllNew) {
  for (int error : {EIO, ENOSPC}) {
    Dir d;
    d.withRows();
    testsupport::FaultRun run;
    run.name = error == EIO ? "file commit (EIO)" : "file commit (ENOSPC)";
    run.root = d.dir;
    run.error = error;
    run.operation = [&] { return d.commitAll(); };
    const testsupport::FaultRunResult r = testsupport::runFaultSweeps(run);
    EXPECT_GT(r.failedAsBefore, 20);
    EXPECT_EQ(r.crashMixed, 0);
    EXPECT_GT(r.crashBefore, 0);
    EXPECT_GT(r.crashAfter, 0);
  }
}

// Ends a child process right after the journal is on disk (nothing renamed).
void crashAfterBegin(Dir& d) {
  // The child ends with _exit, which runs no destructors, so the FileCommit is abandoned after
  // begin just as in a crash and leaves its journal behind.
  const pid_t child = ::fork();
  if (child == 0) {
    os::FileCommit commit(d.dir);
    const std::string staged = os::FileCommit::stagedNameFor(d.a);
    // Only MDATA and MSELE are staged, written with put outside the seam; the exit status is 0
    // only when begin succeeded.
    put(staged, "new data rows");
    commit.replace(staged, d.a);
    const std::string staged2 = os::FileCommit::stagedNameFor(d.b);
    put(staged2, "new list");
    commit.replace(staged2, d.b);
    ::_exit(commit.begin() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(fs::exists(os::commitJournalPath(d.dir)));
}

TEST(FileCommit, TheNextOpenFinishesACommitWhoseStagedFilesAreWhole) {
  Dir d;
  crashAfterBegin(d);
  // Both staged files are whole, so recovery completes the commit, and the files it reports come
  // in the same order as the replace calls.
  const os::CommitRecovery r = os::recoverCommit(d.dir);
  EXPECT_EQ(r.outcome, os::CommitRecovery::Outcome::Completed);
  EXPECT_EQ(r.files, (std::vector<std::string>{d.a, d.b}));
  EXPECT_EQ(testsupport::imageOf(d.dir),
            (testsupport::FileImage{{"MDATA.DBF", "new data rows"}, {"MSELE.DBF", "new list"}, {"TABSTAT.DBF", "flags 0000"}}));
  // Told once: the journal is gone.
  EXPECT_EQ(os::recoverCommit(d.dir).outcome, os::CommitRecovery::Outcome::Nothing);
}

TEST(FileCommit, TheNextOpenRollsBackWhenAStagedFileIsIncompleteOrMissing) {
  for (bool missing : {false, true}) {
    Dir d;
    crashAfterBegin(d);
    const std::string staged = os::FileCommit::stagedNameFor(d.b);
    // Either the staged MSELE is removed or it is cut to 3 bytes; in both cases MDATA is rolled
    // back too, although its own staged file is whole.
    if (missing) fs::remove(staged);
    else fs::resize_file(staged, 3);
    EXPECT_EQ(os::recoverCommit(d.dir).outcome, os::CommitRecovery::Outcome::RolledBack);
    EXPECT_EQ(testsupport::imageOf(d.dir), (testsupport::FileImage{{"MDATA.DBF", "old data rows"},
                                                                   {"MSELE.DBF", "old unit list"},
                                                                   {"TABSTAT.DBF", "flags 0000"}}));
  }
}

TEST(FileCommit, ATornJournalIsNoCommitAndLeftoversAreSweptAtStart) {
  Dir d;
  // A journal whose record is cut short counts as no commit, so recovery changes nothing.
  put(os::commitJournalPath(d.dir), "ZEMB COMMIT 1\ndone\nR 3 1\tx");
  // The ".stage" and ".tmp" leftovers are removed by sweepLeftovers, while ".profile", which has
  // neither form, stays.
  put(d.dir + "/.MDATA.DBF.stage", "half");
  put(d.dir + "/.MSELE.DBF.tmpAb12Cd", "half");
  put(d.dir + "/.profile", "not ours");
  EXPECT_EQ(os::recoverCommit(d.dir).outcome, os::CommitRecovery::Outcome::Nothing);
  os::sweepLeftovers(d.dir);
  EXPECT_EQ(testsupport::imageOf(d.dir), (testsupport::FileImage{{".profile", "not ours"},
                                                                 {"MDATA.DBF", "old data rows"},
                                                                 {"MSELE.DBF", "old unit list"},
                                                                 {"TABSTAT.DBF", "flags 0000"}}));
}

// Operations are counted from 1 after resetFileOps; arming does not restart the count, so the
// second fault is armed at operation 4 of the same run.
TEST(FileOps, TheSeamFailsTheKthOperationOnceOrFromThereOnAndCounts) {
  QTemporaryDir tmp;
  const std::string p = tmp.path().toStdString() + "/F";
  os::resetFileOps();
  // The last field false fails only operation 2, so the write at 3 succeeds; armed with true at 4,
  // both the flush and the rename that follow fail, and failed calls still count toward 5.
  os::armFileFault({os::FaultMode::Fail, 2, ENOSPC, false});
  const int fd = os::openFile(p, O_WRONLY | O_CREAT);  // 1
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(os::writeAt(fd, 0, "ab", 2));  // 2
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_TRUE(os::fileFaultFired());
  EXPECT_TRUE(os::writeAt(fd, 0, "ab", 2));  // 3
  os::armFileFault({os::FaultMode::Fail, 4, EIO, true});
  EXPECT_FALSE(os::flushFile(fd));  // 4
  EXPECT_FALSE(os::renameFile(p, p + "2"));  // 5
  EXPECT_EQ(os::fileOpCount(), 5);
  ::close(fd);
  // The reset clears the fault still armed from 4 on, and the image shows that the failed rename
  // left F holding "ab".
  os::resetFileOps();
  EXPECT_EQ(testsupport::imageOf(tmp.path().toStdString()), (testsupport::FileImage{{"F", "ab"}}));
}

}  // namespace
