// The report-definition reader over any bytes: the input is a control byte
// and a report-definition file, read as the table's .rep and ._ep file into
// every list; the formulas it holds are compiled as the windows compile
// them, and the period files' field lists are derived from the table's
// shape. The control byte gives the table-list row: bits 0-1 the base kind
// ('0' to '3'), bits 2-3 the data kind ('1' to '4'), bits 4-5 the level
// ('A' to 'D') and bits 6-7 the first letter of the table code (A to D:
// yearly to monthly).
#include "data/formula/expr4.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"
#include "platform/dbf/dbf.h"
#include "tables/definition/disk_tab.h"
#include "tables/period_files/period_layouts.h"

#include <filesystem>
#include <string>

namespace {

void compileAll(const std::vector<std::string>& formulas) {
  Data4* table = fuzzing::formulaTable();
  for (const std::string& f : formulas) {
    error4set(d4code(table), 0);
    Expr4Ptr e(expr4parseLow(table, f));
  }
  error4set(d4code(table), 0);
}

}  // namespace

int fuzzDefinition(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  fuzzing::QuietScope quiet;
  const std::uint8_t control = data[0];
  const char base = static_cast<char>('0' + (control & 3));
  const char dataKind = static_cast<char>('1' + ((control >> 2) & 3));
  const char level = static_cast<char>('A' + ((control >> 4) & 3));
  const std::string code = std::string(1, static_cast<char>('A' + ((control >> 6) & 3))) + "10101";
  const std::string root = fuzzing::freshDirectory("definition") + "/";
  std::filesystem::create_directories(root + code);
  fuzzing::writeFile(root + code + "/" + code + ".rep", fuzzing::bytesOf(data + 1, size - 1));
  fuzzing::writeFile(root + code + "/" + code + "._ep", fuzzing::bytesOf(data + 1, size - 1));

  diskTab t(nullptr);
  t.setPath(root);
  t.setTableRow(code, "T", base, dataKind, '1', level);
  t.readCountsEp();
  t.readColumns();
  t.readColumnsEp();
  t.readRepColumns();
  for (const repColumn& c : t.repColumns) FUZZ_CHECK(c.colCode.size() < 4096 && c.colName.size() < 4096);
  t.readRows();
  t.readTextItems();
  t.readRepTextItems();
  t.readCalcFormulas();
  compileAll(t.calcFormulas);
  t.readCalcFormulasEp();
  compileAll(t.calcFormulas);
  t.readCheckFormulas();
  compileAll(t.checkFormulas);
  t.readCheckFormulasEp();
  compileAll(t.checkFormulas);
  t.releaseAll();

  // The period files' fields as the table's shape gives them.
  const TableShape shape = tableShapeOf(t);
  FUZZ_CHECK(shape.baseKind == base && shape.code == code);
  const int perUnit = shape.baseRowsPerUnit();
  FUZZ_CHECK(perUnit == (base == '1' ? 1 : base == '2' ? shape.rowCount : 0));
  const PeriodFields unitData = unitDataFields("SA01", shape);
  const PeriodFields total = totalFields(shape);
  const PeriodFields report = reportFields(shape, level);
  FUZZ_CHECK(unitData.size() == shape.columns.size() + 2 && total.size() == shape.columns.size() + 1);
  FUZZ_CHECK(report.size() >= 1 && report.size() <= total.size());
  FUZZ_CHECK(reportItemFields(shape, level).size() <= totalItemFields(shape).size());
  FUZZ_CHECK(unitItemFields("SA01", shape).size() == shape.items.size() + 1);
  for (const PeriodFields* f : {&unitData, &total, &report}) toField4info(*f);
  t.releaseAll();
  return 0;
}
