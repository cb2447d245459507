#include "app/totals/decimal_sums.h"

#include "platform/dbf/dbf.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

__int128 pow10(int n) {
  static const auto table = [] {
    std::array<__int128, 39> t{};
    t[0] = 1;
    for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
    return t;
  }();
  return n >= 0 && n < static_cast<int>(table.size()) ? table[static_cast<std::size_t>(n)] : 0;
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

namespace {

// The usual field: blanks, an optional minus, digits, a point and no more
// decimals than the scale, blanks after at most; 18 digits at most in all.
// False for anything else, which the general reading below takes.
bool plainScaled(std::string_view text, int scale, __int128& out) {
  const char* p = text.data();
  const char* const end = p + text.size();
  if (text.size() > 19 || scale > 18) return false;
  while (p < end && *p == ' ') ++p;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  std::uint64_t v = 0;
  int fraction = -1;  // digits after the point, -1 before it
  bool any = false;
  for (; p < end; ++p) {
    const unsigned d = static_cast<unsigned char>(*p) - '0';
    if (d <= 9) {
      v = v * 10 + d;
      any = true;
      if (fraction >= 0) ++fraction;
    } else if (*p == '.' && fraction < 0) {
      fraction = 0;
    } else {
      break;
    }
  }
  while (p < end && *p == ' ') ++p;
  if (p != end || !any || fraction > scale) return false;
  const __int128 scaled = static_cast<__int128>(v) * pow10(scale - std::max(fraction, 0));
  out = negative ? -scaled : scaled;
  return true;
}

}  // namespace

__int128 scaledValue(std::string_view text, int scale) {
  if (__int128 v; plainScaled(text, scale, v)) return v;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && *p == ' ') ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // The integer part, then the fraction up to one digit beyond the scale
  // (it decides the rounding). Up to 18 significant digits go into a plain
  // integer, the rest (no field of a report is that wide) into a wide one.
  std::uint64_t head = 0;
  __int128 wide = 0;
  int taken = 0;     // significant digits taken
  int fraction = 0;  // fraction digits taken
  bool any = false;
  auto take = [&](char c) {
    if (taken < 18) {
      head = head * 10 + static_cast<std::uint64_t>(c - '0');
    } else {
      if (taken == 18) wide = static_cast<__int128>(head);
      wide = wide * 10 + (c - '0');
    }
    ++taken;
  };
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    any = true;
    if (taken == 0 && *p == '0') continue;
    if (taken >= 30) return 0;  // no field holds such a number
    take(*p);
  }
  if (p < end && *p == '.') {
    for (++p; p < end && *p >= '0' && *p <= '9' && fraction <= scale; ++p) {
      any = true;
      take(*p);
      ++fraction;
    }
  }
  if (!any) return 0;
  __int128 v = taken <= 18 ? static_cast<__int128>(head) : wide;
  // v holds the number at `fraction` decimals; bring it to `scale`.
  if (fraction != scale) v = fraction > scale ? roundDown(v, fraction - scale) : v * pow10(scale - fraction);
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

bool DecimalSum::formatTo(int width, int dec, char* out) const {
  if (width <= 0 || dec < 0 || dec > 30) return false;
  const __int128 v = dec >= scale_ ? value_ * pow10(dec - scale_) : roundDown(value_, scale_ - dec);
  const bool negative = v < 0;
  unsigned __int128 mag = negative ? static_cast<unsigned __int128>(-v) : static_cast<unsigned __int128>(v);
  // The digits from the last, at least dec + 1 of them; a value within 64
  // bits (every field a report has) is taken apart in 64-bit arithmetic.
  char digits[48];
  int n = 0;
  if (mag <= UINT64_MAX) {
    std::uint64_t small = static_cast<std::uint64_t>(mag);
    do {
      digits[n++] = static_cast<char>('0' + small % 10);
      small /= 10;
    } while (small > 0);
  } else {
    do {
      digits[n++] = static_cast<char>('0' + static_cast<int>(mag % 10));
      mag /= 10;
    } while (mag > 0);
  }
  while (n <= dec) digits[n++] = '0';
  const int length = (negative ? 1 : 0) + n + (dec > 0 ? 1 : 0);
  if (length > width) return false;
  char* o = out;
  for (int i = 0; i < width - length; ++i) *o++ = ' ';
  if (negative) *o++ = '-';
  for (int i = n - 1; i >= 0; --i) {
    *o++ = digits[i];
    if (i == dec && dec > 0) *o++ = '.';
  }
  return true;
}

std::string DecimalSum::format(int width, int dec) const {
  if (width <= 0) return {};
  std::string out(static_cast<std::size_t>(width), ' ');
  if (!formatTo(width, dec, out.data())) return {};
  return out;
}

bool DecimalSum::store(Field4& field) const {
  if (!field.isValid()) return false;
  char text[64];
  if (field.len() > static_cast<int>(sizeof text)) {
    const std::string wide = format(field.len(), field.decimals());
    if (wide.empty()) return false;
    std::memcpy(d4record(field.data()) + field.offset(), wide.data(), wide.size());
  } else {
    if (!formatTo(field.len(), field.decimals(), text)) return false;
    std::memcpy(d4record(field.data()) + field.offset(), text, static_cast<std::size_t>(field.len()));
  }
  d4changed(field.data(), 1);
  return true;
}

DecimalSum DecimalSum::dividedBy(long n) const {
  if (n <= 1) return *this;
  const __int128 d = n;
  const __int128 q = value_ / d;
  const __int128 r = value_ % d;
  __int128 v = q;
  // |r| * 2 >= d: away from zero.
  if ((r < 0 ? -r : r) * 2 >= d) v += value_ < 0 ? -1 : 1;
  return ofScaled(v, scale_);
}

double DecimalSum::toDouble() const { return static_cast<double>(value_) / static_cast<double>(pow10(scale_)); }
