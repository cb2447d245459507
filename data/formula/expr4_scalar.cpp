// Operand steps, logical words and the operators on texts, numbers and dates.
#include "data/formula/date4.h"
#include "data/formula/expr4_routines.h"
#include "data/system/process_values.h"
#include "platform/dbf/data4.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace expr4 {

// Reads a number from the start of a field's text. It looks at only the first maxNumberLiteral
// characters, skips leading blanks and one '+', and parses fixed notation. For example, "
// +12.5abc" gives 12.5, while a blank or non-numeric text gives 0.
double leadingNumber(std::string_view t) {
  t = t.substr(0, maxNumberLiteral);
  std::size_t p = 0;
  while (p < t.size() && t[p] == ' ') ++p;
  t.remove_prefix(p);
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
  if (r.ec != std::errc()) return 0;
  return v;
}

namespace {

// The field's bytes in the current record, copied to the step's position.
void copyField(Expr4eval& ev) {
  const Expr4step& s = *ev.step;
  const char* p = f4ptr(s.field);
  // Copies at most the step length; a shorter field is blank-padded, so a length of 10 over a
  // 6-byte field leaves 4 trailing blanks.
  int n = std::min(s.len, f4len(s.field));
  std::memcpy(ev.out(), p, static_cast<std::size_t>(n));
  if (n < s.len) std::memset(ev.out() + n, ' ', static_cast<std::size_t>(s.len - n));
}

std::string_view text(const Expr4slot& slot, int len) { return {slot.ptr, static_cast<std::size_t>(len)}; }

// Two numbers compare equal when -0.000001 <= left - right < 0.000001.
bool closeTo(double l, double r) {
  double diff = l - r;
  return diff >= -1e-6 && diff < 1e-6;
}

template <Cmp op>
bool decide(bool equal, bool less) {
  switch (op) {
    case Cmp::Eq: return equal;
    case Cmp::Ne: return !equal;
    case Cmp::Ge: return equal || !less;
    case Cmp::Le: return equal || less;
    case Cmp::Gt: return !equal && !less;
    case Cmp::Lt: return !equal && less;
  }
  return false;
}

}  // namespace

void fieldText(Expr4eval& ev) {
  copyField(ev);
  ev.push(ev.out());
}

void fieldLogical(Expr4eval& ev) {
  char c = *f4ptr(ev.step->field);
  // Only T, t, Y and y read as true; any other byte, a blank included, is false.
  putLogical(ev.out(), c == 'T' || c == 't' || c == 'Y' || c == 'y');
  ev.push(ev.out());
}

void fieldDateDays(Expr4eval& ev) {
  // The first 8 bytes of the field are taken as the date text and turned into a day number.
  putDouble(ev.out(), date4days(std::string_view(f4ptr(ev.step->field), 8)));
  ev.push(ev.out());
}

void fieldNumber(Expr4eval& ev) {
  const Field4* f = ev.step->field;
  putDouble(ev.out(), leadingNumber(std::string_view(f4ptr(f), static_cast<std::size_t>(f4len(f)))));
  ev.push(ev.out());
}

void fieldMemo(Expr4eval& ev) {
  std::string memo = f4memoStr(ev.step->field);
  std::size_t n = std::min(memo.size(), static_cast<std::size_t>(ev.step->len));
  std::memcpy(ev.out(), memo.data(), n);
  // Memo text is cut to the step length and padded with NULs rather than blanks; concatTrim relies
  // on those NULs.
  std::memset(ev.out() + n, 0, static_cast<std::size_t>(ev.step->len) - n);
  ev.push(ev.out());
}

void numberConst(Expr4eval& ev) {
  // A number constant is the 8 bytes of a double at constPos in the expression's constant pool.
  std::memcpy(ev.out(), ev.expr->constants.data() + ev.step->constPos, 8);
  ev.push(ev.out());
}

