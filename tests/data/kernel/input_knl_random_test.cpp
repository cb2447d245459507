// A long random run of block reads and writes, formula evaluations, moves and
// direct changes to the data file, made on two kernels over two copies of the
// same period: the input kernel itself, which reads the current unit's rows
// once for all its blocks, and a subclass that moves like it but reads every
// block row by row, as kernels did before. Everything either answers must be
// the same, and every value read must be what a simple model of the file
// holds.
#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "data/formula/cell_refs.h"
#include "data/formula/expr4.h"
#include "data/formula/expr4_tag_engine.h"
#include "data/kernel/cur_knl.h"
#include "data/system/process_values.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "support/dbf_tables.h"
#include "support/scripted_seam.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

using testsupport::DbfField;
using testsupport::DbfRecord;
using testsupport::writeDbf;

constexpr int kRows = 4;     // rows per unit
constexpr int kColumns = 4;  // report columns A1..A4, fields 3..6

// The same moves, but every block read row by row (the kernel reads a unit
// once only when it is exactly an INPUTKnl).
class RowByRowKnl : public INPUTKnl {};

// unit code -> its rows in the data file (fewer than kRows for some) -> columns.
using Model = std::map<std::string, std::vector<std::vector<double>>>;

class KernelRandomRun : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  Model model;
  // The units in the kernel's order (its tag on the code; stored as U3, U1,
  // U6, U5, U2, U4); U5 has no rows, U7 rows but no place in the list.
  const std::vector<std::string> units = {"U1", "U2", "U3", "U4", "U5", "U6"};

  void SetUp() override {
    installFormulaEngine();
    std::mt19937 rng(99);
    std::vector<DbfField> fields = {{"SA01", 'C', 9}, {"LN", 'C', 3}};
    for (int c = 1; c <= kColumns; ++c) fields.push_back({"A" + std::to_string(c), 'N', 10, 2});
    std::vector<DbfRecord> records;
    // Rows stored unit by unit in a shuffled unit order (the tag puts them together).
    std::vector<std::string> stored = {"U4", "U1", "U7", "U2", "U6", "U3"};
    for (const std::string& u : stored) {
      const int rows = u == "U3" ? 2 : u == "U6" ? 1 : kRows;
      for (int r = 1; r <= rows; ++r) {
        std::vector<std::string> values = {u, std::to_string(r)};
        std::vector<double> cells;
        for (int c = 0; c < kColumns; ++c) {
          double v = rng() % 5 == 0 ? 0 : static_cast<double>(static_cast<int>(rng() % 4000) - 2000) * 0.25;
          cells.push_back(v);
          char text[32];
          std::snprintf(text, sizeof text, "%.2f", v);
          values.push_back(v == 0 ? std::string() : text);
        }
        model[u].push_back(cells);
        records.push_back({values, false});
      }
    }
    for (const char* copy : {"A", "B"}) {
      ASSERT_TRUE(QDir(dir.path()).mkpath(copy));
      writeDbf(path(copy, "SDATA.DBF"), fields, records);
      std::vector<std::vector<std::string>> list;
      for (const char* u : {"U3", "U1", "U6", "U5", "U2", "U4"}) list.push_back({u, "0"});
      writeDbf(path(copy, "SSELE.DBF"), {{"SA01", 'C', 9}, {"STAT", 'C', 1}}, list);
    }
  }
  void TearDown() override {
    curKnl = nullptr;
    freeCellRefs();
    dbf::setExpressionEngine(nullptr);
  }

  std::string path(const char* copy, const char* name) const {
    return (dir.path() + "/" + copy + "/" + name).toStdString();
  }

  // The model's value of a cell of the current unit (0 for rows it lacks).
  double modelCell(const std::string& unit, int row, int column) const {
    auto it = model.find(unit);
    if (it == model.end() || row >= static_cast<int>(it->second.size())) return 0;
    return it->second[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  }
  int modelRows(const std::string& unit) const {
    auto it = model.find(unit);
    return it == model.end() ? 0 : static_cast<int>(it->second.size());
  }
};

// Where a kernel stands, as callers can see it.
struct Seen {
  std::string unitCode;
  int row, unitPos;
  long dataRec;
  int eof;
  bool onUnit;
  bool operator==(const Seen&) const = default;
};

Seen seen(const INPUTKnl& k) {
  return {k.unitCode, k.row, k.unitPos, d4recNo(k.dataFile), d4eof(k.dataFile), k.onCurrentUnit()};
}

std::ostream& operator<<(std::ostream& o, const Seen& s) {
  return o << s.unitCode << " row " << s.row << " unit " << s.unitPos << " rec " << s.dataRec << " eof " << s.eof
           << " on " << s.onUnit;
}

