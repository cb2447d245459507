/*
 * Wraps POSIX file calls for the table engine. Reads at an offset loop until every byte has
 * arrived, and file lookup falls back to a case-insensitive match. Whole-file replacement works in
 * steps: a caller gets a temporary with createTempBeside and writes it, then passes it to
 * commitTemp, or closes it and uses commitTempFile. The commit syncs the temporary, renames it
 * over the target and removes it on failure.
 */
#include "platform/dbf/file_io.h"

#include "platform/os/file_ops.h"
#include "platform/os/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <cstdlib>

namespace dbf {

bool readFully(int fd, std::uint64_t offset, void* buf, std::size_t n) {
  auto* p = static_cast<char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd, p + done, n - done, static_cast<off_t>(offset + done));
    // An interrupted call is retried. A zero return is end of file before n bytes, so a file that
    // is too short reads as failure, not as a partly filled buffer.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<std::size_t>(r);
  }
  return true;
}

bool writeFully(int fd, std::uint64_t offset, const void* buf, std::size_t n) {
  return os::writeAt(fd, offset, buf, n);
}

std::uint64_t fileSizeOf(int fd) {
  struct stat st {};
  // A failed fstat reads as size 0, the same as an empty file.
  if (::fstat(fd, &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string findFileNoCase(const std::string& path) {
  if (fileExists(path)) return path;
  std::optional<std::string> found = os::findExisting(path);
  // The case-insensitive match must also be a regular file, or the result is empty.
  return found && fileExists(*found) ? *found : std::string();
}

std::string replaceExtension(const std::string& path, const std::string& ext) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory name, so ext is appended: "d.v/t" with
  // ".fpt" gives "d.v/t.fpt", while "d/t.dbf" gives "d/t.fpt".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
  return path.substr(0, dot) + ext;
}

int createTempBeside(const std::string& target, std::string& tempPath) {
  std::string templ = os::tempPrefixFor(target) + "XXXXXX";
  int fd = os::makeTempFile(templ);
  if (fd < 0) return -1;
  struct stat st {};
  // The temporary takes the target's permission bits, so the rename keeps them. For a new target
  // it gets 0666 less the umask, which is read by setting it and restoring it.
  if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  else ::fchmod(fd, 0666 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
  tempPath = templ;
  return fd;
}

bool commitTemp(int fd, const std::string& tempPath, const std::string& target) {
  if (!os::flushFile(fd) || !os::renameFile(tempPath, target)) {
    ::unlink(tempPath.c_str());
    return false;
  }
  // Make the rename itself durable; the new content is in place already,
  // so a failure here is no failure of the write.
  os::flushDirectory(os::directoryOf(target));
  return true;
}

bool commitTempFile(const std::string& tempPath, const std::string& target) {
  const int fd = os::openFile(tempPath, O_RDONLY);
  if (fd < 0) {
    ::unlink(tempPath.c_str());
    return false;
  }
  const bool ok = commitTemp(fd, tempPath, target);
  ::close(fd);
  return ok;
}

}  // namespace dbf