void textConst(Expr4eval& ev) {
  std::memcpy(ev.out(), ev.expr->constants.data() + ev.step->constPos, static_cast<std::size_t>(ev.step->len));
  ev.push(ev.out());
}

void cellRefConst(Expr4eval& ev) { textConst(ev); }

void logicalTrue(Expr4eval& ev) {
  putLogical(ev.out(), true);
  ev.push(ev.out());
}

void logicalFalse(Expr4eval& ev) {
  putLogical(ev.out(), false);
  ev.push(ev.out());
}

void logicalNot(Expr4eval& ev) {
  bool v = getInt(ev.operand(0).ptr) != 0;
  putLogical(ev.out(), !v);
  ev.result();
}

void logicalOr(Expr4eval& ev) {
  bool v = false;
  // True when any operand is nonzero; with zero operands the result is false, while logicalAnd
  // gives true.
  for (int i = 0; i < ev.step->numParms; ++i) v = v || getInt(ev.operand(i).ptr) != 0;
  putLogical(ev.out(), v);
  ev.result();
}

void logicalAnd(Expr4eval& ev) {
  bool v = true;
  for (int i = 0; i < ev.step->numParms; ++i) v = v && getInt(ev.operand(i).ptr) != 0;
  putLogical(ev.out(), v);
  ev.result();
}

void concat(Expr4eval& ev) {
  const Expr4step& s = *ev.step;
  // The result length is the sum of both parameter lengths, with the blanks of both texts kept.
  std::string joined = std::string(text(ev.operand(0), s.parmLen[0])) + std::string(text(ev.operand(1), s.parmLen[1]));
  std::memcpy(ev.out(), joined.data(), joined.size());
  ev.result();
}

// After TRIM, LTRIM or a memo the left text's trailing NULs move behind the right text.
void concatTrim(Expr4eval& ev) {
  const Expr4step& s = *ev.step;
  std::string_view left = text(ev.operand(0), s.parmLen[0]);
  std::size_t keep = left.size();
  while (keep > 0 && left[keep - 1] == 0) --keep;
  std::string joined = std::string(left.substr(0, keep)) + std::string(text(ev.operand(1), s.parmLen[1]));
  joined.resize(static_cast<std::size_t>(s.len), '\0');
  std::memcpy(ev.out(), joined.data(), joined.size());
  ev.result();
}

// The left text's trailing blanks move behind the right text.
void textMinus(Expr4eval& ev) {
  const Expr4step& s = *ev.step;
  std::string_view left = text(ev.operand(0), s.parmLen[0]);
  std::size_t keep = left.size();
  while (keep > 0 && left[keep - 1] == ' ') --keep;
  std::string joined = std::string(left.substr(0, keep)) + std::string(text(ev.operand(1), s.parmLen[1]));
  joined.resize(static_cast<std::size_t>(s.len), ' ');
  std::memcpy(ev.out(), joined.data(), joined.size());
  ev.result();
}

template <Arith op>
void numbers(Expr4eval& ev) {
  double l = getDouble(ev.operand(0).ptr), r = getDouble(ev.operand(1).ptr), v = 0;
  switch (op) {
    case Arith::Add: v = l + r; break;
    case Arith::Sub: v = l - r; break;
    case Arith::Mul: v = l * r; break;
    case Arith::Div: v = r == 0 ? 0 : l / r; break;
  }
  putDouble(ev.out(), v);
  ev.result();
}
EXPR4_FOR_EVERY_ARITH(numbers)

void power(Expr4eval& ev) {
  // Uses std::pow unguarded, so a negative base with a fractional exponent gives NaN.
  putDouble(ev.out(), std::pow(getDouble(ev.operand(0).ptr), getDouble(ev.operand(1).ptr)));
  ev.result();
}

// A blank date (0) as an operand gives 0.
void dateAddDays(Expr4eval& ev) {
  double d = getDouble(ev.operand(0).ptr), n = getDouble(ev.operand(1).ptr);
  putDouble(ev.out(), d == 0 ? 0 : d + n);
  ev.result();
}

