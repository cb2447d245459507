// The parts of the table definition that read the table list and, for
// analysis tables, their column file.
#include "tables/definition/disk_tab.h"

#include "data/system/process_values.h"
#include "data/system/quiet_open.h"
#include "platform/dbf/dbf.h"
#include "platform/os/name_checks.h"
#include "platform/os/file_ops.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"

namespace {

// Field numbers start at 1. A field number past the record's field count, or an empty value, gives
// a blank, so a table list with fewer than six fields still yields all four kind letters.
char firstChar(Data4* data, int j) {
  if (j > d4numFields(data)) return ' ';
  const std::string s = d4fieldJ(data, j)->str();
  return s.empty() ? ' ' : s[0];
}

// A field number of 0 or less means the field is absent, and the result is then empty.
std::string fieldTrimmed(Data4* data, const char* name) {
  const int j = d4fieldNumber(data, name);
  if (j <= 0) return {};
  return text::trim(d4fieldJ(data, j)->str());
}

// An absent field reads as 0.0, so a missing LEN, DEC or TIMES gives a width, decimals or
// multiplier of 0.
double fieldNumber(Data4* data, const char* name) {
  const int j = d4fieldNumber(data, name);
  return j > 0 ? d4fieldJ(data, j)->getDouble() : 0.0;
}

}  // namespace

void diskTab::readTableRow() {
  // The counts are zeroed first, so every early return below leaves them at 0 unless a branch sets
  // them.
  colCount = rowCount = itemCount = calcCount = checkCount = 0;
  // If there is no current record (record number outside 1..recCount) or no field, the row values
  // are cleared so no earlier table's code remains.
  if (!tableList || d4recNo(tableList) < 1 || d4recNo(tableList) > d4recCount(tableList) ||
      d4numFields(tableList) < 1) {
    code.clear();
    name.clear();
    baseKind = dataKind = kind5 = defLevel = 0;
    return;
  }
  // In analysis mode the code is only right-trimmed and not cut to six characters. The column
  // count comes from BLNUM and the row count from ViewRowCount, not from a definition file.
  if (AnalysisMode) {
    code = text::trimRight(d4fieldJ(tableList, 1)->str());
    baseKind = '2';
    colCount = static_cast<int>(fieldNumber(tableList, "BLNUM"));
    rowCount = ViewRowCount;
    return;
  }
  const std::string tableCode = text::cut(text::trimRight(d4fieldJ(tableList, 1)->str()), 6);
  const std::string tableName =
      d4numFields(tableList) >= 2 ? text::cut(text::trim(d4fieldJ(tableList, 2)->str()), 40) : std::string();
  setTableRow(tableCode, tableName, firstChar(tableList, 3), firstChar(tableList, 4), firstChar(tableList, 5),
              firstChar(tableList, 6));
}

int diskTab::readAnalysisColumns() {
  repColumns.clear();
  colCount = 0;
  if (!tableList || d4numFields(tableList) < 1) return 0;
  const std::string number = text::trim(d4fieldJ(tableList, 1)->str());
  // The registry's table number names a directory: only a plain name will do.
  if (!os::isPlainName(number)) return 0;
  // The table's directory lies beside its registry.
  const std::string path =
      os::resolveCase(os::joinPath(os::joinPath(os::directoryOf(d4fileName(tableList)), number), "COL.DBF"));
  Code4 settings;
  Data4* data = openQuietly(settings, path);
  if (!data) return 0;
  int i = 0;
  // d4top and d4skip return 0 while positioned on a record, and i counts the records, so the third
  // record gets code "A3".
  for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1), ++i) {
    repColumn c;
    c.colCode = "A" + std::to_string(i + 1);
    c.colName = text::cut(text::trim(d4fieldJ(data, 1)->str()), 40);
    const std::string unitText = fieldTrimmed(data, "UNIT");
    const std::string shownUnit = fieldTrimmed(data, "C_UNIT");
    c.unit = text::cut(unitText, 8);
    const std::string none = *text::encode(QStringLiteral("无"));
    // When C_UNIT holds the marker text compared here, only UNIT is shown. Otherwise C_UNIT is
    // prefixed to it, and the result is trimmed and cut to 8 bytes.
    c.showUnit = text::cut(text::trim(shownUnit == none ? unitText : shownUnit + unitText), 8);
    c.colWidth = static_cast<std::uint8_t>(fieldNumber(data, "LEN"));
    c.colDec = c.showDec = static_cast<std::uint8_t>(fieldNumber(data, "DEC"));
    c.times = static_cast<std::uint32_t>(fieldNumber(data, "TIMES"));
    repColumns.push_back(c);
  }
  code4close(&settings);
  // This still returns 1 when COL.DBF opens but has no records, with colCount 0.
  colCount = static_cast<int>(repColumns.size());
  return 1;
}
