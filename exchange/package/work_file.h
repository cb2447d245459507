#pragma once
// A work file of one run: a name of its own in the year's TEMP directory
// ("LZ-<random>.TMP" for the stem "LZ"), created empty and exclusively, so
// two processes (the main program and the mailbox, say) never share the
// image they build or read. Removed when the object goes.
#include <memory>
#include <string>
#include <string_view>

namespace package {

class WorkFile {
 public:
  // nullptr when no file can be created in dir.
  static std::unique_ptr<WorkFile> create(const std::string& dir, std::string_view stem,
                                          std::string_view extension);
  ~WorkFile();
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  explicit WorkFile(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace package