void daysAddDate(Expr4eval& ev) {
  double n = getDouble(ev.operand(0).ptr), d = getDouble(ev.operand(1).ptr);
  putDouble(ev.out(), d == 0 ? 0 : d + n);
  ev.result();
}

void dateMinusDate(Expr4eval& ev) {
  double a = getDouble(ev.operand(0).ptr), b = getDouble(ev.operand(1).ptr);
  // Either date being blank gives 0 instead of a difference.
  putDouble(ev.out(), a == 0 || b == 0 ? 0 : a - b);
  ev.result();
}

void dateMinusDays(Expr4eval& ev) {
  double d = getDouble(ev.operand(0).ptr), n = getDouble(ev.operand(1).ptr);
  putDouble(ev.out(), d == 0 ? 0 : d - n);
  ev.result();
}

// Texts compare over the shorter length; for an equal prefix the longer
// text is the greater.
template <Cmp op>
void compareText(Expr4eval& ev) {
  const Expr4step& s = *ev.step;
  // For text comparisons, the step's constPos holds the number of bytes to compare.
  int n = s.constPos;
  int c = std::memcmp(ev.operand(0).ptr, ev.operand(1).ptr, static_cast<std::size_t>(n));
  bool equal = c == 0, less = c < 0;
  bool v;
  if (op == Cmp::Eq || op == Cmp::Ne) {
    v = decide<op>(equal, less);
  } else {
    // For example, "AB" against "ABC" matches over 2 bytes; the left is shorter, so < holds, while
    // = holds too because only the prefix is compared.
    bool leftLonger = s.parmLen[0] > s.parmLen[1], leftShorter = s.parmLen[0] < s.parmLen[1];
    bool gt = c > 0 || (equal && leftLonger);
    bool lt = c < 0 || (equal && leftShorter);
    v = op == Cmp::Gt ? gt : op == Cmp::Lt ? lt : op == Cmp::Ge ? !lt : !gt;
  }
  putLogical(ev.out(), v);
  ev.result();
}

template <Cmp op>
void compareNumber(Expr4eval& ev) {
  double l = getDouble(ev.operand(0).ptr), r = getDouble(ev.operand(1).ptr);
  lastLeftValue = l;
  lastRightValue = r;
  putLogical(ev.out(), decide<op>(closeTo(l, r), l < r));
  ev.result();
}

// Dates are equal only when their day numbers are.
template <Cmp op>
void compareDate(Expr4eval& ev) {
  double l = getDouble(ev.operand(0).ptr), r = getDouble(ev.operand(1).ptr);
  lastLeftValue = l;
  lastRightValue = r;
  // Eq and Ne need exactly equal day numbers; the ordering operators still use the tolerance.
  bool equal = (op == Cmp::Eq || op == Cmp::Ne) ? l == r : closeTo(l, r);
  putLogical(ev.out(), decide<op>(equal, l < r));
  ev.result();
}

template <Cmp op>
void compareLogical(Expr4eval& ev) {
  bool l = getInt(ev.operand(0).ptr) != 0, r = getInt(ev.operand(1).ptr) != 0;
  putLogical(ev.out(), op == Cmp::Eq ? l == r : l != r);
  ev.result();
}

EXPR4_FOR_EVERY_CMP(compareText)
EXPR4_FOR_EVERY_CMP(compareNumber)
EXPR4_FOR_EVERY_CMP(compareDate)
template void compareLogical<Cmp::Eq>(Expr4eval&);
template void compareLogical<Cmp::Ne>(Expr4eval&);

void contains(Expr4eval& ev) {
  const Expr4step& s = *ev.step;
  std::string_view left = text(ev.operand(0), s.parmLen[0]);
  std::string_view right = text(ev.operand(1), s.parmLen[1]);
  // True when the left text occurs within the right one; an empty left text is found in any right
  // text.
  putLogical(ev.out(), right.find(left) != std::string_view::npos);
  ev.result();
}

}  // namespace expr4
