/*
 * Wraps one POSIX file descriptor with byte reads, writes and seeks; state says whether the
 * descriptor is open, and each call checks it first. Each open closes what the holder had before,
 * so a holder owns at most one descriptor and, after open, one flock lock, which close gives up by
 * closing the descriptor.
 */
#include "data/system/cfile.h"

#include "platform/os/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CFILE::~CFILE() { close(); }

int CFILE::open(const std::string& path, int, int, int) {
  // Closing first drops any previous descriptor and its lock before the new file is opened.
  close();
  auto found = os::findExisting(path);
  if (!found) return -1;
  fd_ = ::open(found->c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) return -1;
  // While the holder has it, no other holder may write to the file: an
  // exclusive advisory lock, taken without waiting. A file another program
  // holds so cannot be opened.
  int locked;
  do {
    // flock interrupted by a signal is retried; any other failure, such as another holder's lock,
    // fails the open.
    locked = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    ::close(fd_);
    fd_ = -1;
    return -1;
  }
  state = 0;
  return 0;
}

int CFILE::openReadOnly(const std::string& path) {
  close();
  auto found = os::findExisting(path);
  if (!found) return -1;
  fd_ = ::open(found->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return -1;
  state = 0;
  return 0;
}

int CFILE::create(const std::string& path) {
  close();
  // Unlike open, there is no check that the file exists: only the path's case is resolved before
  // creating.
  fd_ = ::open(os::resolveCase(path).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return -1;
  state = 0;
  return 0;
}

std::int64_t CFILE::read(void* buffer, std::int64_t count) {
  if (state != 0 || count <= 0) return 0;
  auto* p = static_cast<char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    // ::read may move fewer bytes than asked or be interrupted; the loop goes on until count is
    // reached, the end of file (0) or an error, so a short total means one of the last two.
    ssize_t n = ::read(fd_, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

std::int64_t CFILE::write(const void* buffer, std::int64_t count) {
  if (state != 0 || count <= 0) return 0;
  const auto* p = static_cast<const char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd_, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

std::int64_t CFILE::seek(std::int64_t offset, int origin) {
  if (state != 0) return 0;
  // Any origin other than 1 or 2 counts as from the start.
  int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
  return r < 0 ? -1 : static_cast<std::int64_t>(r);
}

std::int64_t CFILE::size() const {
  if (state != 0) return 0;
  struct stat st {};
  // A failed fstat reads as an empty file.
  if (::fstat(fd_, &st) != 0) return 0;
  return static_cast<std::int64_t>(st.st_size);
}

int CFILE::close() {
  if (state != 0) return 0;
  ::close(fd_);
  fd_ = -1;
  state = -1;
  return 1;
}
