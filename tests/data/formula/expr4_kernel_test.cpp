// Formulas over period files through the data kernels: calculations written
// back (zero sums blank), division by zero, checks with failure records, "@",
// PTOTAL, and "->" references into other tables with their cache.
#include "data/kernel/bt_knl.h"
#include "data/kernel/input_knl.h"
// (the kernel headers first: they must precede Qt's keyword macros)
#include "data/formula/cell_refs.h"
#include "data/kernel/cur_knl.h"
#include "data/formula/expr4.h"
#include "data/formula/expr4_internal.h"
#include "data/formula/expr4_tag_engine.h"
#include "data/system/file_names.h"
#include "data/system/process_values.h"
#include "platform/dbf/key_evaluator.h"
#include "platform/text/gb2312.h"
#include "support/dbf_tables.h"
#include "support/scripted_seam.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::DbfField;
using testsupport::readDbf;
using testsupport::writeDbf;

// One SDATA row: unit code, row number as text, then the five report column values.
std::vector<std::string> row(const char* unit, int r, std::vector<std::string> cells) {
  std::vector<std::string> v = {unit, std::to_string(r)};
  v.insert(v.end(), cells.begin(), cells.end());
  return v;
}

// Opens an INPUTKnl over SDATA and SSELE and installs it as curKnl with the formula engine.
// TearDown restores every global the tests touch: cell references, the other-table cache, the data
// directory, system mode and the expression engine.
class KernelFormulas : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  INPUTKnl knl;
  std::string savedDataDir;

  void SetUp() override {
    installFormulaEngine();
    savedDataDir = dataDir();
    // report columns 1 to 5 are fields 3 to 7
    std::vector<DbfField> fields = {{"SA01", 'C', 9}, {"LN", 'C', 3},     {"A1", 'N', 10, 2}, {"A2", 'N', 10, 2},
                                    {"A3", 'N', 10, 2}, {"A4", 'N', 10, 2}, {"A5", 'N', 10, 2}};
    // U2 is written first, yet the tests see U1 as unit 1 and U2 as unit 2: PTOTAL(L1@2) is
    // 100+200+300.
    writeDbf(path("SDATA.DBF"), fields,
             std::vector<std::vector<std::string>>{
                 row("U2", 1, {"100", "", "", "", ""}), row("U2", 2, {"200", "", "", "", ""}),
                 row("U2", 3, {"300", "", "", "", ""}), row("U1", 1, {"1", "10", "", "", "11"}),
                 row("U1", 2, {"2", "20", "", "", "99"}), row("U1", 3, {"3", "-3", "", "", "5"})});
    writeDbf(path("SSELE.DBF"), {{"SA01", 'C', 9}, {"STAT", 'C', 1}},
             std::vector<std::vector<std::string>>{{"U2", "1"}, {"U1", "0"}});
    ASSERT_EQ(knl.open("", path("SDATA.DBF"), path("SSELE.DBF"), "SA01", 3), 1);
    curKnl = &knl;
    // failCount is global and carries over between checks, so it is reset per test.
    failCount = 0;
  }
  void TearDown() override {
    curKnl = nullptr;
    freeCellRefs();
    clearOtherTableCache();
    dataDir() = savedDataDir;
    systemMode = 0;
    dbf::setExpressionEngine(nullptr);
  }

  std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

  // The stored text of report column c (trimmed) of unit u, row r.
  std::string stored(const char* unit, int r, int c) {
    // Flushes so that values written through the kernel are on the records before the scan.
    d4flush(knl.dataFile);
    Data4* data = knl.dataFile;
    for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1))
      if (text::trim(d4fieldJ(data, 1)->str()) == unit && text::trim(d4fieldJ(data, 2)->str()) == std::to_string(r))
        return text::trim(d4fieldJ(data, c + 2)->str());
    return "<none>";
  }

  Expr4Ptr compile(const std::string& text) {
    // Cleared because a negative recorded code makes expr4parseLow refuse at once.
    knl.dataFile->code().errorCode = 0;
    Expr4Ptr e(expr4parseLow(knl.dataFile, text));
    EXPECT_TRUE(e) << text;
    return e;
  }
  int evaluate(const std::string& text) {
    Expr4Ptr e = compile(text);
    char* result = nullptr;
    // -1 marks a failed compile; freeCellRefs drops the ranges registered during the evaluation.
    int len = e ? expr4evaluate(e.get(), &result) : -1;
    freeCellRefs();
    return len;
  }
  int check(const std::string& text) {
    Expr4Ptr e = compile(text);
    int v = e ? expr4true(e.get()) : -1;
    freeCellRefs();
    return v;
  }
  double number(const std::string& text) {
    Expr4Ptr e = compile(text);
    char* result = nullptr;
    // Only an 8-byte result is read as a double; anything else yields -12345 so the comparison
    // fails.
    double v = e && expr4evaluate(e.get(), &result) == 8 ? getDouble(result) : -12345;
    freeCellRefs();
    return v;
  }

  // An other table's period file: "code/period/name" under the year directory.
  void otherTable(const QString& year, const char* code, const char* name, std::vector<std::string> b1) {
    // The period directory 03 matches the otherTablePeriod = 3 that the callers set.
    QDir(year).mkpath(QString("%1/03").arg(code));
    std::vector<std::vector<std::string>> rows;
    for (auto& v : b1) rows.push_back({"U1", v});
    writeDbf(QString("%1/%2/03/%3").arg(year, code, name).toStdString(), {{"SA01", 'C', 9}, {"B1", 'N', 10, 2}}, rows);
  }
};

