// The dBASE functions of the formula language.
#include "data/formula/date4.h"
#include "data/formula/expr4_routines.h"
#include "platform/dbf/data4.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace expr4 {

namespace {

// The length comes from parmLen, which the typing pass fills with the operand's result length.
std::string_view operandText(Expr4eval& ev, int i) {
  return {ev.operand(i).ptr, static_cast<std::size_t>(ev.step->parmLen[i])};
}

void writeText(Expr4eval& ev, std::string_view t) {
  // Copies no more than the step's result length, so a longer text is cut.
  std::memmove(ev.out(), t.data(), std::min(t.size(), static_cast<std::size_t>(ev.step->len)));
  ev.result();
}

// A text date is read as 8 "CCYYMMDD" bytes, which give 0 when blank and -1 when it is no date. A
// day-number operand is the 8-byte double itself.
double operandDays(Expr4eval& ev, bool isText) {
  return isText ? date4days(std::string_view(ev.operand(0).ptr, 8)) : getDouble(ev.operand(0).ptr);
}

}  // namespace

void fnDel(Expr4eval& ev) {
  *ev.out() = d4deleted(ev.step->data) ? '*' : ' ';
  ev.push(ev.out());
}

// The number right-aligned in the length with the decimals; a number that
// does not fit gives the length in "*".
void fnStr(Expr4eval& ev) {
  // The compiler stores the length in len and the decimals in constPos.
  const int len = ev.step->len, dec = ev.step->constPos;
  double v = getDouble(ev.operand(0).ptr);
  std::string t;
  if (std::isfinite(v) && std::fabs(v) < 1e300) {
    // Rounded half away from zero; a result of zero never shows a sign.
    double scale = std::pow(10.0, dec);
    double rounded = std::round(v * scale) / scale;
    if (rounded == 0) rounded = 0;
    // Measures the text before writing it. STR(3.14159, 6, 2) prints "  3.14", 6 characters.
    // 123456 in length 4 needs 6 characters, so it becomes "****".
    int n = std::snprintf(nullptr, 0, "%*.*f", len, dec, rounded);
    if (n > 0 && n <= len) {
      t.resize(static_cast<std::size_t>(n) + 1);
      std::snprintf(t.data(), t.size(), "%*.*f", len, dec, rounded);
      t.resize(static_cast<std::size_t>(n));
    }
  }
  if (t.empty() && len > 0) t.assign(static_cast<std::size_t>(len), '*');
  writeText(ev, t);
}

void fnSubstr(Expr4eval& ev) {
  // constPos is the 0-based start, already clamped to the operand by the compiler.
  // SUBSTR("ABCDEF", 2, 3) gives start 1 and length 3, so the result is "BCD".
  std::string_view t = operandText(ev, 0).substr(static_cast<std::size_t>(ev.step->constPos));
  writeText(ev, t.substr(0, static_cast<std::size_t>(ev.step->len)));
}

void fnTime(Expr4eval& ev) {
  // The current local time as 8 characters, "hh:mm:ss".
  std::string t = QTime::currentTime().toString(QStringLiteral("hh:mm:ss")).toStdString();
  std::memcpy(ev.out(), t.data(), 8);
  ev.push(ev.out());
}

void fnUpper(Expr4eval& ev) {
  std::string t(operandText(ev, 0));
  // Only ASCII letters change; GB2312 bytes are 160 and above and stay as they are.
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  writeText(ev, t);
}

void fnDtosText(Expr4eval& ev) {
  // A blank or invalid date gives 0 or -1, which date4text writes as 8 blanks.
  double d = date4days(std::string_view(ev.operand(0).ptr, 8));
  writeText(ev, date4text(d));
}

void fnDtosDays(Expr4eval& ev) { writeText(ev, date4text(getDouble(ev.operand(0).ptr))); }

namespace {
void dtoc(Expr4eval& ev, bool isText) {
  const Expr4step& s = *ev.step;
  // The picture is the settings' date format as it stood at compile time. It is stored among the
  // constants, with its length in parmLen[2].
  std::string_view picture(ev.expr->constants.data() + s.constPos, static_cast<std::size_t>(s.parmLen[2]));
  writeText(ev, date4format(operandDays(ev, isText), picture));
}
}  // namespace

