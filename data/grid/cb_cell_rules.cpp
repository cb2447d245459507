/*
 * Turns stored field texts into the texts a cell shows and offers for editing, and decides what an
 * edited text or a typed key does to a field. In a scaled column the shown and edit texts are the
 * value divided by the multiplier. decideSave goes the other way: numberTextRefusal checks the
 * text, the value is rounded to the column's decimals and multiplied back, then numberFits judges
 * it against the stored field. editKeyRefusal applies the same number rule key by key, in its
 * partial form.
 */
#include "data/grid/cb_cell_rules.h"

#include "platform/text/gb2312.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string formatDecimals(double value, int decimals) {
  // Decimals outside 0 to 9 are clamped, so -1 gives a whole number and 12 gives nine decimals.
  decimals = std::clamp(decimals, 0, 9);
  char buf[400];
  std::snprintf(buf, sizeof buf, "%1.*f", decimals, value);
  return buf;
}

double textValue(std::string_view text) {
  std::string s(text);
  const char* p = s.c_str();
  while (*p == ' ') ++p;
  char* end = nullptr;
  double v = std::strtod(p, &end);
  // A text with no number, or one that strtod reads as infinite or NaN, counts as 0.
  if (end == p || !std::isfinite(v)) return 0;
  return v;
}

bool numberFits(double value, int width, int decimals) {
  if (!std::isfinite(value)) return false;
  // The width counts the sign and the point: 123.456 with 2 decimals is "123.46", 6 bytes, so it
  // fits width 6 but not width 5.
  return static_cast<int>(formatDecimals(value, decimals).size()) <= width;
}

std::string removeBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text)
    if (ch != ' ') out += ch;
  return out;
}

int reducedLength(int len, int times) {
  if (times < 2) return len;
  int digits = 0;
  if (times < 100) {
    digits = 1;
  } else {
    // From 100 up there is one digit per power of ten past the first: 100 gives 2 and 1000 gives
    // 3, so len 8 with a multiplier of 1000 becomes 5.
    for (long t = times; t >= 10; t /= 10) ++digits;
  }
  return std::max(1, len - digits);
}

bool scalesColumn(const colInfo& c, bool kernelMode, bool baseTableMode) {
  return kernelMode && c.times != 1 && c.times != 0 && !baseTableMode;
}

std::string cellDisplayText(std::string_view rawField, const colInfo& c, bool kernelMode, bool baseTableMode) {
  std::string t = text::trim(rawField);
  if (t.empty() || !scalesColumn(c, kernelMode, baseTableMode)) return t;
  return formatDecimals(textValue(t) / c.times, c.showDec);
}

std::string cellEditText(std::string_view rawField, const colInfo& c, bool kernelMode, bool baseTableMode) {
  std::string t = text::trim(rawField);
  if (t.empty() || !scalesColumn(c, kernelMode, baseTableMode)) return t;
  double v = textValue(t);
  // A zero opens the editor empty, while the shown text formats it.
  if (v == 0) return {};
  return formatDecimals(v / c.times, c.showDec);
}

// For example, len 8 with dec 2 leaves 5 integer digits after the point and two decimals.
int integerDigits(int len, int dec) { return std::max(0, len - (dec > 0 ? dec + 1 : 0)); }

EditRefusal numberTextRefusal(std::string_view text, int len, int dec, bool partial) {
  const std::string s = removeBlanks(text);
  std::size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) ++i;
  int whole = 0, decimals = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    const char ch = s[i];
    // A second point falls to the else branch and is NotANumber, as is a "-" anywhere past the
    // first byte.
    if (ch == '.' && !point) {
      point = true;
    } else if (ch >= '0' && ch <= '9') {
      ++(point ? decimals : whole);
    } else {
      return EditRefusal::NotANumber;
    }
  }
  // A complete text of just "-" or "." is refused, while an empty text passes.
  if (!partial && !s.empty() && whole + decimals == 0) return EditRefusal::NotANumber;
  if (decimals > std::max(0, dec) || (point && dec <= 0)) return EditRefusal::TooManyDecimals;
  // The sign takes one integer place: "-12345" in len 8 with dec 2 has 5 digits against 4 allowed,
  // so it is TooManyDigits.
  if (whole > integerDigits(len, dec) - (negative ? 1 : 0)) return EditRefusal::TooManyDigits;
  return EditRefusal::None;
}

