#include "app/between_check/between_check.h"

#include "data/kernel/input_knl.h"
// (the kernel headers first: they must precede Qt's keyword macros)
#include "app/between_check/bt_check_form.h"
#include "app/check_view/not_equ_view.h"
#include "data/formula/cell_refs.h"
#include "data/formula/expr4.h"
#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/process_values.h"
#include "data/system/system_info.h"
#include "data/system/text_helpers.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/period_files/period_file_build.h"
#include "tables/period_files/period_paths.h"
#include "platform/text/path_text.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace zemb {

char checkFrequency = 'A';
int checkPeriod = 0;

int checkFormulaTables(Data4* tableList, const std::string& text) {
  if (!tableList || d4recCount(tableList) == 0) return 0;
  const long keep = d4recNo(tableList);
  int found = 0;
  bool missing = false;
  // Text constants are opened by an apostrophe, a double quote or "[" and
  // closed by the same character ("]" for "["). Only a constant that stands
  // before "->" names a table (its first six characters); any other is a
  // text of the formula, which the engine judges like the rest.
  for (std::size_t at = text.find_first_of("\"'["); at != std::string::npos && !missing;) {
    const char close = text[at] == '[' ? ']' : text[at];
    const std::size_t end = text.find(close, at + 1);
    if (end == std::string::npos) break;
    if (text.compare(end + 1, 2, "->") == 0) {
      const std::string code = text.substr(at + 1, std::min<std::size_t>(end - at - 1, 6));
      bool listed = false;
      for (int rc = d4top(tableList); rc == 0 && !listed; rc = d4skip(tableList, 1))
        listed = text::trim(d4fieldJ(tableList, 1)->str()) == code;
      // The code becomes part of a path: it must name a table directory.
      if (!listed || !periodDirOf(dataDir(), code, 1)) missing = true;
      else ++found;
    }
    at = text.find_first_of("\"'[", end + 1);
  }
  if (keep >= 1 && keep <= d4recCount(tableList)) d4go(tableList, keep);
  return found > 0 && !missing ? 1 : 0;
}

namespace {

std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%lf", v);
  return buf;
}

}  // namespace

BetweenCheckResult runBetweenFormulas(Data4* tableList, char frequency, int period, const std::string& resultPath) {
  BetweenCheckResult result;
  const std::string betweenPath = makeYearPath(fileNameTable[fnBetween]);
  if (!os::fileExists(betweenPath)) return result;

  // The failures, as result rows (项目, 详细信息).
  std::vector<std::pair<std::string, std::string>> rows;
  auto group = [&](const std::string& formula, double left, double right) {
    rows.emplace_back(*text::encode(QStringLiteral("不平公式")), formula);
    rows.emplace_back(*text::encode(QStringLiteral("左值")), number(left));
    rows.emplace_back(*text::encode(QStringLiteral("右值")), number(right));
    rows.emplace_back(*text::encode(QStringLiteral("左值减右值")), number(left - right));
    rows.emplace_back(std::string(), std::string());
    ++result.failures;
  };

  Code4 settings;
  settings.autoOpen = 0;
  settings.safety = 0;
  const int savedPeriod = otherTablePeriod;
  otherTablePeriod = period;
  if (Data4* between = d4open(settings, betweenPath.c_str()); between && settings.errorCode >= 0) {
    for (int rc = d4top(between); rc == 0; rc = d4skip(between, 1)) {
      const std::string formula = stripSpaces(d4fieldJ(between, 1)->str());
      if (formula.size() < 2 || formula[1] != frequency) continue;
      clearOtherTableCache();
      if (!checkFormulaTables(tableList, formula)) continue;
      ++result.evaluated;
      failCount = 0;
      lastLeftValue = lastRightValue = 0;
      Expr4Ptr e(expr4parseLow(between, formula));
      const int holds = e ? expr4true(e.get()) : -1;
      clearOtherTableCache();
      freeCellRefs();
      if (settings.errorCode < 0) error4set(&settings, 0);
      if (holds != 0) continue;  // holds, or reported by the engine
      // A comparison of single values records no failure of its own; it is
      // still a failure of the formula.
      if (failCount == 0) group(formula, lastLeftValue, lastRightValue);
      for (int i = 0; i < failCount && i < failCapacity; ++i) group(formula, failLeftValues[i], failRightValues[i]);
    }
  } else {
    d4close(between);
    error4set(&settings, 0);
  }
  otherTablePeriod = savedPeriod;
  code4close(&settings);

  // The result table is made anew by every check, empty when nothing
  // failed: no earlier check's failures stay behind in it.
  PeriodFields fields = {{*text::encode(QStringLiteral("项目")), 'C', 10, 0},
                         {*text::encode(QStringLiteral("详细信息")), 'C', 128, 0}};
  Code4 out;
  out.autoOpen = 0;
  out.safety = 0;
  result.written = replaceDataFile(out, resultPath, toField4info(fields), [&](Data4* fresh) {
    for (const auto& [item, detail] : rows) {
      if (d4appendStart(fresh, 0) < 0 || d4blank(fresh) < 0) return false;
      d4fieldJ(fresh, 1)->assign(item);
      d4fieldJ(fresh, 2)->assign(detail);
      if (d4append(fresh) < 0) return false;
    }
    return true;
  });
  if (!result.written) error4set(&out, 0);
  return result;
}

int betweenCheck(Data4* tableList) {
  if (runBTCheck() < 0) return 0;
  if (!os::fileExists(makeYearPath(fileNameTable[fnBetween]))) {
    ui::errorBeep();
    return 0;
  }
  const std::string resultPath = makeYearPath("TEMP\\TEMP.DBF");
  // The viewer may still show the result table of the last check.
  if (ViewNotEQUForm) delete ViewNotEQUForm.data();
  const BetweenCheckResult r = runBetweenFormulas(tableList, checkFrequency, checkPeriod, resultPath);
  if (!r.written || (r.failures > 0 && !showNotEQU(resultPath))) {
    ui::errorBeep();
    showInfo(QStringLiteral("校核结果不能写入%1!").arg(text::pathText(resultPath)));
  } else if (r.failures == 0 && r.evaluated > 0) {
    showInfo(QStringLiteral("表间校核成功!"));
  } else if (r.failures == 0) {
    ui::errorBeep();
    showInfo(QStringLiteral("无此频度表间校核公式!"));
  }
  return 1;
}

}  // namespace zemb
