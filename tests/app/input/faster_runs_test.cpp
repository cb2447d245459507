// The faster ways of the runs over every unit against the plain ones: a
// computation whose kernel holds each unit's results and writes each row
// once, against writing block by block; a check that gathers many units'
// rows and evaluates each column formula once for all of them, against
// evaluating record by record. They must leave the same bytes in every file,
// list the same unbalanced cells and tell the operator the same things.
#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "app/input/formula_run.h"
#include "data/dialogs/no_meaning_cells.h"
#include "data/formula/expr4_tag_engine.h"
#include "data/kernel/cur_knl.h"
#include "data/system/process_values.h"
#include "support/dbf_tables.h"
#include "support/scripted_seam.h"
#include "tables/definition/disk_tab.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kUnits = 200;
constexpr int kRows = 50;  // 20 units are gathered at a time
constexpr int kColumns = 6;

std::string code(int k) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%09d", k);
  return buf;
}

std::string fixed2(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Overwrites the text of one field of one record in place, as another
// program might have left it.
void patchField(const std::string& path, long rec, int field, const std::string& text) {
  Code4 settings;
  Data4* data = d4open(settings, path.c_str());
  ASSERT_NE(data, nullptr);
  const std::uint64_t at = d4recOffset(data, rec) + static_cast<std::uint64_t>(d4fieldJ(data, field)->offset());
  const int len = d4fieldJ(data, field)->len();
  d4close(data);
  std::string padded(static_cast<std::size_t>(len), ' ');
  padded.replace(static_cast<std::size_t>(len) - text.size(), text.size(), text);
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(at));
  f.write(padded.data(), static_cast<std::streamsize>(padded.size()));
}

// A period of kUnits units of kRows rows (SSELE.DBF, SDATA.DBF), with the
// kinds of units a run meets: balanced and unbalanced ones (some failing on
// every row, more failures than the formula engine records at once), units
// never entered, a unit short of rows, a unit with a row appended at the
// end of the file, texts another program wrote ("nan", a number without
// decimals), blanks and negative numbers.
struct Period {
  QTemporaryDir dir;
  std::string path(const char* name) const { return QDir(dir.path()).filePath(name).toStdString(); }

  Period() {
    using testsupport::DbfField;
    std::vector<std::vector<std::string>> units, rows, late;
    for (int k = 0; k < kUnits; ++k) {
      const char* stat = k == 3 ? "0" : k == 11 ? "" : k % 2 ? "1" : "2";
      units.push_back({code(k), "U" + std::to_string(k), stat});
      const int count = k == 7 ? 30 : kRows;
      for (int r = 1; r <= count; ++r) {
        const double a1 = k + r * 0.5, a2 = (k % 7) - 3 + r * 0.25;
        double a3 = a1 + a2;
        if (k == 5 && r == 3) a3 += 1;
        if (k >= 20 && k < 30) a3 += 2;  // every row unbalanced
        const double a4 = (k + r) % 5 == 0 ? 0 : -(k % 3) * 1.5 + r;
        std::vector<std::string> row = {code(k), std::to_string(r), fixed2(a1), fixed2(a2), fixed2(a3),
                                        a4 == 0 ? "" : fixed2(a4), fixed2(a1 * 3), fixed2(a2 - 1)};
        (k == 15 && r == kRows ? late : rows).push_back(row);
      }
    }
    rows.insert(rows.end(), late.begin(), late.end());
    testsupport::writeDbf(path("SSELE.DBF"), {{"SA01", 'C', 9}, {"NAME", 'C', 20}, {"STAT", 'C', 1}}, units);
    std::vector<DbfField> fields = {{"SA01", 'C', 9}, {"LN", 'C', 3}};
    for (int c = 1; c <= kColumns; ++c) fields.push_back({"A" + std::to_string(c), 'N', 12, 2});
    testsupport::writeDbf(path("SDATA.DBF"), fields, rows);
    // Unit 9, row 2: "nan" in A1; unit 13, row 1: a number without decimals.
    patchField(path("SDATA.DBF"), 9 * kRows - 20 + 2, 3, "nan");
    patchField(path("SDATA.DBF"), 13 * kRows - 20 + 1, 3, "13");
  }

