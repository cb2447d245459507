#pragma once
// Replacing several period files together. An aggregation writes its result
// into more than one file (the data rows, the items, the unit list); an
// operator must never find one of them new and another old, not even after
// a crash. Each new content is written into a file beside its target; only
// when all are complete are they renamed over their targets through one
// journalled commit (platform/os/file_commit.h), which the next open of the
// directory finishes or rolls back when the program ended half-way.
#include <functional>
#include <string>
#include <vector>

class Code4;
class Data4;
class Field4info;

class StagedFiles {
 public:
  explicit StagedFiles(Code4& settings) : settings_(settings) {}
  ~StagedFiles();  // discards what was not committed
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  // True when the file (when present) and its directory may be written; a
  // file without any write permission bit counts as read-only.
  static bool writable(const std::string& path);

  // Creates the new content of path beside it with the given fields and
  // returns it open; null when it cannot be created (the engine has
  // reported why). The file stays owned here.
  Data4* stage(const std::string& path, const Field4info& fields);
  // A file the commit changes in place (a status flag): its old content is
  // put back when the commit does not finish.
  void keep(const std::string& path);
  // Closes the new files and renames each over its target; inPlace (when
  // given) makes the in-place changes of the kept files first (under the
  // commit even when nothing was staged), and false from it abandons the
  // commit. False when a file could not be written or renamed; every target
  // is then as before.
  bool commit(const std::function<bool()>& inPlace = {});
  // Removes the new files; the targets are unchanged.
  void discard();

 private:
  struct Entry {
    std::string target;
    std::string temp;
    Data4* data = nullptr;
  };
  Code4& settings_;
  std::vector<Entry> entries_;
  std::vector<std::string> kept_;
};