TEST_F(KernelFormulas, CalculationsWriteTheUnitsRows) {
  // U1 gets 1+10=11 and 2+20=22; row 3 is 3+(-3)=0.
  EXPECT_GE(evaluate("L3 = L1 + L2"), 0);
  EXPECT_EQ(stored("U1", 1, 3), "11.00");
  EXPECT_EQ(stored("U1", 2, 3), "22.00");
  EXPECT_EQ(stored("U1", 3, 3), "");  // a zero sum is stored blank
  EXPECT_EQ(stored("U2", 1, 3), "");  // other units untouched
  // 20 / 2 = 10 into row 1, column 4.
  EXPECT_GE(evaluate("H1L4 = H2L2 / H2L1"), 0);
  EXPECT_EQ(stored("U1", 1, 4), "10.00");
  // 20/11*0 is 0 and H3L4 is blank, so H1L1/H3L4 divides by zero and the total is stored blank.
  EXPECT_GE(evaluate("H1L4 = H2L2 / H1L5 * 0 + H1L1 / H3L4"), 0);  // division by zero gives 0
  EXPECT_EQ(stored("U1", 1, 4), "");
  // A whole row writes all five report columns of row 2.
  EXPECT_GE(evaluate("H2 = 1.5"), 0);
  for (int c = 1; c <= 5; ++c) EXPECT_EQ(stored("U1", 2, c), "1.50") << c;
}

TEST_F(KernelFormulas, ChecksRecordFailingCells) {
  // Row 1 passes (11 = 1+10); row 2 fails with 99 against 22 and row 3 with 5 against 3-3 = 0.
  // Positions are row numbers.
  EXPECT_EQ(check("L5 == L1 + L2"), 0);
  ASSERT_EQ(failCount, 2);
  EXPECT_EQ(failPositions[0], 2);
  EXPECT_EQ(failLeftValues[0], 99);
  EXPECT_EQ(failRightValues[0], 22);
  EXPECT_EQ(failPositions[1], 3);
  EXPECT_EQ(failLeftValues[1], 5);
  EXPECT_EQ(failRightValues[1], 0);
  // Every row passes: 10 >= 10, 20 >= 20, 30 >= -3.
  EXPECT_EQ(check("L1 * 10 >= L2"), 1);
  EXPECT_EQ(check("L1 + L2 + L3 + L4 + L5 <> 0"), 1);
}