  // A copy of both files in a directory of its own.
  std::unique_ptr<QTemporaryDir> copy() const {
    auto to = std::make_unique<QTemporaryDir>();
    for (const char* name : {"SSELE.DBF", "SDATA.DBF"})
      EXPECT_TRUE(QFile::copy(QString::fromStdString(path(name)), QDir(to->path()).filePath(name)));
    return to;
  }
};

std::unique_ptr<diskTab> definition(const std::vector<std::string>& calc, const std::vector<std::string>& check) {
  auto def = std::make_unique<diskTab>(nullptr);
  def->code = "C10201";
  def->rowCount = kRows;
  def->colCount = kColumns;
  for (int c = 1; c <= kColumns; ++c) {
    repColumn col;
    col.colCode = "A" + std::to_string(c);
    def->repColumns.push_back(col);
  }
  def->calcFormulas = calc;
  def->checkFormulas = check;
  def->calcCount = static_cast<int>(calc.size());
  def->checkCount = static_cast<int>(check.size());
  return def;
}

struct Outcome {
  zemb::ComputeResult computed;
  zemb::CheckResult checked;
  std::string data, list;
  std::vector<QString> told;
};

// Runs the computation over every unit, or a check, over the files in dir,
// the faster ways allowed or not.
Outcome runIn(const QTemporaryDir& dir, bool faster, diskTab& def, int checkOptions, int startUnit = 1) {
  Outcome out;
  // The running program has the formula engine keep the kernel's index
  // order, whatever ran before in this process.
  installFormulaEngine();
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  zemb::allowFasterRuns(faster);
  {
    const std::string data = QDir(dir.path()).filePath("SDATA.DBF").toStdString();
    const std::string list = QDir(dir.path()).filePath("SSELE.DBF").toStdString();
    INPUTKnl knl;
    EXPECT_EQ(knl.open("", data, list, "SA01", kRows), 1);
    if (startUnit > 1) knl.skipUnit(startUnit - 1);
    if (checkOptions == 0) out.computed = zemb::computeFormulas(knl, def, true);
    else out.checked = zemb::checkFormulas(knl, def, checkOptions);
    EXPECT_EQ(knl.unitPos, startUnit);  // the kernel stays on its unit
  }
  zemb::allowFasterRuns(true);
  for (const auto& e : seam.events) out.told.push_back(e.caption + QStringLiteral(": ") + e.text);
  out.data = bytesOf(QDir(dir.path()).filePath("SDATA.DBF").toStdString());
  out.list = bytesOf(QDir(dir.path()).filePath("SSELE.DBF").toStdString());
  return out;
}

// Both ways over copies of the same period.
std::pair<Outcome, Outcome> bothWays(const Period& p, diskTab& def, int checkOptions, int startUnit = 1) {
  auto plainDir = p.copy();
  auto fasterDir = p.copy();
  Outcome plain = runIn(*plainDir, false, def, checkOptions, startUnit);
  Outcome faster = runIn(*fasterDir, true, def, checkOptions, startUnit);
  return {std::move(plain), std::move(faster)};
}

void expectSameFiles(const Outcome& plain, const Outcome& faster) {
  EXPECT_EQ(plain.data.size(), faster.data.size());
  EXPECT_TRUE(plain.data == faster.data) << "the data files differ";
  EXPECT_TRUE(plain.list == faster.list) << "the unit lists differ";
  EXPECT_EQ(plain.told, faster.told);
}

const Period& period() {
  static Period p;
  return p;
}

