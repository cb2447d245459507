#pragma once
// Deleting a whole directory tree of the work tree (an analysis table's
// directory). Read-only files go too. Failures are remembered in the result
// code and the walk goes on with the next entry; a link is removed, never
// followed.
#include <string>

namespace quelvora {

class TQZ_DelTree {
 public:
  // Empties and removes the directory; 0, or -1 once any deletion failed.
  int DelDir(const std::string& path);
  int result() const { return result_; }

 private:
  // Deletes every entry of the directory named by path_, depth first.
  void DelFiles();

  int result_ = 0;
  std::string path_;  // grows and shrinks with the walk: no length limit
};

// Deletes the directory and everything below it; reports nothing.
void DelTree(const std::string& path);

}  // namespace quelvora
