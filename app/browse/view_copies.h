#pragma once
// The view copies of the browse windows. The upward report (REPORT/REPORT1)
// and the comprehensive totals (TOTAL/TOTAL1) hold no unit code; to show them
// in a data-entry window they are copied into VTTAL.DBF and VTTAL1.DBF of the
// period directory under the one pseudo-unit 999999999 (the installation
// itself), with the unit list VMSELE.DBF naming it. The operator works on the
// copies; what changed is written back by field name when the window closes.
#include <string>

class Data4;

namespace zemb {

// The pseudo-unit of the view copies.
inline constexpr const char* viewUnit = "999999999";

// Appends every record of source to target, each as a new blank record with
// field 1 the view unit and source field k in target field k + 1. False when
// a record could not be written.
bool copyWithUnit(Data4* source, Data4* target);

// The installation's unit name: field 2 of the first record of BIN\REG.DBF,
// trimmed; empty without that record.
std::string installationUnitName();

// What a browse window copies and stores back.
struct ViewFiles {
  std::string dir;          // the period directory
  std::string source;       // REPORT.DBF or TOTAL.DBF
  std::string itemSource;   // REPORT1.DBF or TOTAL1.DBF; empty: no item copy
  std::string copy() const { return dir + "VTTAL.DBF"; }
  std::string itemCopy() const { return dir + "VTTAL1.DBF"; }
  std::string unitList() const { return dir + "VMSELE.DBF"; }
};

// Creates the view copies anew (VTTAL from the source, VTTAL1 from the item
// source when one is named, VMSELE with the one unit named unitName). The
// number of source records in *rows. False after the engine reported why.
bool makeViewCopies(const ViewFiles& files, const std::string& unitName, long* rows);

enum class StoreResult {
  Unchanged,  // the copies hold what the sources hold: nothing was written
  Stored,     // the changed values are in the sources
  Failed,     // nothing was written (the operator was told)
};

// Writes back what the operator changed: record k of the source takes, in
// each of its fields from the second on, the value of the field of the same
// name in the k-th row of the view unit in the copy (the copy's other rows
// are not looked at); the first record of the item source takes every field
// of the same name from the view unit's item row. A missing item source is
// left out. Both files are replaced together through files beside them, and
// only when a value differs.
StoreResult storeViewCopies(const ViewFiles& files);

}  // namespace zemb
