#include "tables/period_files/staged_files.h"

#include "platform/dbf/dbf.h"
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
  e.temp = e.target + ".new";
  const int safety = settings_.safety;
  settings_.safety = 0;
  e.data = d4create(settings_, e.temp.c_str(), fields);
  settings_.safety = safety;
  if (!e.data || settings_.errorCode < 0) {
    d4close(e.data);
    std::error_code ec;
    fs::remove(e.temp, ec);
    return nullptr;
  }
  entries_.push_back(e);
  return e.data;
}

bool StagedFiles::commit() {
  bool ok = settings_.errorCode >= 0;
  for (Entry& e : entries_) {
    if (d4close(e.data) < 0) ok = false;
    e.data = nullptr;
  }
  if (!ok) {
    discard();
    return false;
  }
  // Keep the old contents under a second name until every rename is done;
  // a single file needs none, since its one rename replaces it whole.
  const bool keepBackups = entries_.size() > 1;
  std::vector<std::string> backups;
  std::size_t done = 0;
  std::error_code ec;
  for (; done < entries_.size(); ++done) {
    Entry& e = entries_[done];
    std::string backup;
    if (keepBackups && fs::exists(e.target, ec)) {
      backup = e.target + ".old";
      fs::remove(backup, ec);
      fs::copy_file(e.target, backup, ec);
      if (ec) break;
    }
    backups.push_back(backup);
    fs::rename(e.temp, e.target, ec);
    if (ec) break;
  }
  const bool all = done == entries_.size();
  for (std::size_t k = 0; k < backups.size(); ++k) {
    std::error_code ignore;
    if (!all && k < done) {
      // Put the old content back (a target that was new goes again).
      if (backups[k].empty()) fs::remove(entries_[k].target, ignore);
      else fs::rename(backups[k], entries_[k].target, ignore);
    }
    if (!backups[k].empty()) fs::remove(backups[k], ignore);
  }
  if (!all)
    for (std::size_t k = 0; k < entries_.size(); ++k)
      if (k >= done) {
        std::error_code ignore;
        fs::remove(entries_[k].temp, ignore);
      }
  entries_.clear();
  return all;
}

void StagedFiles::discard() {
  for (Entry& e : entries_) {
    d4close(e.data);
    std::error_code ec;
    fs::remove(e.temp, ec);
  }
  entries_.clear();
}
