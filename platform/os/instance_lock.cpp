/*
 * Takes an exclusive flock on a per-name file in the runtime directory. tryAcquire checks the
 * name, finds or creates the directory, opens the lock file and locks it without waiting. The
 * object keeps the descriptor open, so the lock lasts until it is destroyed.
 */
#include "platform/os/instance_lock.h"

#include "platform/os/paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace os {

namespace {

bool isLockName(std::string_view name) {
  return name == kLockMain || name == kLockYear || name == kLockRemote;
}

// The /tmp fallback is used only when lstat shows a real directory (a link fails S_ISDIR under
// lstat), owned by this user, with no group or other permission bits.
bool privateDir(const std::string& dir) {
  struct stat st;
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

}  // namespace

std::string runtimeDir() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg == '/') return xdg;
  std::string dir = "/tmp/zemb-" + std::to_string(::getuid());
  // An already existing directory (EEXIST) is not an error here; privateDir then decides whether
  // it may be used.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return privateDir(dir) ? dir : std::string();
}

std::unique_ptr<InstanceLock> InstanceLock::tryAcquire(std::string_view name) {
  if (!isLockName(name)) return nullptr;
  std::string dir = runtimeDir();
  if (dir.empty()) return nullptr;
  std::string path = joinPath(dir, std::string(name) + ".lock");
  // O_NOFOLLOW makes open fail when the lock file is a symbolic link.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  // LOCK_NB makes a lock held elsewhere fail at once; the descriptor is closed so it does not
  // leak.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<InstanceLock>(new InstanceLock(fd, std::move(path)));
}

// Closing the descriptor releases the flock; the lock file itself stays on disk.
InstanceLock::~InstanceLock() { ::close(fd_); }

}  // namespace os
