#pragma once
// Several files that change together (an aggregation's results, a unit's
// rows and its status) are committed through a journal, so that a crash or
// a failing disk leaves them all old or all new.
//
// Two kinds of change take part:
//  - replace(staged, target): a complete new content written beside the
//    target is renamed over it;
//  - keep(target): a file changed in place; its old content is copied
//    beside it first and put back when the commit does not finish;
//  - keepPart(target, offset, length): the same for a file of which only
//    those bytes change in place (and which may grow past its end): only
//    they are copied, and the file is cut back to its old size.
// Before anything is renamed or changed in place, a small journal in the
// commit's directory names every file, its stand-in and the size and
// checksum of what must be found there; it is flushed to disk (the file,
// then its directory). After the last rename it is removed. Whoever opens
// the directory next calls recoverCommit(): a journal found there is
// finished (every staged file still present is renamed in) or, when a
// staged file is missing or incomplete or in-place changes were under way,
// rolled back to the old contents kept beside the files.
#include <cstdint>
#include <string>
#include <vector>

namespace os {

class FileCommit {
 public:
  explicit FileCommit(std::string dir);
  ~FileCommit();  // rolls back what was begun and not committed
  FileCommit(const FileCommit&) = delete;
  FileCommit& operator=(const FileCommit&) = delete;

  // The hidden name beside target that a writer uses for its new content.
  static std::string stagedNameFor(const std::string& target);

  void replace(const std::string& staged, const std::string& target);
  void keep(const std::string& target);
  void keepPart(const std::string& target, std::uint64_t offset, std::uint64_t length);

  // Keeps the old contents and writes the journal. Needed before changing
  // kept files in place; commit() begins by itself otherwise. False (with
  // error()) when the journal or a kept copy cannot be written; nothing has
  // changed then.
  bool begin();
  // Flushes every new content, renames the staged files in and removes the
  // journal. False when that failed; every file is then as before.
  bool commit();
  // Puts back the old contents and removes the staged files.
  void rollback();

  bool begun() const { return begun_; }
  const std::string& error() const { return error_; }

 private:
  struct Entry {
    bool inPlace = false;
    bool part = false;   // keepPart: only [offset, offset + length) is kept
    std::uint64_t offset = 0, length = 0, oldSize = 0;
    std::string staged;  // replace: the new content
    std::string target;
    std::string backup;  // the old content (empty: the target did not exist)
    std::uint64_t size = 0;
    std::uint64_t sum = 0;  // of the staged file (replace) or the backup (keep)
  };
  bool fail(const std::string& what);
  bool writeJournal(bool done);
  void forget();

  std::string dir_;
  std::vector<Entry> entries_;
  std::string error_;
  bool begun_ = false;
  bool finished_ = false;
};

struct CommitRecovery {
  enum class Outcome { Nothing, Completed, RolledBack, Failed };
  Outcome outcome = Outcome::Nothing;
  std::vector<std::string> files;  // the targets the commit was about
  std::string error;
};

// Finishes or rolls back an unfinished commit whose journal lies in dir.
// A commit of this process that is still under way is left alone.
CommitRecovery recoverCommit(const std::string& dir);
// Removes what writers left beside their targets when the process ended
// (hidden temporary, staged and kept files) from dir. Only safe when no
// write is under way in the directory: at start-up.
void sweepLeftovers(const std::string& dir);
// The journal's path in dir.
std::string commitJournalPath(const std::string& dir);

}  // namespace os
