#include "tables/period_files/staged_files.h"

#include "platform/dbf/dbf.h"
#include "platform/os/file_commit.h"
#include "platform/os/file_ops.h"
#include "platform/os/paths.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

StagedFiles::~StagedFiles() { discard(); }

bool StagedFiles::writable(const std::string& path) {
  const std::string real = os::resolveCase(path);
  const std::string dir = fs::path(real).parent_path().string();
  if (access(dir.empty() ? "." : dir.c_str(), W_OK) != 0) return false;
  if (!os::fileExists(real)) return true;
  // A file marked read-only stays so even for a user the system would let
  // write it.
  struct stat st {};
  if (stat(real.c_str(), &st) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return access(real.c_str(), W_OK) == 0;
}

Data4* StagedFiles::stage(const std::string& path, const Field4info& fields) {
  Entry e;
  e.target = os::resolveCase(path);
  e.temp = os::FileCommit::stagedNameFor(e.target);
  // The staged file is flushed when the commit begins: its creation need
  // not be made durable on its own.
  const int safety = settings_.safety, durable = settings_.durableCreate;
  settings_.safety = 0;
  settings_.durableCreate = 0;
  e.data = d4create(settings_, e.temp.c_str(), fields);
  settings_.safety = safety;
  settings_.durableCreate = durable;
  if (!e.data || settings_.errorCode < 0) {
    d4close(e.data);
    ::unlink(e.temp.c_str());
    return nullptr;
  }
  // Nobody reads the new content before it is renamed in: its records are
  // written in large pieces.
  d4bulkAppend(e.data, 1);
  entries_.push_back(e);
  return e.data;
}

void StagedFiles::keep(const std::string& path) { kept_.push_back(os::resolveCase(path)); }

bool StagedFiles::commit(const std::function<bool()>& inPlace) {
  bool ok = settings_.errorCode >= 0;
  for (Entry& e : entries_) {
    if (d4close(e.data) < 0) ok = false;
    e.data = nullptr;
  }
  if (!ok || (entries_.empty() && (kept_.empty() || !inPlace))) {
    discard();
    return ok && (!inPlace || inPlace());
  }
  // The journal lies beside the files in the deepest of their directories:
  // the period directory whose next open finishes it.
  std::string dir;
  for (const Entry& e : entries_)
    if (os::directoryOf(e.target).size() > dir.size()) dir = os::directoryOf(e.target);
  for (const std::string& path : kept_)
    if (os::directoryOf(path).size() > dir.size()) dir = os::directoryOf(path);
  os::FileCommit commit(dir);
  for (const Entry& e : entries_) commit.replace(e.temp, e.target);
  for (const std::string& path : kept_) commit.keep(path);
  entries_.clear();
  kept_.clear();
  if (!commit.begin()) return false;
  if (inPlace && !inPlace()) {
    commit.rollback();
    return false;
  }
  return commit.commit();
}

void StagedFiles::discard() {
  for (Entry& e : entries_) {
    d4close(e.data);
    ::unlink(e.temp.c_str());
  }
  entries_.clear();
  kept_.clear();
}
