/*
 * Wraps the os layer for the data code. Each path goes through os::nativePath before an existence
 * test. Free space comes from a replaceable function kept in a function-local static. fileCopy
 * streams the source through os::writeFileAtomic in 1024-byte blocks.
 */
#include "data/system/file_helpers.h"

#include "data/system/cfile.h"
#include "platform/os/atomic_file.h"
#include "platform/os/paths.h"
#include "platform/os/settings.h"

#include <random>
#include <vector>

namespace {
// Built on first call; while it is empty, driveFree asks os::driveFree instead.
std::function<std::int64_t(char)>& freeSource() {
  static std::function<std::int64_t(char)> source;
  return source;
}
}  // namespace

bool fileExist(const std::string& path) {
  auto p = os::nativePath(path);
  return p && os::fileExists(*p);
}

bool dirExist(const std::string& path) {
  auto p = os::nativePath(path);
  if (!p) return false;
  // A path with no slash has no directory part. A slash at index 0 makes the root the directory,
  // so "/X" tests "/".
  const auto slash = p->find_last_of('/');
  if (slash == std::string::npos) return false;
  const std::string dir = slash == 0 ? "/" : p->substr(0, slash);
  return os::dirExists(dir);
}

char unmappedDrive(const std::string& path) {
  // A mapped drive lets nativePath resolve the path, so only a path whose "X:" cannot be resolved
  // yields a letter. A lowercase letter comes back uppercased, so "a:\X.PAK" gives 'A'.
  if (path.size() < 2 || path[1] != ':' || os::nativePath(path)) return 0;
  const char letter = path[0];
  return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

std::string unmappedDriveText(char letter) {
  const std::string d(1, letter);
  return "驱动器" + d + ":没有对应的目录,请在设置文件" + os::tuvoStandIniPath() + "的[Drives]节中设置" + d +
         "=目录!";
}

std::int64_t driveFree(char letter) {
  if (freeSource()) return freeSource()(letter);
  return os::driveFree(letter);
}

void setDriveFreeSource(std::function<std::int64_t(char)> source) { freeSource() = std::move(source); }

int randomBelow(int n) {
  if (n <= 0) return 0;
  // One generator, seeded once from random_device, serves every call.
  static std::mt19937 gen{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, n - 1)(gen);
}

int fileCopy(const std::string& dst, const std::string& src) {
  CFILE in;
  if (in.openReadOnly(src) != 0) return -1;
  const std::int64_t total = in.size();
  // The loop copies only the size the source had when it was opened. A short or failed read makes
  // the writer return false, so the atomic write does not replace dst.
  bool ok = os::writeFileAtomic(os::resolveCase(dst), [&](const os::ByteSink& sink) {
    std::vector<char> block(1024);
    std::int64_t copied = 0;
    while (copied < total) {
      const std::int64_t n = in.read(block.data(), static_cast<std::int64_t>(block.size()));
      if (n <= 0) return false;  // the source ended early or failed
      if (!sink(std::string_view(block.data(), static_cast<std::size_t>(n)))) return false;
      copied += n;
    }
    return true;
  });
  return ok ? 0 : -1;
}
