#include "app/input/formula_run.h"

#include "app/input/kernel_commit.h"

#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "app/input/unit_status.h"
#include "app/input/col_to_field.h"
#include "data/dialogs/no_meaning_cells.h"
#include "data/formula/cell_refs.h"
#include "data/formula/expr4.h"
#include "data/kernel/cur_knl.h"
#include "data/system/meter.h"
#include "data/system/process_values.h"
#include "data/system/text_helpers.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "tables/definition/disk_tab.h"
#include "tables/period_files/period_file_build.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>

namespace zemb {

namespace {

std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%lf", v);
  return buf;
}

char firstLetter(const std::string& formula) {
  return formula.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(formula[0])));
}

// Where the kernel stood: put back after a computation or check.
struct KernelPlace {
  INPUTKnl& knl;
  int unitPos;
  long dataRec;
  int row;
  explicit KernelPlace(INPUTKnl& k)
      : knl(k), unitPos(k.unitPos), dataRec(k.dataFile ? d4recNo(k.dataFile) : -1), row(k.row) {}
  ~KernelPlace() {
    knl.top();
    if (unitPos > 1) knl.skipUnit(unitPos - 1);
    if (knl.dataFile && dataRec >= 1 && dataRec <= d4recCount(knl.dataFile)) d4go(knl.dataFile, dataRec);
    knl.row = row;
  }
};

void clearEngineError(INPUTKnl& knl) {
  Code4& code = knl.dataFile->code();
  if (code.errorCode != 0) error4set(&code, 0);
}

// Evaluates one compiled calculation formula over the current unit; false
// when it did not compile or does not evaluate.
bool evaluateCalculation(INPUTKnl& knl, Expr4* e) {
  if (!e) return false;
  clearEngineError(knl);
  char* result = nullptr;
  const int len = expr4evaluate(e, &result);
  freeCellRefs();
  const bool ok = len >= 0 && knl.dataFile->code().errorCode >= 0;
  clearEngineError(knl);
  return ok;
}

std::vector<std::string> usedFormulas(const std::vector<std::string>& list, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count && i < static_cast<int>(list.size()); ++i) {
    std::string f = text::trim(list[i]);
    if (!f.empty()) out.push_back(f);
  }
  return out;
}

std::string unitName(INPUTKnl& knl) {
  return knl.unitList && d4numFields(knl.unitList) >= 2 ? text::trim(d4fieldJ(knl.unitList, 2)->str()) : std::string();
}

// Checks the current unit with the formulas; true when every one holds.
bool checkUnit(INPUTKnl& knl, const std::vector<std::string>& formulas, CheckRows& rows) {
  bool balanced = true;
  const std::string name = unitName(knl);
  for (const std::string& formula : formulas) {
    failCount = 0;
    lastLeftValue = lastRightValue = 0;
    clearEngineError(knl);
    Expr4Ptr e(expr4parseLow(knl.dataFile, formula));
    const int holds = e ? expr4true(e.get()) : -1;
    freeCellRefs();
    const bool broken = !e || holds < 0 || knl.dataFile->code().errorCode < 0;
    clearEngineError(knl);
    if (holds == 1 && !broken) continue;
    balanced = false;
    auto head = [&] {
      rows.emplace_back(text::gbLiteral("单位名称"), name);
      rows.emplace_back(text::gbLiteral("不平公式"), formula);
    };
    if (broken) {
      // A formula that cannot be evaluated is named, not judged.
      head();
      rows.emplace_back(text::gbLiteral("公式错误"), std::string());
      rows.emplace_back();
      continue;
    }
    const std::string where = text::gbLiteral(firstLetter(formula) == 'H' ? "不平列号" : "不平行号");
    auto values = [&](double left, double right) {
      rows.emplace_back(text::gbLiteral("左值"), number(left));
      rows.emplace_back(text::gbLiteral("右值"), number(right));
      rows.emplace_back(text::gbLiteral("左值减右值"), number(left - right));
      rows.emplace_back();
    };
    if (failCount == 0) {
      // A comparison of single values records no failing element of its own.
      head();
      values(lastLeftValue, lastRightValue);
    }
    for (int i = 0; i < failCount && i < failCapacity; ++i) {
      head();
      rows.emplace_back(where, std::to_string(failPositions[i]));
      values(failLeftValues[i], failRightValues[i]);
    }
  }
  return balanced;
}

}  // namespace

bool singleRowBaseMode(const diskTab& def) { return BaseTableMode != 0 && def.baseKind == '1'; }

