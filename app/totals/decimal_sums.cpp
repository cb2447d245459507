#include "app/totals/decimal_sums.h"

#include "platform/dbf/dbf.h"

#include <algorithm>
#include <cstring>

namespace {

__int128 pow10(int n) {
  __int128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// Divides by 10^n, rounding half away from zero.
__int128 roundDown(__int128 v, int n) {
  if (n <= 0) return v * pow10(-n);
  const __int128 p = pow10(n);
  const bool negative = v < 0;
  __int128 mag = negative ? -v : v;
  __int128 q = mag / p;
  if ((mag % p) * 2 >= p) ++q;
  return negative ? -q : q;
}

}  // namespace

__int128 scaledValue(std::string_view text, int scale) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Digits kept: up to 30 significant before the point, then the fraction.
  __int128 v = 0;
  int fraction = 0;  // fraction digits taken into v
  bool point = false;
  bool any = false;
  int intDigits = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    any = true;
    if (!point) {
      if (v == 0 && c == '0') continue;
      if (++intDigits > 30) return 0;  // no field holds such a number
    } else if (fraction >= scale + 1) {
      continue;  // one digit beyond the scale decides the rounding
    }
    v = v * 10 + (c - '0');
    if (point) ++fraction;
  }
  if (!any) return 0;
  // v holds the number at `fraction` decimals; bring it to `scale`.
  v = fraction > scale ? roundDown(v, fraction - scale) : v * pow10(scale - fraction);
  return negative ? -v : v;
}

void DecimalSum::add(std::string_view text) { value_ += scaledValue(text, scale_); }

void DecimalSum::add(const DecimalSum& other) {
  if (other.scale_ == scale_) {
    value_ += other.value_;
  } else if (other.scale_ < scale_) {
    value_ += other.value_ * pow10(scale_ - other.scale_);
  } else {
    value_ += roundDown(other.value_, other.scale_ - scale_);
  }
}

std::string DecimalSum::format(int width, int dec) const {
  if (width <= 0 || dec < 0 || dec > 30) return {};
  const __int128 v = dec >= scale_ ? value_ * pow10(dec - scale_) : roundDown(value_, scale_ - dec);
  const bool negative = v < 0;
  unsigned __int128 mag = negative ? static_cast<unsigned __int128>(-v) : static_cast<unsigned __int128>(v);
  std::string digits;
  do {
    digits.push_back(static_cast<char>('0' + static_cast<int>(mag % 10)));
    mag /= 10;
  } while (mag > 0);
  while (static_cast<int>(digits.size()) <= dec) digits.push_back('0');
  std::reverse(digits.begin(), digits.end());
  std::string out = negative ? "-" : "";
  out += digits.substr(0, digits.size() - static_cast<std::size_t>(dec));
  if (dec > 0) out += "." + digits.substr(digits.size() - static_cast<std::size_t>(dec));
  if (static_cast<int>(out.size()) > width) return {};
  return std::string(static_cast<std::size_t>(width) - out.size(), ' ') + out;
}

bool DecimalSum::store(Field4& field) const {
  if (!field.isValid()) return false;
  const std::string text = format(field.len(), field.decimals());
  if (text.empty()) return false;
  Data4* data = field.data();
  std::memcpy(d4record(data) + field.offset(), text.data(), text.size());
  d4changed(data, 1);
  return true;
}

double DecimalSum::toDouble() const { return static_cast<double>(value_) / static_cast<double>(pow10(scale_)); }