TEST_F(KernelFormulas, OtherUnitsAndSums) {
  // PTOTAL sums the column over the unit's rows: U2 gives 100+200+300 = 600, and U1 afterwards
  // gives 1+2+3 = 6.
  EXPECT_EQ(number("PTOTAL(L1@2)"), 600);
  EXPECT_EQ(number("PTOTAL(L1)"), 6);  // the kernel stayed on its unit
  EXPECT_EQ(check("L1@2 == L1 * 100"), 1);
  EXPECT_EQ(knl.unitCode, "U1");
  EXPECT_LT(check("L1@3 > 0"), 0);  // no third unit
}

TEST_F(KernelFormulas, OtherTablesAreOpenedOnceAndCached) {
  QTemporaryDir year;
  dataDir() = year.path().toStdString() + "/";
  otherTablePeriod = 3;
  otherTable(year.path(), "TAB001", "TOTAL.DBF", {"5", "6", "7"});
  otherTable(year.path(), "TAB002", "SDATA.DBF", {"1", "1", "1"});
  // TAB001 holds 5, 6, 7, which match 1+4, 2+4, 3+4 row by row and sum to 18; both references
  // share one cache entry.
  EXPECT_EQ(check("'TAB001'->L1 == L1 + 4 .AND. PTOTAL('TAB001'->L1) == 18"), 1);
  ASSERT_EQ(otherTableCount, 1);
  EXPECT_EQ(otherTableCache[0].code, "TAB001");
  BTKnl* cached = otherTableCache[0].knl;
  // H2L1 is TAB001's second row, 6; the unchanged kernel pointer shows the file was not reopened.
  EXPECT_EQ(number("PTOTAL('TAB001'->H2L1)"), 6);
  EXPECT_EQ(otherTableCount, 1);
  EXPECT_EQ(otherTableCache[0].knl, cached);
  clearOtherTableCache();

  // base data in system mode 3
  EXPECT_LT(check("PTOTAL('TAB002'->L1) == 3"), 0);  // TAB002 has no TOTAL.DBF
  // The failed open records -60 in the kernel data file's Code4.
  EXPECT_EQ(knl.dataFile->code().errorCode, -60);
  systemMode = 3;
  // In system mode 3 TAB002's SDATA.DBF is read, and its three rows of 1 sum to 3.
  EXPECT_EQ(check("PTOTAL('TAB002'->L1) == 3"), 1);
}

TEST_F(KernelFormulas, AtMostTwentyOtherTables) {
  QTemporaryDir year;
  dataDir() = year.path().toStdString() + "/";
  otherTablePeriod = 3;
  std::string formula = "0";
  for (int t = 1; t <= 21; ++t) {
    std::string code = std::to_string(t);
    // Pads to five digits, so 7 becomes T00007 and each code stays six characters.
    code = "T" + std::string(5 - code.size(), '0') + code;
    otherTable(year.path(), code.c_str(), "TOTAL.DBF", {"1"});
    formula += std::string(" + PTOTAL('") + code + "'->H1L1)";
  }
  // Twenty-one tables: the cache fills to otherTableCapacity and the next reference fails the
  // evaluation with -930.
  EXPECT_EQ(evaluate(formula), -1);
  EXPECT_EQ(otherTableCount, otherTableCapacity);
  EXPECT_EQ(knl.dataFile->code().errorCode, -930);
  clearOtherTableCache();
  EXPECT_EQ(otherTableCount, 0);
}

TEST_F(KernelFormulas, StatusFilterTagsUseTheEngine) {
  // SSELE gives U1 status 0 and U2 status 1, so each filter leaves one unit and no filter leaves
  // both.
  knl.setStat(std::string("0"));
  EXPECT_EQ(knl.unitCount, 1);
  knl.setStat(std::string("1"));
  EXPECT_EQ(knl.unitCount, 1);
  knl.setStat(std::nullopt);
  EXPECT_EQ(knl.unitCount, 2);
}

}  // namespace
