#include "data/grid/cb_cell_rules.h"

#include "platform/text/gb2312.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string formatDecimals(double value, int decimals) {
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
  if (end == p || !std::isfinite(v)) return 0;
  return v;
}

bool numberFits(double value, int width, int decimals) {
  if (!std::isfinite(value)) return false;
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
  if (v == 0) return {};
  return formatDecimals(v / c.times, c.showDec);
}

namespace {

SaveAction numberAction(double value, int fieldLen, int fieldDec) {
  SaveAction a;
  a.value = value;
  a.kind = numberFits(value, fieldLen, fieldDec) ? SaveAction::Number : SaveAction::TooWide;
  return a;
}

}  // namespace

SaveAction decideSave(std::string_view editText, const colInfo& c, int fieldLen, int fieldDec, bool kernelMode,
                      bool baseTableMode) {
  std::string s = removeBlanks(editText);
  SaveAction a;
  if (!kernelMode) {
    a.kind = SaveAction::Text;
    a.text = text::cut(s, static_cast<std::size_t>(std::max(0, fieldLen)));
    return a;
  }
  int times = c.times == 0 ? 1 : c.times;
  double v = textValue(s);
  if (!scalesColumn(c, kernelMode, baseTableMode)) {
    if (v == 0) {
      a.kind = !s.empty() && s[0] == '0' ? SaveAction::Zero : SaveAction::Blank;
      return a;
    }
    return numberAction(textValue(formatDecimals(v, c.dec)) * times, fieldLen, fieldDec);
  }
  if (s.empty()) return a;  // Blank
  if (v == 0) {
    a.kind = SaveAction::Zero;
    return a;
  }
  return numberAction(textValue(formatDecimals(v, c.showDec)) * times, fieldLen, fieldDec);
}

bool editAcceptsKey(unsigned char key, const EditKeyContext& ctx) {
  if (ctx.readOnly) return false;
  if (ctx.kernelMode && key >= 33 && key <= 127 && ctx.fixedTextCell) return false;
  if (ctx.editing) {
    std::size_t need = text::isDoubleByte(key) ? 2 : 1;
    std::size_t have = ctx.text.size();
    std::size_t len = static_cast<std::size_t>(std::max(0, ctx.len));
    if (ctx.type == 'N') {
      if (have >= len) return false;
      bool digit = key >= '0' && key <= '9';
      if (!digit && key != '-' && key != '.') return false;
      if ((key == '.' || key == '-') && ctx.text.find(static_cast<char>(key)) != std::string_view::npos) return false;
    } else if (!ctx.kernelMode) {
      if (have + need > len) return false;
    }
  }
  return true;
}
