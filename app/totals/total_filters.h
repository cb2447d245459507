#pragma once
// The filters of an aggregation: which units take part. Their texts live in
// the main window between runs (the description goes to the result view);
// a run compiles the present ones into expressions of the formula engine:
// the unit-code condition over the unit list (base aggregation) or the data
// file (the other two; comprehensive aggregation asks the item records for
// the items), the cell condition over the data file (its cell
// references read the current kernel), the
// classification condition through the condition compiler over the unit
// register. A run whose filter text does not compile stops before anything
// is summed: summing every unit under a condition the operator gave would
// report totals that are not the ones asked for.
#include "data/formula/expr4.h"

#include <string>

class Data4;

namespace zemb {

struct TotalFilters {
  std::string cell;            // 单元格条件
  std::string classification;  // 检索项条件
  std::string unitCode;        // 单位代码条件
  std::string note;            // 条件汉字含义
  void clear() { cell.clear(), classification.clear(), unitCode.clear(), note.clear(); }
};

// Longest filter text kept (the main window's texts hold 255 bytes).
inline constexpr std::size_t filterTextMax = 255;

// An expression compiled from a text; none when the text is blank or does
// not compile (an engine error code is cleared again). Quietly, a text that
// does not compile shows no engine message.
Expr4Ptr compileFilter(Data4* data, const std::string& text, bool quietly = false);
// The classification condition turned into a filter and compiled over the
// register; none when blank or invalid.
Expr4Ptr compileClassFilter(Data4* reg, const std::string& condition);
// True when the expression holds on the current records; a failed
// evaluation counts as not holding. An absent expression holds. Cell ranges
// the evaluation made are freed.
bool filterHolds(Expr4* expr);

// True, after the beep and "汇总条件...不能使用,汇总已终止,汇总数据未改变!",
// when the text is not blank but gave no expression.
bool filterRefused(const Expr4Ptr& expr, const std::string& text);

// True when a unit-code condition names a comparison, as the filter dialogs
// require ("==", ">=", "<=", "<" or ">").
bool hasComparison(const std::string& text);

}  // namespace zemb
