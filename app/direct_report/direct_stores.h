#pragma once
// The direct-report stores of a table period: the base store SDC/SDC1 and
// the comprehensive store MDC/MDC1. A store row is a unit's data row
// together with its register attributes, under the code of the installation
// that put it there (PARENT), so one store holds the units of several
// installations side by side. Filling a store replaces only the rows of one
// parent; when the register or the table definition changed, the store is
// restructured to the new field list, keeping every value whose field
// (name, type, width, decimals) stays. The new content of a store is always
// built beside it and renamed over it when complete.
#include <string>

class diskTab;

namespace zemb {

enum class StoreKind { Base, Comp };

// Fills the store of one period (periodDir ends with "/") for one parent
// from the unit data and the register (SLIST or MLIST in dataRoot). 1 when
// done, 0 when refused ("基层填报单位库未选!" / "综合填报单位库未选!") or when a
// file cannot be opened or written (nothing is then changed). The
// comprehensive store asks whether the base totals (999999998) go in.
int makeSDC(const std::string& periodDir, const std::string& dataRoot, const std::string& parent);
int makeMDC(const std::string& periodDir, const std::string& dataRoot, const std::string& parent);

// The same refresh before a direct-report package is built: a period
// without SDATA.DBF (MDATA.DBF) leaves the store unchanged and shows nothing;
// an empty one refreshes it (the parent's rows leave, none are added). Never
// refused for an empty unit data file.
int refreshSDCForPack(const std::string& periodDir, const std::string& dataRoot, const std::string& parent);
int refreshMDCForPack(const std::string& periodDir, const std::string& dataRoot, const std::string& parent);

// The installation's own unit code (field 1 of BIN\REG.DBF); empty when the
// file is missing or has no record.
std::string ownUnitCode();

// The hub launchers: the store of the table's period for this installation,
// refused without a unit record or when the data are not complete (flag 5
// for the base store, 6 for the comprehensive store).
int fillSDC(const std::string& tableCode, int period);
int fillMDC(const std::string& tableCode, int period);

// Moves the base store into the base data: every store unit joins the
// register (when missing; blank classification fields of a known unit are
// filled), the unit list with STAT "2", and its rows and items replace the
// unit's own (matched by unit code and LN). The store is emptied after.
// All files are rewritten together, through files beside them. The number
// of units moved, or -1 when a file could not be read or written.
int sdcToBaseRun(const std::string& tableCode, int period, int rowsPerUnit, bool withItems);

// The launcher of the hub's "&B.直报转到基层": the question, the period, the
// refusals, the move.
void sdcToBase(diskTab& def);

}  // namespace zemb