void fnDtocText(Expr4eval& ev) { dtoc(ev, true); }
void fnDtocDays(Expr4eval& ev) { dtoc(ev, false); }

// Trailing blanks become NULs; a following text "+" closes the gap.
void fnTrim(Expr4eval& ev) {
  std::string t(operandText(ev, 0));
  // The length is kept: "AB  " becomes "AB" followed by two NULs.
  for (std::size_t i = t.size(); i > 0 && (t[i - 1] == ' ' || t[i - 1] == 0); --i) t[i - 1] = 0;
  writeText(ev, t);
}

void fnLtrim(Expr4eval& ev) {
  std::string_view t = operandText(ev, 0);
  std::size_t p = 0;
  while (p < t.size() && (t[p] == ' ' || t[p] == 0)) ++p;
  std::string moved(t.substr(p));
  // The text moves left and NULs fill out its old length: "  AB" becomes "AB" followed by two
  // NULs.
  moved.resize(t.size(), '\0');
  writeText(ev, moved);
}

void fnIif(Expr4eval& ev) {
  // Both branches have already been evaluated. The compiler made them the same length, so copying
  // either one fills the result.
  bool cond = getInt(ev.operand(0).ptr) != 0;
  const char* chosen = ev.operand(cond ? 1 : 2).ptr;
  std::memmove(ev.out(), chosen, static_cast<std::size_t>(ev.step->len));
  ev.result();
}

void fnStod(Expr4eval& ev) {
  // A blank text gives day 0, and a text that is no date gives -1.
  double d = date4days(operandText(ev, 0).substr(0, 8));
  putDouble(ev.out(), d);
  ev.result();
}

void fnCtod(Expr4eval& ev) {
  const Expr4step& s = *ev.step;
  std::string_view picture(ev.expr->constants.data() + s.constPos, static_cast<std::size_t>(s.parmLen[2]));
  putDouble(ev.out(), date4parse(operandText(ev, 0), picture));
  ev.result();
}

void fnDate(Expr4eval& ev) {
  QDate today = QDate::currentDate();
  putDouble(ev.out(), date4daysOf(today.year(), today.month(), today.day()));
  ev.push(ev.out());
}

namespace {
enum class Part { Day, Month, Year };
void datePart(Expr4eval& ev, bool isText, Part part) {
  int y = 0, m = 0, d = 0;
  double v = 0;
  // A date that does not split (0, -1 or out of range) gives 0 for the day, the month and the
  // year.
  if (date4split(operandDays(ev, isText), y, m, d)) v = part == Part::Day ? d : part == Part::Month ? m : y;
  putDouble(ev.out(), v);
  ev.result();
}
}  // namespace

void fnDayText(Expr4eval& ev) { datePart(ev, true, Part::Day); }
void fnDayDays(Expr4eval& ev) { datePart(ev, false, Part::Day); }
void fnMonthText(Expr4eval& ev) { datePart(ev, true, Part::Month); }
void fnMonthDays(Expr4eval& ev) { datePart(ev, false, Part::Month); }
void fnYearText(Expr4eval& ev) { datePart(ev, true, Part::Year); }
void fnYearDays(Expr4eval& ev) { datePart(ev, false, Part::Year); }

void fnDeleted(Expr4eval& ev) {
  // The same test as DEL(), but as a logical value instead of "*" or a blank.
  putLogical(ev.out(), d4deleted(ev.step->data) != 0);
  ev.push(ev.out());
}

void fnReccount(Expr4eval& ev) {
  putDouble(ev.out(), static_cast<double>(d4recCount(ev.step->data)));
  ev.push(ev.out());
}

void fnRecno(Expr4eval& ev) {
  putDouble(ev.out(), static_cast<double>(d4recNo(ev.step->data)));
  ev.push(ev.out());
}

void fnVal(Expr4eval& ev) {
  putDouble(ev.out(), leadingNumber(operandText(ev, 0)));
  ev.result();
}

void fnUnused(Expr4eval& ev) {
  putDouble(ev.out(), 0);
  ev.push(ev.out());
}

// Reports are not printed through the table engine: there is no page number.
void fnPageno(Expr4eval& ev) {
  putDouble(ev.out(), 0);
  ev.push(ev.out());
}

void fnMonthConstant(Expr4eval& ev) {
  *ev.out() = '2';
  ev.push(ev.out());
}

}  // namespace expr4
