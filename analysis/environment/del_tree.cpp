/*
 * Deletes a directory tree depth first. DelDir points the shared path_ at one directory, DelFiles
 * removes its entries and calls DelDir again for each subdirectory, and the emptied directory is
 * removed last. A failed lstat, unlink or rmdir sets result_ to -1 while the walk goes on.
 */
#include "analysis/environment/del_tree.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace quelvora {

int TQZ_DelTree::DelDir(const std::string& path) {
  // The nested DelDir calls reuse path_, so it is saved here and restored afterwards; the calling
  // DelFiles then continues with its own path.
  const std::string saved = path_;
  path_ = path;
  DelFiles();
  if (::rmdir(path_.c_str()) != 0) result_ = -1;
  path_ = saved;
  return result_;
}

void TQZ_DelTree::DelFiles() {
  DIR* dir = ::opendir(path_.c_str());
  if (!dir) return;
  // All names are collected and the directory is closed before anything is deleted, so no removal
  // happens during readdir.
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  ::closedir(dir);
  const std::size_t base = path_.size();
  for (const std::string& name : names) {
    path_.resize(base);
    path_ += "/" + name;
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0) {
      result_ = -1;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      const std::string sub = path_;
      DelDir(sub);
    } else {
      // A read-only file is writable first, so that it can go too.
      if (!S_ISLNK(st.st_mode)) ::chmod(path_.c_str(), st.st_mode | S_IWUSR);
      if (::unlink(path_.c_str()) != 0) result_ = -1;
    }
  }
  path_.resize(base);
}

void DelTree(const std::string& path) {
  TQZ_DelTree walk;
  walk.DelDir(path);
}

}  // namespace quelvora
