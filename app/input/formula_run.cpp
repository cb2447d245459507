#include "app/input/formula_run.h"

#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "app/input/unit_status.h"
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

namespace zemb {

namespace {

std::string gb(const char* utf8) { return *text::encode(QString::fromUtf8(utf8)); }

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

// Compiles and evaluates one calculation formula over the current unit;
// false when it does not compile or evaluate.
bool evaluateCalculation(INPUTKnl& knl, const std::string& formula) {
  clearEngineError(knl);
  Expr4Ptr e(expr4parseLow(knl.dataFile, formula));
  char* result = nullptr;
  const int len = e ? expr4evaluate(e.get(), &result) : -1;
  freeCellRefs();
  const bool ok = e && len >= 0 && knl.dataFile->code().errorCode >= 0;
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
      rows.emplace_back(gb("单位名称"), name);
      rows.emplace_back(gb("不平公式"), formula);
    };
    if (broken) {
      // A formula that cannot be evaluated is named, not judged.
      head();
      rows.emplace_back(gb("公式错误"), std::string());
      rows.emplace_back();
      continue;
    }
    const std::string where = gb(firstLetter(formula) == 'H' ? "不平列号" : "不平行号");
    auto values = [&](double left, double right) {
      rows.emplace_back(gb("左值"), number(left));
      rows.emplace_back(gb("右值"), number(right));
      rows.emplace_back(gb("左值减右值"), number(left - right));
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

ComputeResult computeFormulas(INPUTKnl& knl, const diskTab& def, bool allUnits) {
  ComputeResult result;
  if (!knl.isOpen()) return result;
  std::vector<std::string> formulas;
  for (const std::string& f : usedFormulas(def.calcFormulas, def.calcCount))
    if (!(singleRowBaseMode(def) && firstLetter(f) == 'H')) formulas.push_back(f);
  if (formulas.empty()) return result;
  INPUTKnl* const savedKnl = curKnl;
  curKnl = &knl;
  std::vector<bool> failed(formulas.size(), false);
  {
    KernelPlace place(knl);
    auto computeUnit = [&] {
      for (std::size_t i = 0; i < formulas.size(); ++i)
        if (!evaluateCalculation(knl, formulas[i])) failed[i] = true;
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
  }
  for (std::size_t i = 0; i < formulas.size(); ++i)
    if (failed[i]) result.failures.push_back(formulas[i]);
  curKnl = savedKnl;
  return result;
}

CheckResult checkFormulas(INPUTKnl& knl, const diskTab& def, int options) {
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

  const bool single = singleRowBaseMode(def);
  auto judge = [&](bool run) {
    std::vector<std::string> formulas;
    for (const std::string& f : all) {
      const char c = firstLetter(stripSpaces(f));
      if (single && c != 'L') continue;
      if (run && c != 'L' && c != 'H') continue;
      formulas.push_back(run ? stripSpaces(f) : f);
    }
    const bool ok = checkUnit(knl, formulas, result.rows);
    setUnitStat(knl.unitList, ok ? "2" : "1");
    ++result.unitsChecked;
    if (!ok) ++result.failedUnits;
    result.lastFailed = !ok;
    return ok;
  };

  if (options & equCurrentUnit) {
    // A unit never entered is not judged: it keeps "0".
    if (unitHasValues(knl)) judge(false);
  } else {
    meter progress(0, 0, 0, 0, QStringLiteral("正在进行表内校核..."), knl.unitCount);
    int rc = (options & equFromFirst) ? knl.top() : knl.syncToMaster();
    for (int n = 1; rc == 0; rc = knl.skipUnit(1), ++n) {
      const std::string stat = unitStat(knl.unitList);
      if (stat != "0" && !stat.empty()) {
        if (!judge(true) && (options & equStopAtFailure)) break;
      }
      progress.setPos(n);
    }
  }
  curKnl = savedKnl;
  return result;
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
  PeriodFields fields = {{gb("项目"), 'C', 10, 0}, {gb("详细信息"), 'C', 128, 0}};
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