namespace {

SaveAction refused(EditRefusal why) {
  SaveAction a;
  a.kind = SaveAction::Refused;
  a.why = why;
  return a;
}

SaveAction numberAction(double value, int fieldLen, int fieldDec) {
  if (!numberFits(value, fieldLen, fieldDec)) return refused(EditRefusal::TooWide);
  SaveAction a;
  a.kind = SaveAction::Number;
  a.value = value;
  return a;
}

bool isNumberType(char type) { return type == 'N' || type == 'F'; }

}  // namespace

SaveAction decideSave(std::string_view editText, const colInfo& c, int fieldLen, int fieldDec, bool kernelMode,
                      bool baseTableMode) {
  std::string s = removeBlanks(editText);
  if (!kernelMode) {
    if (isNumberType(c.type)) {
      if (EditRefusal why = numberTextRefusal(s, fieldLen, fieldDec, false); why != EditRefusal::None)
        return refused(why);
    }
    // The byte count is taken after blanks are removed, and number texts must pass it too.
    if (s.size() > static_cast<std::size_t>(std::max(0, fieldLen))) return refused(EditRefusal::TooLong);
    SaveAction a;
    a.kind = SaveAction::Text;
    a.text = s;
    return a;
  }
  // The value is kept with the column's decimals, so more are refused
  // rather than rounded away; the width is the stored field's.
  constexpr int anyWidth = 1 << 20;  // the width is judged on the value below
  // In kernel mode every column type is checked as a number, against the column's own decimals.
  if (EditRefusal why = numberTextRefusal(s, anyWidth, c.dec, false); why != EditRefusal::None)
    return refused(why);
  SaveAction a;
  // An empty text leaves kind at its default, Blank.
  if (s.empty()) return a;  // Blank
  const int times = c.times == 0 ? 1 : c.times;
  const double v = textValue(s);
  if (v == 0) {
    a.kind = SaveAction::Zero;
    return a;
  }
  const int decimals = scalesColumn(c, kernelMode, baseTableMode) ? c.showDec : c.dec;
  // "12.5" with multiplier 100 and 2 shown decimals is formatted as "12.50", read back and
  // multiplied to 1250, which fits a field 4 wide with no decimals.
  return numberAction(textValue(formatDecimals(v, decimals)) * times, fieldLen, fieldDec);
}

EditRefusal editKeyRefusal(unsigned char key, const EditKeyContext& ctx) {
  if (ctx.readOnly) return EditRefusal::ReadOnly;
  // Only bytes from 33 to 127 are refused in a fixed-text cell, so control keys still pass.
  if (ctx.kernelMode && key >= 33 && key <= 127 && ctx.fixedTextCell) return EditRefusal::FixedText;
  if (!ctx.editing) return EditRefusal::None;
  if (isNumberType(ctx.type)) {
    if (!(key >= '0' && key <= '9') && key != '-' && key != '.') return EditRefusal::NotANumber;
    std::string typed(ctx.text);
    // The key is tried where it would go, with a pos past the end meaning the end, and is judged
    // as a partial number, so "-" and "12." can be typed.
    typed.insert(std::min(ctx.pos, typed.size()), 1, static_cast<char>(key));
    return numberTextRefusal(typed, ctx.len, ctx.dec, true);
  }
  const std::size_t need = text::isDoubleByte(key) ? 2 : 1;
  // Kernel mode skips this limit. A lead byte needs two places, so with 9 bytes already in a field
  // 10 long it is refused.
  if (!ctx.kernelMode && ctx.text.size() + need > static_cast<std::size_t>(std::max(0, ctx.len)))
    return EditRefusal::TooLong;
  return EditRefusal::None;
}
