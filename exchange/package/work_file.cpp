/*
 * Creates an empty file under a name no other file has, and removes it when the object is
 * destroyed. create() tries up to 100 random names, each made of the stem, a hyphen, eight of 36
 * letters and digits, and the extension. O_EXCL means an existing name is never taken.
 */
#include "exchange/package/work_file.h"

#include "platform/os/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace package {

std::unique_ptr<WorkFile> WorkFile::create(const std::string& dir, std::string_view stem,
                                           std::string_view extension) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device rd;
  std::mt19937 gen(rd());
  std::uniform_int_distribution<int> pick(0, 35);
  const std::string base = os::resolveCase(dir);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(stem);
    name += '-';
    for (int i = 0; i < 8; ++i) name += letters[pick(gen)];
    name += extension;
    const std::string path = os::joinPath(base, name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return std::unique_ptr<WorkFile>(new WorkFile(path));
    }
    // Any failure other than a name clash ends the search at once.
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

WorkFile::~WorkFile() { std::remove(path_.c_str()); }

}  // namespace package
