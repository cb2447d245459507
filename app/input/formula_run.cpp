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
#include <cctype>
#include <cstdio>
#include <cstring>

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
  // A unit never entered ("0", or blank as the unit choice may leave it) is
  // neither read nor changed.
  bool skipped() const { return statNotEntered(unitStat(knl_.unitList)); }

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

  // True when the pass ended on an unbalanced unit (option 8).
  bool columnPass() {
    if (columnFormulas_.empty()) return false;
    struct Compiled {
      std::string text;
      Expr4Ptr expr;
      replaceColToField fields;
    };
    std::vector<Compiled> compiled;
    const int maskRows = singleRowBaseMode(def_) ? 1 : def_.rowCount;
    const NoMeaningCells* map = currentNoMeaningCells();
    const bool haveMap = map && map->size() > 0;
    for (const std::string& text : columnFormulas_) {
      Compiled c{text, nullptr, replaceColToField(text, def_.repColumns, maskRows)};
      clearEngineError(knl_);
      if (c.fields.replace()) c.expr.reset(expr4parseLow(knl_.dataFile, c.fields.output()));
      clearEngineError(knl_);
      c.fields.markRows(map, perRow());
      compiled.push_back(std::move(c));
    }

    meter progress(0, 0, 0, 0, QStringLiteral("正在进行<列公式>表内校核..."), static_cast<double>(d4recCount(knl_.dataFile)));
    long records = 0;
    for (int rc = start(); rc == 0; rc = knl_.skipUnit(1)) {
      if (skipped()) {
        records += rowsPerUnit();
        progress.setPos(static_cast<double>(records));
        continue;
      }
      const std::string name = unitName(knl_);
      bool failed = false;
      std::vector<bool> reported(compiled.size(), false);  // a broken formula is named once a unit
      knl_.sync();
      int rows = 0;
      for (int row = 0; row < rowsPerUnit() && knl_.onCurrentUnit(); ++row) {
        ++rows;
        for (std::size_t i = 0; i < compiled.size(); ++i) {
          Compiled& c = compiled[i];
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
          head(name, c.text);
          result_.rows.emplace_back(text::gbLiteral("不平行号"), std::to_string(row + 1));
          result_.rows.emplace_back(text::gbLiteral("左值"), number(lastLeftValue));
          result_.rows.emplace_back(text::gbLiteral("右值"), number(lastRightValue));
        }
        clearEngineError(knl_);
        progress.setPos(static_cast<double>(++records));
        if (knl_.skipRow(1) != 0) break;
      }
      if (rows == 0) continue;  // no rows in the data file: nothing was judged
      setUnitStat(knl_.unitList, failed ? "1" : "2");
      judged(failed);
      if (failed && stop()) return true;
    }
    return false;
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
      if (skipped()) continue;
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
      const bool columnFailed = !columnFormulas_.empty() && unitStat(knl_.unitList) == "1";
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
      if (failed) setUnitStat(knl_.unitList, "1");
      else if (!columnFailed) setUnitStat(knl_.unitList, "2");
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
    if (unitHasValues(knl)) {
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
