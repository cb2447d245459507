// The report-definition reader over any bytes: the input is a report-
// definition file, read as the table's .rep and ._ep file into every list;
// the formulas it holds are compiled as the windows compile them.
#include "data/formula/expr4.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"
#include "platform/dbf/dbf.h"
#include "tables/definition/disk_tab.h"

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
  fuzzing::QuietScope quiet;
  const std::string root = fuzzing::freshDirectory("definition") + "/";
  std::filesystem::create_directories(root + "D10101");
  fuzzing::writeFile(root + "D10101/D10101.rep", fuzzing::bytesOf(data, size));
  fuzzing::writeFile(root + "D10101/D10101._ep", fuzzing::bytesOf(data, size));

  diskTab t(nullptr);
  t.setPath(root);
  t.setTableRow("D10101", "T", '2', '1', '1', 'A');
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
  return 0;
}