TEST(FasterRuns, ComputationWritesTheSameBytes) {
  // Later formulas read what earlier ones wrote in the same unit; a
  // division by zero, a zero written blank, a single cell, a value too wide
  // for its field (refused, and named among the failures).
  struct Case {
    const char* name;
    std::vector<std::string> formulas;
    bool noMeaning;
  };
  const Case cases[] = {
      {"column sums", {"L4=L1+L2", "L5=L4*2-L3", "L6=L5/L2", "H1L6=H2L1+H3L4", "L2=L2-L2"}, false},
      {"too wide", {"L5=L1*100000000000", "L6=L5+1"}, false},
      {"no-meaning cells", {"L4=L1+L2", "L6=L4-L3"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixTextTable map(static_cast<std::size_t>(kRows) * kColumns);
    map.set(2 * kColumns + 3, "x");  // row 3, column 4
    map.set(7 * kColumns + 5, "x");  // row 8, column 6
    if (c.noMeaning) setCurrentNoMeaningCells(&map);
    auto def = definition(c.formulas, {});
    auto [plain, faster] = bothWays(period(), *def, 0);
    setCurrentNoMeaningCells(nullptr);
    EXPECT_FALSE(plain.computed.rowsHeld);
    EXPECT_TRUE(faster.computed.rowsHeld);
    EXPECT_EQ(faster.computed.units, kUnits);
    EXPECT_EQ(plain.computed.units, faster.computed.units);
    EXPECT_EQ(plain.computed.failures, faster.computed.failures);
    EXPECT_TRUE(faster.computed.written);
    EXPECT_NE(faster.data, bytesOf(period().path("SDATA.DBF")));  // it did write
    expectSameFiles(plain, faster);
  }
}

TEST(FasterRuns, CheckListsTheSameUnbalancedCells) {
  struct Case {
    const char* name;
    std::vector<std::string> formulas;
    int options;
    int startUnit;
    bool noMeaning;
  };
  const Case cases[] = {
      {"from the first unit",
       {"L3==L1+L2", "L4>=0", "L5<>L6", "(L1*2-L2/4)<=L5+1000", "L6+1>L2", "L1<L5"}, zemb::equFromFirst, 1, false},
      {"from the current unit", {"L3==L1+L2", "L4>=0"}, zemb::equFromCurrent, 60, false},
      {"stopping at the first unbalanced unit", {"L3==L1+L2"}, zemb::equFromFirst | zemb::equStopAtFailure, 1, false},
      {"stopping inside a gathering", {"L3==L1+L2"}, zemb::equFromCurrent | zemb::equStopAtFailure, 13, false},
      {"no-meaning cells", {"L3==L1+L2", "L4>=0"}, zemb::equFromFirst, 1, true},
      {"with a row formula", {"L3==L1+L2", "H2==H3"}, zemb::equFromFirst, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixTextTable map(static_cast<std::size_t>(kRows) * kColumns);
    map.set(2 * kColumns + 2, "x");  // row 3, column 3: unit 5's unbalanced cell
    map.set(4 * kColumns + 3, "x");  // row 5, column 4
    if (c.noMeaning) setCurrentNoMeaningCells(&map);
    auto def = definition({}, c.formulas);
    auto [plain, faster] = bothWays(period(), *def, c.options, c.startUnit);
    setCurrentNoMeaningCells(nullptr);
    EXPECT_EQ(plain.checked.unitsGathered, 0);
    EXPECT_GT(faster.checked.unitsGathered, 0);
    EXPECT_GT(faster.checked.rows.size(), 0u);
    EXPECT_EQ(plain.checked.rows, faster.checked.rows);
    EXPECT_EQ(plain.checked.unitsChecked, faster.checked.unitsChecked);
    EXPECT_EQ(plain.checked.failedUnits, faster.checked.failedUnits);
    EXPECT_EQ(plain.checked.lastFailed, faster.checked.lastFailed);
    expectSameFiles(plain, faster);
  }
}

// A column formula the gathering cannot take (a function, a cell of a
// given row, an assignment, a sign, no comparison, a column the table lacks)
// leaves every unit to the record-by-record check.
TEST(FasterRuns, OtherColumnFormulasAreCheckedRowByRow) {
  for (const char* formula : {"L3==ROUND(L1+L2,2)", "L3==H1L3", "L3=L1+L2", "L4>=-L1", "L1+L2", "L7==L1"}) {
    SCOPED_TRACE(formula);
    auto def = definition({}, {"L3==L1+L2", formula});
    auto [plain, faster] = bothWays(period(), *def, zemb::equFromFirst);
    EXPECT_EQ(faster.checked.unitsGathered, 0);
    EXPECT_EQ(plain.checked.rows, faster.checked.rows);
    expectSameFiles(plain, faster);
  }
}

}  // namespace
