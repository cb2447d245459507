#pragma once
// Keeps a second instance of a start mode from running: an exclusive lock on
// <runtime dir>/<name>.lock, held while the object lives. The kernel drops it
// when the process ends in any way, so a crashed holder never blocks a start.
#include <memory>
#include <string>
#include <string_view>

namespace os {

// The names of the start modes.
inline constexpr std::string_view kLockMain = "ZEMB";
inline constexpr std::string_view kLockYear = "ZEMBYEAR";
inline constexpr std::string_view kLockRemote = "ZEMBREMOTE";

// $XDG_RUNTIME_DIR, else a private per-user directory under /tmp (created
// with mode 0700 and refused when another user owns it or it is a link).
// Empty when no usable directory exists.
std::string runtimeDir();

class InstanceLock {
 public:
  // Takes the lock of one of the names above without waiting; nullptr when
  // another process holds it, the name is not one of the above, or the lock
  // file cannot be opened.
  static std::unique_ptr<InstanceLock> tryAcquire(std::string_view name);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  const std::string& path() const { return path_; }

 private:
  InstanceLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
};

}  // namespace os
