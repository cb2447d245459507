#pragma once
// What the dialog "填报单位来自他表" decides, without a window: it copies the
// table list of a year into TEMP/TABLIST.DBF, shows the unit list (SSELE or
// MSELE) of the chosen table and period in TEMP/SSELE.DBF or TEMP/MSELE.DBF,
// and appends the units the caller's list lacks (code and name).
#include "app/units/unit_choice.h"

#include <memory>
#include <string>
#include <vector>

class diskTab;

namespace zemb {

class OtherReportCopy {
 public:
  // callerList: the caller's SSELE or MSELE, tag "DATA" on the code
  // selected. mainTableList: the main window's table list.
  OtherReportCopy(UnitKind kind, Data4* callerList, Data4* mainTableList);
  ~OtherReportCopy();
  OtherReportCopy(const OtherReportCopy&) = delete;
  OtherReportCopy& operator=(const OtherReportCopy&) = delete;

  // Creates the work files, reads the years and copies the working year's
  // table list. 1 when the dialog can be shown.
  int prepare();
  // The table list of that year (its own list when it has one). False when
  // the year is not a year or has no table list; the work list is then
  // left empty.
  bool loadYear(const std::string& year);
  // The table list's current record became current: true when it is
  // another table (the caller refills the periods; the unit list is emptied).
  bool tableMoved();
  // Loads the unit list of the current table for period periodIndex + 1.
  // 1 when loaded; 0 after the message (no list) or the beep (the caller's
  // own list).
  int showUnits(int periodIndex);
  void clearUnits();
  // Appends every unit of the work list (all) or its marked ones that the
  // caller's list lacks. Returns units added.
  int copyUnits(bool all);

  // The frequency letter of the current table (its code's first letter).
  char frequency() const;

  Code4 code4;
  Data4* tables = nullptr;  // TEMP/TABLIST.DBF
  Data4* units = nullptr;   // TEMP/SSELE.DBF or TEMP/MSELE.DBF
  std::unique_ptr<diskTab> def;  // over TEMP/TABLIST, rooted at the year shown
  std::vector<std::string> years;

 private:
  void copyMainList();
  UnitKind kind_;
  Data4* callerList_;
  Data4* mainTableList_;
  std::string lastCode_;
};

}  // namespace zemb
