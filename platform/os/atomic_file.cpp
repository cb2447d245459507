/*
 * Replaces a file whole: the bytes are written to a hidden temporary file next to the target, and
 * commit renames it over the target. Readers see either the old content or all of the new. Call
 * open, then write any number of times, then commit; an AtomicFile that is not committed removes
 * its temporary file when destroyed. After the first error, every later call fails and keeps the
 * first message. writeFileAtomic wraps this sequence around a producer callback, and
 * atomicWriteFaults can cut writes short or fail the rename.
 */
#include "platform/os/atomic_file.h"

#include "platform/os/file_ops.h"
#include "platform/os/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace os {

namespace {

std::string errnoText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

AtomicWriteFaults& atomicWriteFaults() {
  // Shared by every AtomicFile in the process.
  static AtomicWriteFaults faults;
  return faults;
}

AtomicFile::AtomicFile(std::string targetPath) : target_(std::move(targetPath)) {}

AtomicFile::~AtomicFile() {
  if (!committed_) discard();
}

bool AtomicFile::fail(const std::string& what) {
  // The first message is kept; fail always returns false, so callers can return its result.
  if (!failed_) error_ = what;
  failed_ = true;
  return false;
}

bool AtomicFile::open() {
  // An AtomicFile opens only once and cannot be opened again after a commit.
  if (fd_ >= 0 || committed_) return fail("file " + target_ + " is already open");
  if (target_.empty() || target_.back() == '/') return fail("no file name in " + target_);
  // An existing file spelled in another case is the one replaced.
  target_ = resolveCase(target_);
  // A hidden name beside the target, with a random part so that two writers
  // never share it; O_EXCL makes sure an existing file is never reused.
  std::random_device rd;
  std::mt19937 gen(rd());
  const std::string base = tempPrefixFor(target_);
  // Up to 100 random names are tried; only EEXIST leads to another attempt.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = base + std::to_string(gen() % 1000000);
    int fd = openFile(candidate, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temp_ = candidate;
      return true;
    }
    if (errno != EEXIST) return fail(errnoText("cannot create a file beside", target_));
  }
  return fail("cannot create a temporary file beside " + target_);
}

bool AtomicFile::write(std::string_view bytes) {
  if (failed_) return false;
  if (fd_ < 0) return fail("file " + target_ + " is not open");
  const auto& faults = atomicWriteFaults();
  bool injected = false;
  // failAfterBytes counts from the file offset: with a limit of 10 and 6 bytes written, an 8-byte
  // write writes 4 bytes and then fails.
  if (faults.failAfterBytes >= 0) {
    off_t written = ::lseek(fd_, 0, SEEK_CUR);
    long long room = faults.failAfterBytes - static_cast<long long>(written);
    if (room < static_cast<long long>(bytes.size())) {
      bytes = bytes.substr(0, room > 0 ? static_cast<std::size_t>(room) : 0);
      injected = true;
    }
  }
  if (!bytes.empty() && !writeAll(fd_, bytes.data(), bytes.size()))
    return fail(errnoText("cannot write", temp_));
  if (injected) return fail("write failure injected in " + temp_);
  return true;
}

bool AtomicFile::commit() {
  if (failed_) {
    discard();
    return false;
  }
  if (fd_ < 0) return fail("file " + target_ + " is not open");
  struct stat old;
  // The new file takes the permission bits of an existing regular target; a failed fchmod is
  // ignored.
  if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    ::fchmod(fd_, old.st_mode & 07777);
  // The content is flushed before the rename, so it is on disk before it replaces the target.
  if (!flushFile(fd_)) {
    fail(errnoText("cannot write", temp_));
    discard();
    return false;
  }
  int fd = fd_;
  // fd_ is cleared before close, so discard never closes this descriptor a second time.
  fd_ = -1;
  if (::close(fd) != 0) {
    fail(errnoText("cannot write", temp_));
    discard();
    return false;
  }
  // Gives the injected rename failure a cause for errnoText.
  errno = EIO;
  if (atomicWriteFaults().failRename || !renameFile(temp_, target_)) {
    fail(errnoText("cannot replace", target_));
    discard();
    return false;
  }
  committed_ = true;
  temp_.clear();
  // Make the rename itself durable; the new content is in place already,
  // so a failure here is no failure of the write.
  flushDirectory(directoryOf(target_));
  return true;
}

void AtomicFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

bool writeFileAtomic(const std::string& path, const std::function<bool(const ByteSink&)>& produce,
                     std::string* error) {
  AtomicFile file(path);
  bool ok = file.open();
  if (ok) {
    ByteSink sink = [&file](std::string_view bytes) { return file.write(bytes); };
    if (!produce(sink)) {
      // A producer that returns false with no write error counts as a deliberate stop; the
      // destructor removes the temporary file.
      if (file.error().empty()) {
        if (error) *error = "writing " + path + " was stopped";
        return false;
      }
      ok = false;
    } else {
      ok = file.commit();
    }
  }
  if (!ok && error) *error = file.error();
  return ok;
}

bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error) {
  return writeFileAtomic(
      path, [bytes](const ByteSink& sink) { return sink(bytes); }, error);
}

}  // namespace os
