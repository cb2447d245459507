#pragma once
// What the two unit choices decide, without a window: which base units
// (SLIST -> SSELE, rows in SDATA/SDATA1) or comprehensive units (MLIST ->
// MSELE, rows in MDATA/MDATA1) report the current table in one period. The
// forms show the register and the list in grids and call these steps; the
// steps act on the files' current records, which the grids place.
//
// Every unit listed owns its rows in the data files, found by unit code and
// LN; each change of the list clears the period's later processing flags.
#include "tables/period_files/period_file_sets.h"
#include "tables/period_files/period_layouts.h"

#include "platform/dbf/dbf.h"

#include <functional>
#include <string>
#include <vector>

class diskTab;

namespace zemb {

enum class UnitKind { Base, Comp };

// The base-total pseudo-unit of the comprehensive list.
inline constexpr const char* baseTotalUnit = "999999998";

class UnitChoice {
 public:
  UnitChoice(UnitKind kind, int period);
  ~UnitChoice();
  UnitChoice(const UnitChoice&) = delete;
  UnitChoice& operator=(const UnitChoice&) = delete;

  // Reads the current table of def, prepares the period files and opens the
  // register and the list (the list ordered by unit code). 1 when the form
  // can be shown; 0 after the refusal has been shown (or the engine has
  // reported a file that cannot be opened).
  int prepare(diskTab& def);

  // The register's marked records (in its current order and filter), or,
  // when none of them is added, its current record. Returns units added.
  int transferMarked();
  // Every record the register shows. Returns units added.
  int transferAll();
  // The list's marked records, or its current record when none is marked,
  // with their rows; asks first when one of them carries data (STAT, or HZ
  // for a comprehensive unit, not 0). Returns units deleted.
  int deleteUnit();
  // Empties the list and the data files after the question. 1 when done.
  int deleteAllUnits();
  // Gives every listed unit exactly its rows and removes the rest; with the
  // question, asks before doing so. Sets the chosen flag (3 or 4).
  void checkIntegrity(bool ask);
  // Adds the units of this list that another table of the same frequency
  // and period lacks to that table (with blank rows). Returns the tables
  // changed. The table list is put back on its record.
  int copyToSamePeriodTables(Data4* tableList);
  // After units came from another table's list.
  void afterOtherTable();
  // Writes "0" or "1" into HZ of the list's current record.
  void setAggregation(int tag);
  // Flag 6: every taking-part unit checked (the pseudo-unit excepted while
  // the period has no base units).
  void updateBalancedFlag();
  // That flag as the list stands.
  int balancedFlag();
  void resetStatus();

  UnitKind kind() const { return kind_; }
  int period() const { return period_; }
  const TableShape& shape() const { return shape_; }
  const PeriodPaths& paths() const { return paths_; }
  // Rows a listed unit owns in the unit data file.
  int rowsPerUnit() const;

  Code4 code4;
  Data4* registerFile = nullptr;  // SLIST or MLIST
  Data4* listFile = nullptr;      // SSELE or MSELE, tag "DATA" on the code selected

 private:
  const char* key() const { return kind_ == UnitKind::Base ? "SA01" : "MA01"; }
  const std::string& dataPath() const { return kind_ == UnitKind::Base ? paths_.sdata : paths_.mdata; }
  const std::string& itemPath() const { return kind_ == UnitKind::Base ? paths_.sdata1 : paths_.mdata1; }
  int chosenFlag() const;
  bool listed(const std::string& code);
  // Appends a list record for the register's current record and the unit's
  // rows; false when it was listed already or has no code.
  bool addFromRegister(Data4* data, Data4* items);
  bool appendListRecord(const std::string& code, const std::string& name, const char* hz);
  void addPseudoUnit(Data4* data, Data4* items);
  int transfer(bool all);
  bool openDataFiles(Data4*& data, Data4*& items);
  void closeDataFiles(Data4* data, Data4* items);
  // Runs change over the list and the open data files (items null without
  // items) as one commit with the status file: a failure or a crash leaves
  // all of them as before, and after a failure the list is read anew and
  // the operator told. True when every change is in place.
  bool changeTogether(const std::function<bool(Data4* data, Data4* items)>& change);
  // The flags after the chosen one, cleared; false when TABSTAT could not be written.
  bool clearLaterFlags();

  UnitKind kind_;
  int period_;
  TableShape shape_;
  PeriodPaths paths_;
  Index4* listIndex_ = nullptr;
};

// The question before a file loses values (the table definition changed).
bool askDataLoss(const std::string& path, long values, long records);

}  // namespace zemb
