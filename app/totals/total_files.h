#pragma once
// The file handling the aggregations share: opening what a run reads and
// writes in one settings object, the writability test before anything is
// done, and the rewrite of a file with one unit's records replaced.
#include "data/system/quiet_open.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Code4;
class Data4;
class INPUTKnl;
class StagedFiles;

namespace zemb {

// True when every file may be written; otherwise beeps, names the first that
// may not and returns false.
bool checkWritable(const std::vector<std::string>& paths);

// The files of one run, opened through its settings (a failed open is
// reported by the engine) and closed together.
class OpenFiles {
 public:
  explicit OpenFiles(Code4& settings) : settings_(settings) {}
  ~OpenFiles() { closeAll(); }
  OpenFiles(const OpenFiles&) = delete;
  OpenFiles& operator=(const OpenFiles&) = delete;
  // Null when it cannot be opened; ok() then answers false.
  Data4* open(const std::string& path);
  bool ok() const { return ok_; }
  void closeAll();

 private:
  Code4& settings_;
  std::vector<Data4*> files_;
  bool ok_ = true;
};

// A data kernel published as the current kernel while the scope lives.
class KernelScope {
 public:
  KernelScope();
  ~KernelScope();
  KernelScope(const KernelScope&) = delete;
  KernelScope& operator=(const KernelScope&) = delete;
  // Opens the kernel and publishes it; null when it cannot open (the kernel
  // has said why).
  INPUTKnl* open(const std::string& itemPath, const std::string& dataPath, const std::string& listPath,
                 const std::string& key, int rows);

 private:
  std::unique_ptr<INPUTKnl> kernel_;
  INPUTKnl* saved_;
};

// Starts a new blank record carrying the unit code in field 1.
bool startRecord(Data4* fresh, const std::string& code);
// Starts a new record holding the current record of old (same layout).
bool copyRecord(Data4* old, Data4* fresh);

// Stages a new content for old's file: every record of old, in order, except
// the records of `code` (field 1): where the first of them stood (or at the
// end when there is none) writeUnit(fresh, found) appends the unit's new records;
// when found, old stands on that first record. False when anything failed.
bool rewriteWithUnit(StagedFiles& staged, Data4* old, const std::string& code,
                     const std::function<bool(Data4* fresh, bool found)>& writeUnit);

// Renames the staged results over their files when ok; otherwise (or when a
// rename fails) discards them and tells the operator that nothing changed,
// naming the field whose sum was too wide when problem says one. True when
// the results are in place.
// The status flags given as (column, value) are written to the table's
// period row in the same commit: the results and their flags change
// together or not at all.
using StatusFlags = std::vector<std::pair<int, int>>;
bool commitTotals(StagedFiles& staged, bool ok, const std::string& problem, const std::string& code = {},
                  int period = 0, const StatusFlags& flags = {});

}  // namespace zemb