namespace {
bool fasterRunsAllowed = true;
}

void allowFasterRuns(bool allow) {
  fasterRunsAllowed = allow;
  INPUTKnl::allowHeldWrites(allow);
}

namespace {

// True when the formula names nothing but cells of the current unit:
// references ("H1L2", "H1", "L2"), numbers, arithmetic, comparison and
// assignment, and PTOTAL. Such a formula touches the data file only through
// the kernel's block reads and writes of the current unit, so the kernel may
// hold its writes (INPUTKnl::holdWrites). Field names, other functions,
// texts, other tables ("->") and other units ("@") are not.
bool namesOnlyUnitCells(const std::string& formula) {
  const std::size_t n = formula.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(formula[i]);
    if (std::isalpha(c)) {
      std::size_t e = i;
      while (e < n && (std::isalnum(static_cast<unsigned char>(formula[e])) || formula[e] == '_')) ++e;
      const std::string word = formula.substr(i, e - i);
      std::string upper = word;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      const bool cell = word.size() < 40 && cellRefKind(word) != 0;
      if (!cell && upper != "PTOTAL") return false;
      i = e;
    } else if (std::isdigit(c) || c == '.') {
      std::size_t e = i;
      while (e < n && (std::isdigit(static_cast<unsigned char>(formula[e])) || formula[e] == '.')) ++e;
      if (e < n && std::isalpha(static_cast<unsigned char>(formula[e]))) return false;
      i = e;
    } else if (c == '-' && i + 1 < n && formula[i + 1] == '>') {
      return false;
    } else if (std::strchr(" +-*/()=<>#!,", c) != nullptr && c != 0) {
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

ComputeResult computeRun(INPUTKnl& knl, const diskTab& def, bool allUnits) {
  ComputeResult result;
  if (!knl.isOpen()) return result;
  std::vector<std::string> formulas;
  for (const std::string& f : usedFormulas(def.calcFormulas, def.calcCount))
    if (!(singleRowBaseMode(def) && firstLetter(f) == 'H')) formulas.push_back(f);
  if (formulas.empty()) return result;
  INPUTKnl* const savedKnl = curKnl;
  curKnl = &knl;
  std::vector<bool> failed(formulas.size(), false);
  // Each formula is compiled once; the compiled formula reads and writes
  // whichever unit is current when it is evaluated.
  std::vector<Expr4Ptr> compiled;
  for (const std::string& f : formulas) {
    clearEngineError(knl);
    compiled.emplace_back(expr4parseLow(knl.dataFile, f));
    clearEngineError(knl);
  }
  // Formulas over the unit's own cells leave their results in the kernel,
  // which writes every changed row once per unit instead of once per formula.
  bool hold = true;
  for (const std::string& f : formulas) hold = hold && namesOnlyUnitCells(f);
  {
    KernelPlace place(knl);
    if (hold) knl.holdWrites(true);
    result.rowsHeld = hold && knl.holdingWrites();
    auto computeUnit = [&] {
      for (std::size_t i = 0; i < formulas.size(); ++i)
        if (!evaluateCalculation(knl, compiled[i].get())) failed[i] = true;
      if (hold) knl.writeHeldRows();
      ++result.units;
    };
    if (allUnits) {
      meter progress(0, 0, 0, 0, QStringLiteral("正在进行公式计算..."), knl.unitCount);
      for (int rc = knl.top(); rc == 0; rc = knl.skipUnit(1)) {
        computeUnit();
        progress.setPos(result.units);
      }
    } else {
      computeUnit();
    }
    if (hold) knl.holdWrites(false);
  }
  for (std::size_t i = 0; i < formulas.size(); ++i)
    if (failed[i]) result.failures.push_back(formulas[i]);
  curKnl = savedKnl;
  return result;
}

// A run's result, its writes committed as one; written says whether they
// reached the disk.
template <class Result, class Run>
Result committed(INPUTKnl& knl, KernelScope scope, const Run& run, const QString& failure) {
  Result result;
  const bool written = commitKernelChange(
      knl, scope,
      [&] {
        result = run();
        return 0;
      },
      failure);
  result.written = written;
  return result;
}

}  // namespace

ComputeResult computeFormulas(INPUTKnl& knl, const diskTab& def, bool allUnits) {
  return committed<ComputeResult>(
      knl, allUnits ? KernelScope::WholeFiles : KernelScope::CurrentUnit,
      [&] { return computeRun(knl, def, allUnits); }, QStringLiteral("计算结果不能写入,原有数据未改变!"));
}

namespace {

// Cell ranges over the rows of many units gathered in memory, unit after
// unit: a column reference names the column's values in the rows from
// `first` on (rowsPerUnit of them, set for each evaluation), so that one
// evaluation of a column formula compares the rows of all those units.
// No-meaning cells are marked by their row within their own unit, as the
// data kernel marks them.
class GatheredRows final : public INPUTKnl {
 public:
  std::vector<int> fields;                   // the data fields gathered
  std::vector<std::vector<double>> columns;  // per gathered field, its value in every row gathered (room for one gathering)
  std::vector<double*> to;                   // where the next unit's rows go, per field
  int rows = 0;                              // rows gathered
  int first = 0;

  void take(const std::vector<int>& gatheredFields, int fieldCount, int unitRows, int reportColumns, int units) {
    fields = gatheredFields;
    columns.assign(fields.size(), std::vector<double>(static_cast<std::size_t>(units) * static_cast<std::size_t>(unitRows)));
    to.assign(fields.size(), nullptr);
    rows = 0;
    at_.assign(static_cast<std::size_t>(fieldCount) + 1, -1);
    for (std::size_t k = 0; k < fields.size(); ++k) at_[static_cast<std::size_t>(fields[k])] = static_cast<int>(k);
    unitRows_ = unitRows;
    perRow_ = reportColumns;
  }

  bool readBlock(cellRange& r) override {
    if (r.unitIndex != 0 || r.firstRow < 1 || r.lastRow > rowsPerUnit || r.lastRow < r.firstRow) return false;
    if (r.firstCol < 3 || r.lastCol < r.firstCol || r.lastCol >= static_cast<int>(at_.size())) return false;
    r.sizeValues();
    const NoMeaningCells* fixed = currentNoMeaningCells();
    if (fixed && r.noMeaning.size() != r.cellCount()) r.noMeaning.assign(r.cellCount(), 0);
    const std::size_t cols = static_cast<std::size_t>(r.columns());
    for (int j = r.firstCol; j <= r.lastCol; ++j) {
      const int k = at_[static_cast<std::size_t>(j)];
      if (k < 0) return false;
      const std::vector<double>& values = columns[static_cast<std::size_t>(k)];
      if (first + r.lastRow > rows || static_cast<std::size_t>(rows) > values.size()) return false;
      const double* column = values.data() + first;
      if (!fixed && cols == 1) {
        std::copy(column + r.firstRow - 1, column + r.lastRow, r.values.begin());
        continue;
      }
      std::size_t cell = static_cast<std::size_t>(j - r.firstCol);
      for (int row = r.firstRow - 1; row < r.lastRow; ++row, cell += cols) {
        const bool nm = fixed && isFixedCell(*fixed, row % unitRows_, j - 3, perRow_);
        if (fixed) r.noMeaning[cell] = nm ? 1 : 0;
        r.values[cell] = nm ? 0.0 : column[row];
      }
    }
    return true;
  }
  bool writeBlock(cellRange&) override { return false; }

 private:
  std::vector<int> at_;  // data field number -> its index in columns (-1: not gathered)
  int unitRows_ = 1;
  int perRow_ = 0;
};

// The run over units (options 1 and 2): the column formulas ("L...") as
// record expressions, compiled once and evaluated row by row, then the row
// formulas ("H...") over each unit's values held in memory.
class UnitRun {
 public:
  UnitRun(INPUTKnl& knl, const diskTab& def, int options, CheckResult& result)
      : knl_(knl), def_(def), options_(options), result_(result) {}

  void run(const std::vector<std::string>& formulas) {
    startRecord_ = d4recNo(knl_.unitList);
    for (const std::string& f : formulas) {
      const std::string text = stripSpaces(f);
      const char c = firstLetter(text);
      if (c == 'L') columnFormulas_.push_back(text);
      else if (c == 'H') rowFormulas_.push_back(text);
    }
    const bool stoppedOnFailure = columnPass();
    if (!stoppedOnFailure && !singleRowBaseMode(def_)) rowPass();
    if (singleRowBaseMode(def_) && columnFormulas_.empty()) {
      // Neither pass checked anything: what was entered counts as balanced.
      for (int rc = knl_.top(); rc == 0; rc = knl_.skipUnit(1))
        if (unitStat(knl_.unitList) == "1") setUnitStat(knl_.unitList, "2");
    }
  }

 private:
  int rowsPerUnit() const { return knl_.rowsPerUnit; }
  int perRow() const { return d4numFields(knl_.dataFile) - 2; }
  bool stop() const { return (options_ & equStopAtFailure) != 0; }
  // The first unit, or the unit current when the check began.
  int start() {
    if (options_ & equFromFirst) return knl_.top();
    if (startRecord_ < 1 || d4go(knl_.unitList, startRecord_) != 0) return 3;
    return knl_.syncToMaster();
  }
  // A unit marked as never entered ("0", as the unit choice lists it) is
  // neither read nor changed. A blank STAT is judged: the browse windows'
  // view unit carries one, and its values are there to be checked.
  bool skipped() const { return unitStat(stat_) == "0"; }

  void head(const std::string& name, const std::string& formula) {
    result_.rows.emplace_back(text::gbLiteral("单位名称"), name);
    result_.rows.emplace_back(text::gbLiteral("不平公式"), formula);
  }
  void broken(const std::string& name, const std::string& formula) {
    head(name, formula);
    result_.rows.emplace_back(text::gbLiteral("公式错误"), std::string());
    result_.rows.emplace_back();
  }

  void judged(bool failed) {
    ++result_.unitsChecked;
    if (failed) ++result_.failedUnits;
    result_.lastFailed = failed;
  }

  struct ColumnFormula {
    std::string text;
    Expr4Ptr expr;  // the record expression (columns as field names)
    replaceColToField fields;
    Expr4Ptr wholeColumns;  // the formula itself over the unit's columns (see unitAtOnce)
    std::vector<int> dataFields;  // the data fields it reads
  };

  // A column formula the whole unit can be checked with at once: a
  // comparison of sums and products of columns and numbers, columns on its
  // left. Over the unit's columns as cell ranges it compares every row's
  // values exactly as the record expression compares them row by row, and
  // records each failing row with the same left and right values. Any other
  // formula is checked row by row only. columns receives the columns named.
  static bool comparesColumns(const std::string& text, std::vector<int>& columns) {
    std::size_t p = 0;
    int products = 0;
    bool sawColumn = false;
    const std::size_t n = text.size();
    std::function<bool()> sum;
    auto factor = [&]() -> bool {
      if (p >= n) return false;
      if (text[p] == '(') {
        ++p;
        if (!sum() || p >= n || text[p] != ')') return false;
        ++p;
        return true;
      }
      if (text[p] == 'L') {
        std::size_t e = p + 1;
        int c = 0;
        while (e < n && std::isdigit(static_cast<unsigned char>(text[e])) && c < 100000) c = c * 10 + (text[e++] - '0');
        if (e == p + 1 || c < 1 || (e < n && (std::isalnum(static_cast<unsigned char>(text[e])) || text[e] == '_')))
          return false;
        columns.push_back(c);
        sawColumn = true;
        p = e;
        return true;
      }
      // A number: digits with at most one point, short enough that no
      // product of the allowed size leaves the finite range.
      std::size_t e = p;
      int points = 0;
      while (e < n && (std::isdigit(static_cast<unsigned char>(text[e])) || text[e] == '.'))
        points += text[e++] == '.';
      if (e == p || points > 1 || e - p > 20 || text.substr(p, e - p) == ".") return false;
      if (e < n && (std::isalpha(static_cast<unsigned char>(text[e])) || text[e] == '_')) return false;
      p = e;
      return true;
    };
    auto term = [&]() -> bool {
      if (!factor()) return false;
      while (p < n && (text[p] == '*' || text[p] == '/')) {
        ++p;
        if (++products > 6 || !factor()) return false;
      }
      return true;
    };
    sum = [&]() -> bool {
      if (!term()) return false;
      while (p < n && (text[p] == '+' || text[p] == '-')) {
        ++p;
        if (!term()) return false;
      }
      return true;
    };
    if (!sum() || !sawColumn) return false;
    static const char* const comparisons[] = {"==", "<>", ">=", "<=", ">", "<"};
    bool compared = false;
    for (const char* op : comparisons) {
      const std::size_t len = std::strlen(op);
      if (text.compare(p, len, op) == 0) {
        p += len;
        compared = true;
        break;
      }
    }
    if (!compared || !sum()) return false;
    return p == n;
  }

  // Whether the column formulas can check many units at once: every one a
  // comparison of columns (comparesColumns) whose columns are the number
  // fields the record expression names, given how the layout's no-meaning
  // cells are laid out. The formulas are then also compiled as they are
  // written, over cell ranges.
  bool manyAtOnce(std::vector<ColumnFormula>& compiled, int maskRows, bool haveMap) {
    if (!fasterRunsAllowed) return false;
    if (rowsPerUnit() < 1 || rowsPerUnit() > failCapacity) return false;
    if (haveMap && maskRows != rowsPerUnit()) return false;
    Data4* data = knl_.dataFile;
    for (ColumnFormula& c : compiled) {
      std::vector<int> columns;
      if (!c.expr || !comparesColumns(c.text, columns)) return false;
      for (int col : columns) {
        // The record expression names the column's field; the cell range
        // reads field col + 2: they must be one and the same number field.
        if (col > static_cast<int>(def_.repColumns.size())) return false;
        const std::string& name = def_.repColumns[static_cast<std::size_t>(col - 1)].colCode;
        if (d4fieldNumber(data, name.c_str()) != col + 2) return false;
        const Field4* f = d4fieldJ(data, col + 2);
        if (!f || (f->type() != 'N' && f->type() != 'F')) return false;
        c.dataFields.push_back(col + 2);
      }
      Code4& code = data->code();
      const int quiet = code.errOff;
      code.errOff = 1;
      c.wholeColumns.reset(expr4parseLow(data, c.text));
      code.errOff = quiet;
      clearEngineError(knl_);
      if (!c.wholeColumns || expr4resultType(c.wholeColumns.get()) != 'L') return false;
    }
    return true;
  }

  // Checks the current unit row by row with the record expressions; rows
  // receives the rows checked.
  bool unitByRows(std::vector<ColumnFormula>& compiled, const std::string& name, bool haveMap, long& records,
                  meter& progress, int& rows) {
    bool failed = false;
    std::vector<bool> reported(compiled.size(), false);  // a broken formula is named once a unit
    knl_.sync();
    rows = 0;
    for (int row = 0; row < rowsPerUnit() && knl_.onCurrentUnit(); ++row) {
      ++rows;
      for (std::size_t i = 0; i < compiled.size(); ++i) {
        ColumnFormula& c = compiled[i];
        if (haveMap && c.fields.rowMarked(row)) continue;
        lastLeftValue = lastRightValue = 0;
        const int holds = c.expr ? expr4true(c.expr.get()) : -1;
        freeCellRefs();
        if (holds == 1) continue;
        failed = true;
        clearEngineError(knl_);
        if (holds < 0) {
          if (!reported[i]) broken(name, c.text);
          reported[i] = true;
          continue;
        }
        failedRow(name, c.text, row + 1, lastLeftValue, lastRightValue);
      }
      clearEngineError(knl_);
      progress.setPos(static_cast<double>(++records));
      if (knl_.skipRow(1) != 0) break;
    }
    return failed;
  }

  // Evaluates each column formula over the gathered rows (all at once, or
  // unit by unit when more rows fail than the engine records), then
  // reports and judges the gathered units in their order, as the check row
  // by row reports them. True when it stopped at an unbalanced unit
  // (option 8). The unit list stands on the last gathered unit again at the
  // end.
  struct GatheredUnit {
    long record;    // in the unit list
    bool balanced;  // its STAT was "2" when it was gathered
  };

  bool settleGathered(std::vector<ColumnFormula>& compiled, GatheredRows& gathered, std::vector<GatheredUnit>& units) {
    if (units.empty()) return false;
    Data4* list = knl_.unitList;
    const long here = d4recNo(list);
    const int unitRows = rowsPerUnit();
    struct Failure {
      int unit, row;
      double left, right;
    };
    std::vector<std::vector<Failure>> failures(compiled.size());
    std::vector<bool> brokenFormula(compiled.size(), false);
    INPUTKnl* const kernel = curKnl;
    curKnl = &gathered;
    // Evaluates formula i over units [from, from + count); false when more
    // rows failed than the engine records.
    auto evaluate = [&](std::size_t i, int from, int count) {
      gathered.first = from * unitRows;
      gathered.rowsPerUnit = count * unitRows;
      failCount = 0;
      lastLeftValue = lastRightValue = 0;
      const int holds = expr4true(compiled[i].wholeColumns.get());
      bool complete = true;
      if (holds < 0) {
        brokenFormula[i] = true;
      } else if (holds == 0) {
        complete = failCount < failCapacity;
        for (int k = 0; complete && k < failCount; ++k) {
          const int at = failPositions[static_cast<std::size_t>(k)] - 1;
          failures[i].push_back({from + at / unitRows, at % unitRows + 1, failLeftValues[static_cast<std::size_t>(k)],
                                 failRightValues[static_cast<std::size_t>(k)]});
        }
      }
      freeCellRefs();
      clearEngineError(knl_);
      return complete;
    };
    const int count = static_cast<int>(units.size());
    for (std::size_t i = 0; i < compiled.size(); ++i) {
      if (evaluate(i, 0, count)) continue;
      failures[i].clear();
      for (int u = 0; u < count; ++u) evaluate(i, u, 1);
    }
    curKnl = kernel;

    std::vector<std::size_t> next(compiled.size(), 0);
    bool stopped = false, moved = false;
    for (int u = 0; u < count && !stopped; ++u) {
      bool failed = false;
      for (std::size_t i = 0; i < compiled.size(); ++i)
        failed = failed || brokenFormula[i] || (next[i] < failures[i].size() && failures[i][next[i]].unit == u);
      const GatheredUnit& unit = units[static_cast<std::size_t>(u)];
      if (!failed && unit.balanced) {
        // Balanced and marked so: nothing to report, its STAT stays.
        judged(false);
        continue;
      }
      d4go(list, unit.record);
      moved = true;
      if (failed) {
        const std::string name = unitName(knl_);
        for (int row = 1; row <= unitRows; ++row)
          for (std::size_t i = 0; i < compiled.size(); ++i) {
            if (row == 1 && brokenFormula[i]) broken(name, compiled[i].text);
            while (next[i] < failures[i].size() && failures[i][next[i]].unit == u && failures[i][next[i]].row == row) {
              const Failure& f = failures[i][next[i]++];
              failedRow(name, compiled[i].text, row, f.left, f.right);
            }
          }
      }
      setUnitStat(stat_, failed ? "1" : "2");
      judged(failed);
      stopped = failed && stop();
    }
    units.clear();
    gathered.rows = 0;
    if (stopped) return true;
    if (moved && here >= 1 && here <= d4recCount(list)) d4go(list, here);
    return false;
  }

  void failedRow(const std::string& name, const std::string& formula, int row, double left, double right) {
    head(name, formula);
    result_.rows.emplace_back(text::gbLiteral("不平行号"), std::to_string(row));
    result_.rows.emplace_back(text::gbLiteral("左值"), number(left));
    result_.rows.emplace_back(text::gbLiteral("右值"), number(right));
  }

  // True when the pass ended on an unbalanced unit (option 8).
  bool columnPass() {
    if (columnFormulas_.empty()) return false;
    std::vector<ColumnFormula> compiled;
    const int maskRows = singleRowBaseMode(def_) ? 1 : def_.rowCount;
    const NoMeaningCells* map = currentNoMeaningCells();
    const bool haveMap = map && map->size() > 0;
    for (const std::string& text : columnFormulas_) {
      ColumnFormula c{text, nullptr, replaceColToField(text, def_.repColumns, maskRows), nullptr, {}};
      clearEngineError(knl_);
      if (c.fields.replace()) c.expr.reset(expr4parseLow(knl_.dataFile, c.fields.output()));
      clearEngineError(knl_);
      c.fields.markRows(map, perRow());
      compiled.push_back(std::move(c));
    }
    // Units whose rows are all there and hold plain numbers are gathered,
    // many at a time, and checked together: each unit's cells are read
    // once, and each formula is evaluated once for all gathered rows.
    const bool atOnce = manyAtOnce(compiled, maskRows, haveMap);
    GatheredRows gathered;
    std::vector<GatheredUnit> units;
    std::vector<int> fields;
    if (atOnce) {
      for (const ColumnFormula& c : compiled) fields.insert(fields.end(), c.dataFields.begin(), c.dataFields.end());
      std::sort(fields.begin(), fields.end());
      fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
    }
    // About a thousand rows at a time: the ranges of one evaluation stay in
    // the processor's nearer caches.
    const int gatherUnits = std::max(1, 1024 / std::max(1, rowsPerUnit()));
    if (atOnce) gathered.take(fields, d4numFields(knl_.dataFile), rowsPerUnit(), perRow(), gatherUnits);

    meter progress(0, 0, 0, 0, QStringLiteral("正在进行<列公式>表内校核..."), static_cast<double>(d4recCount(knl_.dataFile)));
    long records = 0;
    for (int rc = start(); rc == 0; rc = knl_.skipUnit(1)) {
      if (skipped()) {
        ++result_.unitsSkipped;
        records += rowsPerUnit();
        progress.setPos(static_cast<double>(records));
        continue;
      }
      if (atOnce) {
        bool plain = false;
        for (std::size_t k = 0; k < gathered.columns.size(); ++k)
          gathered.to[k] = gathered.columns[k].data() + gathered.rows;
        const int rows = knl_.readUnitColumns(gathered.fields, gathered.to, plain);
        if (rows == rowsPerUnit() && plain) {
          gathered.rows += rows;
          units.push_back({d4recNo(knl_.unitList), unitStat(stat_) == "2"});
          ++result_.unitsGathered;
          records += rows;
          progress.setPos(static_cast<double>(records));
          if (static_cast<int>(units.size()) >= gatherUnits && settleGathered(compiled, gathered, units)) return true;
          continue;
        }
        // Checked row by row, after the units gathered before it.
        if (settleGathered(compiled, gathered, units)) return true;
      }
      const std::string name = unitName(knl_);
      int rows = 0;
      const bool failed = unitByRows(compiled, name, haveMap, records, progress, rows);
      if (rows == 0) continue;  // no rows in the data file: nothing was judged
      setUnitStat(stat_, failed ? "1" : "2");
      judged(failed);
      if (failed && stop()) return true;
    }
    return settleGathered(compiled, gathered, units);
  }

  void rowPass() {
    std::vector<std::pair<std::string, Expr4Ptr>> compiled;
    for (const std::string& text : rowFormulas_) {
      clearEngineError(knl_);
      compiled.emplace_back(text, Expr4Ptr(expr4parseLow(knl_.dataFile, text)));
      clearEngineError(knl_);
    }
    if (compiled.empty()) return;
    const int fields = d4numFields(knl_.dataFile);
    const std::size_t width = static_cast<std::size_t>(perRow());
    struct InMemory {
      InMemory() { valuesInMemory = 1; }
      ~InMemory() {
        valuesInMemory = 0;
        memoryValues.clear();
      }
    } inMemory;

    meter progress(0, 0, 0, 0, QStringLiteral("正在进行<行公式>表内校核..."), knl_.unitCount);
    int units = 0;
    for (int rc = start(); rc == 0; rc = knl_.skipUnit(1)) {
      progress.setPos(++units);
      if (skipped()) {
        if (columnFormulas_.empty()) ++result_.unitsSkipped;  // else counted by the column pass
        continue;
      }
      const std::string name = unitName(knl_);
      // The unit's values, read once: every row formula reads them from here.
      memoryValues.assign(width * static_cast<std::size_t>(rowsPerUnit()), 0.0);
      knl_.sync();
      int rows = 0;
      for (int row = 0; row < rowsPerUnit() && knl_.onCurrentUnit(); ++row) {
        ++rows;
        for (int j = 3; j <= fields; ++j)
          memoryValues[static_cast<std::size_t>(row) * width + static_cast<std::size_t>(j - 3)] =
              d4fieldJ(knl_.dataFile, j)->getDouble();
        if (knl_.skipRow(1) != 0) break;
      }
      if (rows == 0) continue;
      const bool columnFailed = !columnFormulas_.empty() && unitStat(stat_) == "1";
      bool failed = false;
      for (auto& [text, expr] : compiled) {
        failCount = 0;
        lastLeftValue = lastRightValue = 0;
        const int holds = expr ? expr4true(expr.get()) : -1;
        freeCellRefs();
        if (holds == 1) continue;
        failed = true;
        clearEngineError(knl_);
        if (holds < 0) {
          broken(name, text);
          continue;
        }
        if (failCount == 0) {
          // A comparison of single values records no failing element.
          head(name, text);
          result_.rows.emplace_back(text::gbLiteral("左值"), number(lastLeftValue));
          result_.rows.emplace_back(text::gbLiteral("右值"), number(lastRightValue));
          result_.rows.emplace_back();
        }
        for (int i = 0; i < failCount && i < failCapacity; ++i) {
          head(name, text);
          result_.rows.emplace_back(text::gbLiteral("不平列号"), std::to_string(failPositions[static_cast<std::size_t>(i)]));
          result_.rows.emplace_back(text::gbLiteral("左值"), number(failLeftValues[static_cast<std::size_t>(i)]));
          result_.rows.emplace_back(text::gbLiteral("右值"), number(failRightValues[static_cast<std::size_t>(i)]));
          result_.rows.emplace_back();
        }
      }
      clearEngineError(knl_);
      // A unit the column pass found unbalanced stays so.
      if (failed) setUnitStat(stat_, "1");
      else if (!columnFailed) setUnitStat(stat_, "2");
      if (columnFormulas_.empty()) {
        judged(failed);
      } else {
        if (failed && !columnFailed) ++result_.failedUnits;
        result_.lastFailed = failed;
      }
      if (failed && stop()) return;
    }
  }

  INPUTKnl& knl_;
  const diskTab& def_;
  int options_;
  CheckResult& result_;
  Field4* stat_ = d4field(knl_.unitList, "STAT");  // the unit list's STAT (none: null)
  std::vector<std::string> columnFormulas_;
  std::vector<std::string> rowFormulas_;
  long startRecord_ = -1;

};

}  // namespace

namespace {

CheckResult checkRun(INPUTKnl& knl, diskTab& def, int options) {
  CheckResult result;
  if (!knl.isOpen()) return result;
  INPUTKnl* const savedKnl = curKnl;
  curKnl = &knl;
  const std::vector<std::string> all = usedFormulas(def.checkFormulas, def.checkCount);
  KernelPlace place(knl);

  if (all.empty()) {
    // Nothing to check: every entered unit counts as balanced.
    for (int rc = knl.top(); rc == 0; rc = knl.skipUnit(1))
      if (unitStat(knl.unitList) == "1") setUnitStat(knl.unitList, "2");
    curKnl = savedKnl;
    return result;
  }

  if (options & equCurrentUnit) {
    // A unit never entered is not judged: it keeps "0".
    if (!unitHasValues(knl)) {
      result.unitsSkipped = 1;
    } else {
      std::vector<std::string> formulas;
      for (const std::string& f : all)
        if (!singleRowBaseMode(def) || firstLetter(stripSpaces(f)) == 'L') formulas.push_back(f);
      const bool ok = checkUnit(knl, formulas, result.rows);
      setUnitStat(knl.unitList, ok ? "2" : "1");
      result.unitsChecked = 1;
      result.failedUnits = ok ? 0 : 1;
      result.lastFailed = !ok;
    }
  } else {
    if (static_cast<int>(def.repColumns.size()) < def.colCount) def.readColumns();
    UnitRun(knl, def, options, result).run(all);
  }
  curKnl = savedKnl;
  return result;
}

}  // namespace

CheckResult checkFormulas(INPUTKnl& knl, diskTab& def, int options) {
  // A run over units, or no formula at all, writes the status of every unit.
  const bool oneUnit = (options & equCurrentUnit) && !usedFormulas(def.checkFormulas, def.checkCount).empty();
  return committed<CheckResult>(
      knl, oneUnit ? KernelScope::CurrentUnit : KernelScope::UnitList, [&] { return checkRun(knl, def, options); },
      QStringLiteral("校核结果不能写入,原有数据未改变!"));
}

CheckResult checkCurrentUnit(INPUTKnl& knl, const diskTab& def) {
  CheckResult result;
  if (!knl.isOpen()) return result;
  INPUTKnl* const savedKnl = curKnl;
  curKnl = &knl;
  {
    KernelPlace place(knl);
    const bool ok = checkUnit(knl, usedFormulas(def.checkFormulas, def.checkCount), result.rows);
    result.unitsChecked = 1;
    result.failedUnits = ok ? 0 : 1;
    result.lastFailed = !ok;
  }
  curKnl = savedKnl;
  return result;
}

bool writeCheckResults(const std::string& path, const CheckRows& rows) {
  PeriodFields fields = {{text::gbLiteral("项目"), 'C', 10, 0}, {text::gbLiteral("详细信息"), 'C', 128, 0}};
  Code4 out;
  out.autoOpen = 0;
  out.safety = 0;
  const bool written = replaceDataFile(out, path, toField4info(fields), [&](Data4* fresh) {
    for (const auto& [item, detail] : rows) {
      if (d4appendStart(fresh, 0) < 0 || d4blank(fresh) < 0) return false;
      d4fieldJ(fresh, 1)->assign(item);
      d4fieldJ(fresh, 2)->assign(detail);
      if (d4append(fresh) < 0) return false;
    }
    return true;
  });
  if (!written) error4set(&out, 0);
  code4close(&out);
  return written;
}

}  // namespace zemb
