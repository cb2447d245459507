/*
 * Compiles and evaluates aggregation filters, clearing the shared settings' engine error after
 * every failure so it cannot make a later call fail.
 */
#include "app/totals/total_filters.h"

#include "data/classify/condi_first_col.h"
#include "data/formula/cell_refs.h"
#include "platform/dbf/dbf.h"
#include "data/system/messages.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

namespace zemb {

Expr4Ptr compileFilter(Data4* data, const std::string& text, bool quietly) {
  const std::string source = text::trim(text);
  if (!data || source.empty()) return nullptr;
  Code4& settings = data->code();
  if (settings.errorCode < 0) error4set(&settings, 0);
  const int reportExpr = settings.errExpr, reportField = settings.errFieldName;
  if (quietly) settings.errExpr = settings.errFieldName = 0;
  Expr4Ptr e(expr4parseLow(data, source));
  // The message flags are restored whether or not the parse succeeded, so a quiet compile silences
  // only this parse.
  settings.errExpr = reportExpr;
  settings.errFieldName = reportField;
  if (settings.errorCode < 0) {
    error4set(&settings, 0);
    e.reset();
  }
  return e;
}

Expr4Ptr compileClassFilter(Data4* reg, const std::string& condition) {
  std::string text = condition;
  std::string filter;
  if (text::trim(text).empty()) return nullptr;
  condiFirstCol c(text::trim(text), condiVariables());
  if (!c.compile()) return nullptr;
  return compileFilter(reg, c.filter());
}

bool filterRefused(const Expr4Ptr& expr, const std::string& text) {
  const std::string source = text::trim(text);
  // A blank text means no filter, so a missing expression is a refusal only when there was text to
  // compile.
  if (expr || source.empty()) return false;
  ui::errorBeep();
  showInfo(QStringLiteral("汇总条件\"%1\"不能使用,汇总已终止,汇总数据未改变!").arg(text::decode(source)));
  return true;
}

bool filterHolds(Expr4* expr) {
  if (!expr) return true;
  const int v = expr4true(expr);
  // Cell references are freed on every evaluation. A negative result is a failure: it clears the
  // engine error, and only 1 counts as holding.
  freeCellRefs();
  if (v < 0) {
    Data4* data = expr4data(expr);
    if (data && data->code().errorCode < 0) error4set(&data->code(), 0);
  }
  return v == 1;
}

bool hasComparison(const std::string& text) {
  for (const char* op : {"==", ">=", "<=", "<", ">"})
    if (text.find(op) != std::string::npos) return true;
  return false;
}

}  // namespace zemb
