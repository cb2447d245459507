// Report formulas over a data kernel: the input is a formula with cell
// references (H1L2, L3, ranges, "@", PTOTAL, "->" into other tables),
// compiled against a small period file of two units and three rows and
// evaluated as a calculation and as a check. The files are made once per
// process and copied afresh for every input, since calculations write into
// them.
#include "data/kernel/input_knl.h"
// (the kernel headers first: they must precede Qt's keyword macros)
#include "data/formula/cell_refs.h"
#include "data/formula/expr4.h"
#include "data/formula/expr4_tag_engine.h"
#include "data/kernel/cur_knl.h"
#include "data/system/process_values.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"
#include "platform/dbf/dbf.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The period file of two units and three rows and its unit list, made once
// per process; every input gets a fresh copy.
const std::string& masterDir() {
  static const std::string dir = [] {
    const std::string d = fuzzing::scratchRoot() + "/formula_cells-master";
    std::filesystem::create_directories(d);
    FUZZ_CHECK(fuzzing::makeTable(d + "/SDATA.DBF",
                                  {{"SA01", 'C', 9}, {"LN", 'C', 3}, {"A1", 'N', 10, 2}, {"A2", 'N', 10, 2},
                                   {"A3", 'N', 10, 2}, {"A4", 'N', 10, 2}, {"A5", 'N', 10, 2}},
                                  {{"U2", "1", "100"}, {"U2", "2", "200"}, {"U2", "3", "300"},
                                   {"U1", "1", "1", "10", "", "", "11"}, {"U1", "2", "2", "20", "", "", "99"},
                                   {"U1", "3", "3", "-3", "", "", "5"}}));
    FUZZ_CHECK(fuzzing::makeTable(d + "/SSELE.DBF", {{"SA01", 'C', 9}, {"STAT", 'C', 1}}, {{"U2", "1"}, {"U1", "0"}}));
    return d;
  }();
  return dir;
}

}  // namespace

int fuzzFormulaCells(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietScope quiet;
  installFormulaEngine();
  const std::string dir = fuzzing::freshDirectory("formula_cells");
  for (const char* name : {"/SDATA.DBF", "/SSELE.DBF"})
    fuzzing::copyFile(masterDir() + name, dir + name);
  INPUTKnl knl;
  FUZZ_CHECK(knl.open("", dir + "/SDATA.DBF", dir + "/SSELE.DBF", "SA01", 3) == 1);
  curKnl = &knl;
  const std::string_view text = fuzzing::bytesOf(data, std::min<std::size_t>(size, 4096));
  for (const bool asCheck : {false, true}) {
    failCount = 0;
    knl.dataFile->code().errorCode = 0;
    Expr4Ptr e(expr4parseLow(knl.dataFile, text));
    if (!e) break;
    if (asCheck) {
      expr4true(e.get());
    } else {
      char* result = nullptr;
      expr4evaluate(e.get(), &result);
    }
    freeCellRefs();
    FUZZ_CHECK(failCount >= 0 && failCount <= failCapacity);
  }
  failCount = 0;
  clearOtherTableCache();
  curKnl = nullptr;
  return 0;
}
