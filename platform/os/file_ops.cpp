/*
 * Wraps the system calls that touch files so that tests can count them and make a chosen one fail
 * or end the process. Each wrapper first calls countFileOp, which increments a process-wide
 * counter in one shared SeamState and decides from the armed FileFault whether this operation is
 * hit. A hit returns false with errno set, before the real call runs. A fault is armed in code or
 * from the environment, and resetFileOps clears both the fault and the counter. With flushing
 * turned off, flushes are still counted but skip fsync.
 */
#include "platform/os/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace os {

namespace {

// Shared by every wrapper. armFileFault does not reset count, so a fault's at counts from the last
// resetFileOps.
struct SeamState {
  FileFault fault;
  long long count = 0;
  bool fired = false;
  bool flushes = true;
};

SeamState& state() {
  static SeamState s;
  return s;
}

}  // namespace

void armFileFault(const FileFault& fault) {
  state().fault = fault;
  state().fired = false;
}

void resetFileOps() {
  state().fault = FileFault{};
  state().count = 0;
  state().fired = false;
}

long long fileOpCount() { return state().count; }
bool fileFaultFired() { return state().fired; }

// A value such as fail:3 fails the third counted operation with EIO. exit:5:enospc, read by atoll
// as 5, ends the process at the fifth, and enospc anywhere in the value picks ENOSPC. A missing
// colon, an unknown kind or a count of zero or less arms nothing.
void armFileFaultFromEnvironment() {
  const char* v = std::getenv("ZEMB_FILE_FAULT");
  if (!v || !*v) return;
  const std::string armed(v);
  FileFault f;
  const auto colon = armed.find(':');
  if (colon == std::string::npos) return;
  const std::string kind = armed.substr(0, colon);
  f.mode = kind == "exit" ? FaultMode::Exit : kind == "fail" ? FaultMode::Fail : FaultMode::None;
  f.at = std::atoll(armed.c_str() + colon + 1);
  f.error = armed.find("enospc") != std::string::npos ? ENOSPC : EIO;
  if (f.mode != FaultMode::None && f.at > 0) armFileFault(f);
}

// A sticky fault hits every operation from at onward, but a sticky ENOSPC hits only those that
// need room, so operations that add no bytes still pass as on a full disk. Otherwise only the
// operation numbered exactly at is hit. Every call is counted, hit or not.
bool countFileOp(FileOp, bool needsRoom) {
  SeamState& s = state();
  ++s.count;
  if (s.fault.mode == FaultMode::None) return true;
  const bool full = s.fault.sticky && s.fault.error == ENOSPC;
  const bool hit = s.fault.sticky ? s.count >= s.fault.at && (!full || needsRoom) : s.count == s.fault.at;
  if (!hit) return true;
  if (s.fault.mode == FaultMode::Exit) ::_exit(kFaultExitStatus);
  s.fired = true;
  errno = s.fault.error ? s.fault.error : EIO;
  return false;
}

void setFileFlushes(bool on) { state().flushes = on; }
bool fileFlushes() { return state().flushes; }

namespace {
std::uint64_t sizeOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// Whether an operation needs room on the disk only matters to a seam armed
// as a full disk; asking the file's size on every write would cost a system
// call each time.
bool roomMatters() {
  const FileFault& f = state().fault;
  return f.mode != FaultMode::None && f.sticky && f.error == ENOSPC;
}
}  // namespace

// Only creating a path that does not yet exist needs room; the stat runs only when a full-disk
// fault is armed.
int openFile(const std::string& path, int flags, mode_t mode) {
  const bool creates = (flags & O_CREAT) != 0;
  struct stat st {};
  const bool fresh = creates && roomMatters() && ::stat(path.c_str(), &st) != 0;
  if (!countFileOp(creates ? FileOp::Create : FileOp::Open, fresh)) return -1;
  int fd;
  do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

int makeTempFile(std::string& pathTemplate) {
  if (!countFileOp(FileOp::Create, true)) return -1;
  return ::mkostemp(pathTemplate.data(), O_CLOEXEC);
}

// Needs room only when the write reaches past the file's current end. A short pwrite is continued,
// and one that writes zero bytes fails.
bool writeAt(int fd, std::uint64_t offset, const void* buf, std::size_t n) {
  if (!countFileOp(FileOp::Write, roomMatters() && offset + n > sizeOf(fd))) return false;
  const auto* p = static_cast<const char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(fd, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<std::size_t>(r);
  }
  return true;
}

bool writeAll(int fd, const void* buf, std::size_t n) {
  const auto pastEnd = [&] {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    return at < 0 || static_cast<std::uint64_t>(at) + n > sizeOf(fd);
  };
  if (!countFileOp(FileOp::Write, roomMatters() && pastEnd())) return false;
  const auto* p = static_cast<const char*>(buf);
  while (n > 0) {
    ssize_t r = ::write(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

bool flushFile(int fd) {
  if (!countFileOp(FileOp::Flush)) return false;
  return !state().flushes || ::fsync(fd) == 0;
}

bool flushDirectory(const std::string& dir) {
  if (!countFileOp(FileOp::Flush)) return false;
  if (!state().flushes) return true;
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool renameFile(const std::string& from, const std::string& to) {
  if (!countFileOp(FileOp::Rename)) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// A file already gone counts as removed, so rollback and recovery can repeat removals.
bool removeFile(const std::string& path) {
  if (!countFileOp(FileOp::Remove)) return false;
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool truncateFile(int fd, std::uint64_t size) {
  if (!countFileOp(FileOp::Truncate)) return false;
  return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

bool linkFile(const std::string& existing, const std::string& newName) {
  if (!countFileOp(FileOp::Create, true)) return false;
  return ::link(existing.c_str(), newName.c_str()) == 0;
}

// For example, a gives ., /a gives / and d/a gives d.
std::string directoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string tempPrefixFor(const std::string& target) {
  const auto slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return dir + "." + name + ".tmp";
}

// For example, .x.stage and .x.tmp0 are leftovers, but .stage alone and .tmp are not, since the
// suffix needs a name before it.
bool isLeftoverName(const std::string& fileName) {
  if (fileName.size() < 2 || fileName[0] != '.' || fileName == "..") return false;
  auto endsWith = [&](const char* tail) {
    const std::size_t n = std::strlen(tail);
    return fileName.size() > n && fileName.compare(fileName.size() - n, n, tail) == 0;
  };
  if (endsWith(".stage") || endsWith(".keep")) return true;
  const auto tmp = fileName.rfind(".tmp");
  return tmp != std::string::npos && tmp > 1;
}

}  // namespace os
