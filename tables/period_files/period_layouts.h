#pragma once
// The field lists of a table's period files, built from the table's
// definition: the unit lists SSELE and MSELE, the unit data SDATA and MDATA
// (unit code, row number LN, one field per column) with their item twins
// SDATA1 and MDATA1, the totals TOTAL/TOTAL1 and the upward report
// REPORT/REPORT1 (only what other levels defined).
#include "tables/definition/disk_tab.h"

#include <string>
#include <string_view>
#include <vector>

class Field4info;

struct PeriodField {
  std::string name;  // as the engine stores it: trimmed, upper case, at most 10 bytes
  char type = 'C';
  int len = 0;
  int dec = 0;
};
using PeriodFields = std::vector<PeriodField>;

// What the period files of one table depend on.
struct TableShape {
  std::string code;
  char baseKind = '0';  // TA03: "0" no base part, "1" one row per unit, "2" the table's rows
  int rowCount = 0;
  std::vector<repColumn> columns;
  std::vector<repItem> items;

  bool hasBasePart() const { return baseKind == '1' || baseKind == '2'; }
  bool hasItems() const { return !items.empty(); }
  // Rows a base unit owns in SDATA: 1 for "1", the row count for "2", else 0.
  int baseRowsPerUnit() const;
  // Rows a comprehensive unit owns in MDATA: the row count.
  int compRowsPerUnit() const { return rowCount; }
};

// The shape of the definition's current table: its row (code, kind, row
// count) and its column and item lists, read from the report-definition file.
// The definition's lists are loaded as a side effect.
TableShape tableShapeOf(diskTab& def);

// A field name as the engine keeps it.
std::string normalFieldName(std::string_view name);

// Width of the unit name in the unit lists SSELE and MSELE.
inline constexpr int unitListNameWidth = 30;
// SSELE: SA01 C9, SA02 C30, STAT C1. MSELE: MA01 C9, MA02 C30, HZ C1, STAT C1.
PeriodFields baseListFields();
PeriodFields compListFields();
// key C9 (SA01 or MA01), LN N3, every column.
PeriodFields unitDataFields(std::string_view key, const TableShape& t);
// key C9, every item.
PeriodFields unitItemFields(std::string_view key, const TableShape& t);
// LN N3, every column / every item.
PeriodFields totalFields(const TableShape& t);
PeriodFields totalItemFields(const TableShape& t);
// LN N3 and the columns whose level letter differs from ownLevel; the items
// whose level letter differs (empty when none is left).
PeriodFields reportFields(const TableShape& t, char ownLevel);
PeriodFields reportItemFields(const TableShape& t, char ownLevel);

Field4info toField4info(const PeriodFields& fields);
