#pragma once
// Every file operation of the platform layer that changes or opens a file
// goes through these calls: they are the one place where tests make a disk
// fail or the program end in the middle of an operation. Each call counts
// one operation; a test arms the seam to fail the k-th counted operation
// with an error (EIO, ENOSPC, ...) or to end the process there, as a power
// loss would.
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace os {

enum class FileOp { Create, Open, Write, Flush, Rename, Remove, Truncate };

// ---- the fault seam ---------------------------------------------------------

enum class FaultMode { None, Fail, Exit };

struct FileFault {
  FaultMode mode = FaultMode::None;
  long long at = 0;    // the operation (counted from 1 after resetFileOps) that fails
  int error = 0;       // errno of a failure (EIO, ENOSPC)
  // Every operation from `at` on fails, not only that one. With ENOSPC only
  // what needs room fails (creating a file, writing past its end), as on a
  // disk that has filled up: renames, removals and overwrites still work.
  bool sticky = false;
};

// The exit status of a process ended by the seam.
constexpr int kFaultExitStatus = 86;

// Arms the seam; FaultMode::None disarms it. The count goes on.
void armFileFault(const FileFault& fault);
// Sets the count to zero and disarms the seam.
void resetFileOps();
// Operations counted since the last reset.
long long fileOpCount();
// True once an armed failure was given out (since the last arm).
bool fileFaultFired();
// Reads ZEMB_FILE_FAULT ("fail:<k>[:enospc]" or "exit:<k>") once, so that a
// helper program re-run by a test can be armed from outside.
void armFileFaultFromEnvironment();

// Counts one operation; false (errno set) when the seam fails it. Ends the
// process when the seam is armed to do so.
bool countFileOp(FileOp op, bool needsRoom = false);

// Flushing to disk can be switched off for measuring what it costs.
void setFileFlushes(bool on);
bool fileFlushes();

// ---- the operations ------------------------------------------------------------

// open(2): counted as Create when flags hold O_CREAT, else as Open.
int openFile(const std::string& path, int flags, mode_t mode = 0666);
// mkstemp(3) over a template ending in XXXXXX.
int makeTempFile(std::string& pathTemplate);
// Whole writes, at an offset or at the current position.
bool writeAt(int fd, std::uint64_t offset, const void* buf, std::size_t n);
bool writeAll(int fd, const void* buf, std::size_t n);
// fsync of a file; of a directory (by its path).
bool flushFile(int fd);
bool flushDirectory(const std::string& dir);
bool renameFile(const std::string& from, const std::string& to);
bool removeFile(const std::string& path);
bool truncateFile(int fd, std::uint64_t size);
// link(2): a second name for a file's content (counted as Create).
bool linkFile(const std::string& existing, const std::string& newName);

// The directory part of a path ("." when none).
std::string directoryOf(const std::string& path);

// Hidden names of files that the platform writes beside a target and
// renames or removes when done (".NAME.tmpXXXXXX", ".NAME.stage",
// ".NAME.keep"); what a crash leaves of them is swept away at the next open.
std::string tempPrefixFor(const std::string& target);
bool isLeftoverName(const std::string& fileName);

}  // namespace os