TEST_F(KernelRandomRun, BlocksFormulasAndMovesAgreeWithRowByRowReadingAndWithTheModel) {
  INPUTKnl fast;
  RowByRowKnl slow;
  ASSERT_EQ(fast.open("", path("A", "SDATA.DBF"), path("A", "SSELE.DBF"), "SA01", kRows), 1);
  ASSERT_EQ(slow.open("", path("B", "SDATA.DBF"), path("B", "SSELE.DBF"), "SA01", kRows), 1);
  INPUTKnl* both[] = {&fast, &slow};
  const char* checks[] = {"L3 == L1 + L2", "L1 >= L2", "H2L1 + H3L2 == L4", "PTOTAL(L2) == PTOTAL(L4)"};
  const char* calculations[] = {"L3 = L1 + L2", "L4 = L2 * 2 - L1", "H1L2 = H2L1"};
  std::mt19937 rng(2024);
  int blocksRead = 0, formulas = 0;
  for (int step = 0; step < 3000; ++step) {
    const int op = static_cast<int>(rng() % 10);
    const int firstRow = 1 + static_cast<int>(rng() % (kRows + 1));  // sometimes a row no unit has
    const int lastRow = firstRow + static_cast<int>(rng() % 3);
    const int firstCol = 3 + static_cast<int>(rng() % kColumns);
    const int lastCol = std::min(firstCol + static_cast<int>(rng() % 3), kColumns + 2);
    const int unitIndex = rng() % 4 == 0 ? 1 + static_cast<int>(rng() % units.size()) : 0;
    std::vector<double> values;
    for (int i = 0; i < (lastRow - firstRow + 1) * (lastCol - firstCol + 1); ++i)
      values.push_back(rng() % 4 == 0 ? 0 : static_cast<double>(static_cast<int>(rng() % 800) - 400) * 0.5);
    const int move = static_cast<int>(rng() % 7) - 3;
    const int which = static_cast<int>(rng() % 12);
    const double direct = static_cast<double>(static_cast<int>(rng() % 100)) * 0.25;

    std::vector<std::vector<double>> read(2);
    std::vector<int> answers(2);
    for (int k = 0; k < 2; ++k) {
      INPUTKnl& knl = *both[k];
      cellRange r;
      r.firstRow = firstRow;
      r.lastRow = lastRow;
      r.firstCol = firstCol;
      r.lastCol = lastCol;
      r.unitIndex = unitIndex;
      r.values.assign(r.cellCount(), -777);  // cells a read does not reach keep this
      switch (op) {
        case 0: case 1: case 2:
          answers[k] = knl.readBlock(r);
          read[k] = r.values;
          break;
        case 3:
          r.values = values;
          answers[k] = knl.writeBlock(r);
          break;
        case 4: {
          curKnl = &knl;
          failCount = 0;
          Expr4Ptr e(expr4parseLow(knl.dataFile, checks[which % 4]));
          ASSERT_TRUE(e);
          answers[k] = expr4true(e.get());
          read[k].assign(failLeftValues.begin(), failLeftValues.begin() + std::max(failCount, 0));
          freeCellRefs();
          curKnl = nullptr;
          break;
        }
        case 5: {
          curKnl = &knl;
          Expr4Ptr e(expr4parseLow(knl.dataFile, calculations[which % 3]));
          ASSERT_TRUE(e);
          char* result = nullptr;
          answers[k] = expr4evaluate(e.get(), &result);
          freeCellRefs();
          curKnl = nullptr;
          break;
        }
        case 6: answers[k] = knl.skipUnit(move == 0 ? 1 : move); break;
        case 7: answers[k] = knl.skipRow(move); break;
        case 8: answers[k] = which % 2 ? knl.top() : knl.sync(); break;
        case 9:
          // A change made straight through the table engine on the current record.
          if (!d4eof(knl.dataFile) && knl.onCurrentUnit())
            answers[k] = d4fieldJ(knl.dataFile, 3 + which % kColumns)->assignDouble(direct);
          break;
      }
      if (knl.settings->errorCode < 0) error4set(knl.settings, 0);
    }
    ASSERT_EQ(answers[0], answers[1]) << "step " << step << " operation " << op;
    ASSERT_EQ(read[0], read[1]) << "step " << step << " operation " << op;
    ASSERT_EQ(seen(fast), seen(slow)) << "step " << step << " operation " << op;

    // The model: what a write put in the file, and what a read must give.
    const std::string unit = unitIndex > 0 ? units[static_cast<std::size_t>(unitIndex - 1)] : fast.unitCode;
    if (op <= 2 && answers[0]) {
      ++blocksRead;
      for (int row = firstRow; row <= lastRow; ++row)
        for (int col = firstCol; col <= lastCol; ++col) {
          const double got = read[0][static_cast<std::size_t>((row - firstRow) * (lastCol - firstCol + 1) + col - firstCol)];
          const double want = row <= modelRows(unit) ? modelCell(unit, row - 1, col - 3) : -777;
          ASSERT_EQ(got, want) << "step " << step << " " << unit << " row " << row << " field " << col;
        }
    }
    if (op == 3 && answers[0]) {
      for (int row = firstRow; row <= std::min(lastRow, modelRows(unit)); ++row)
        for (int col = firstCol; col <= lastCol; ++col)
          model[unit][static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 3)] =
              values[static_cast<std::size_t>((row - firstRow) * (lastCol - firstCol + 1) + col - firstCol)];
    }
    if (op == 4 || op == 5) ++formulas;
    if (op == 9 && answers[0] == 0 && !d4eof(fast.dataFile) && fast.onCurrentUnit())
      model[fast.unitCode][static_cast<std::size_t>(fast.row)][static_cast<std::size_t>(which % kColumns)] = direct;
    if (op == 5 && answers[0] >= 0) {
      // What the calculation wrote into the current unit's rows.
      auto& rows = model[fast.unitCode];
      for (std::size_t r = 0; r < rows.size(); ++r) {
        std::vector<double>& c = rows[r];
        if (which % 3 == 0) c[2] = c[0] + c[1];
        if (which % 3 == 1) c[3] = c[1] * 2 - c[0];
      }
      if (which % 3 == 2 && rows.size() >= 2) rows[0][1] = rows[1][0];
    }
  }
  EXPECT_GT(blocksRead, 500);
  EXPECT_GT(formulas, 300);
}

}  // namespace
