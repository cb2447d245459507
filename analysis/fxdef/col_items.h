#pragma once
// The column items of an analysis table, <box>/<TABNO>/COL.DBF, and what the
// item editor and the batch definition share: the source tables of a year of
// the data box, the period lists, the scale names, the default item name and
// the number of the first value field (STARTNO).
#include "tables/definition/disk_tab.h"

#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

class Code4;
class Data4;

namespace quelvora {

inline constexpr const char* kColName = "COL.DBF";

// Opens <tableDir>COL.DBF in settings, creating it when missing; null when
// it cannot be opened or created.
Data4* openColFile(Code4& settings, const std::string& tableDir);

// Source "1" and "3" read base data.
inline bool isBaseSource(char source) { return source == '1' || source == '3'; }

// The period list of a source table, chosen by its code's first letter; empty
// when the letter has none.
QStringList periodList(std::string_view tableCode);
// QI as written: the index as a digit, 10 to 12 as "A" to "C" (one character).
std::string periodText(int index);
// The index back from QI; -1 when it is not one.
int periodIndex(std::string_view qi);

// The nine scale names; TIMES is 10 to the power of the index.
const QStringList& scaleNames();
double scaleTimes(int index);
// The index back from TIMES: its decimal digits minus 1.
int scaleIndexOf(double times);

// Row name trimmed with every blank removed, "*", column name; the whole trimmed.
std::string defaultItemName(const std::string& rowName, const std::string& colName);
// "H<row>L<col>"; and back (both 0 when the text is not of that shape).
std::string cellRef(int row, int col);
void splitCellRef(std::string_view cell, int& row, int& col);

// STARTNO for the analysis table's source and the item source ('0' cell,
// '2' supplementary item, '1' computed item); ivarCount is the number of
// classification variables of the year (source "3" only).
int startNoFor(char dataSource, char itemSource, long ivarCount);
// Records of <box>/<year>/IVAR.DBF; -1 when the file is missing.
long yearIvarCount(const std::string& boxPath, const std::string& year);

// BL's rule: at least one item and every one names its year.
bool itemsComplete(Data4* col);

// One report table of a year of the data box, as the items use it.
struct SourceTable {
  std::string code;     // 6 characters
  std::string name;     // as stored (40 characters with their blanks)
  int rows = 0;         // with the one-row rule of base sources
  int cols = 0;
  char baseKind = ' ';
  // "C10001-[  5x 12]-" and the name: a line of the table list.
  std::string entry() const;
};

// The tables of <boxPath><year>/TABLIST.DBF that the data source may use
// (a base source skips tables without a base part); false when the list
// cannot be read or the year is not a year.
bool listSourceTables(const std::string& boxPath, const std::string& year, char dataSource,
                      std::vector<SourceTable>& out);

// The definition of one source table, read with the analysis mode off:
// columns, rows and supplementary items.
struct SourceDefinition {
  std::vector<repColumn> columns;
  std::vector<std::string> rowNames;
  std::vector<repItem> items;
};
SourceDefinition readSourceDefinition(const std::string& boxPath, const std::string& year,
                                      const SourceTable& table);

}  // namespace quelvora
