#include "platform/dbf/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace dbf {

std::optional<std::string> formatNumberGeneral(double value, int width, int dec) {
  if (!std::isfinite(value) || width <= 0 || dec < 0 || dec > 30) return std::nullopt;
  bool negative = value < 0;
  double mag = std::fabs(value);
  // 15 significant digits: d.dddddddddddddde+XX
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", mag);
  std::string digits;
  int exp10 = 0;
  {
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
      if (*p >= '0' && *p <= '9') digits.push_back(*p);
    if (*p == 'e') exp10 = std::atoi(p + 1);
  }
  // digits[0] has weight 10^exp10. Integer part holds digits with weight >= 0.
  // Build the digit string with a fixed point at position intLen.
  int intLen = exp10 + 1;  // number of digits before the point (may be <= 0)
  std::string all;         // integer digits followed by fraction digits
  if (intLen <= 0) {
    all = std::string(static_cast<std::size_t>(1 - intLen), '0') + digits;  // "0" integer part
    intLen = 1;
  } else {
    all = digits;
    if (static_cast<int>(all.size()) < intLen) all.append(static_cast<std::size_t>(intLen) - all.size(), '0');
  }
  int keep = intLen + dec;
  if (static_cast<int>(all.size()) < keep) all.append(static_cast<std::size_t>(keep) - all.size(), '0');
  bool roundUp = static_cast<int>(all.size()) > keep && all[static_cast<std::size_t>(keep)] >= '5';
  all.resize(static_cast<std::size_t>(keep));
  if (roundUp) {
    int i = keep - 1;
    while (i >= 0) {
      if (all[static_cast<std::size_t>(i)] == '9') {
        all[static_cast<std::size_t>(i)] = '0';
        --i;
      } else {
        ++all[static_cast<std::size_t>(i)];
        break;
      }
    }
    if (i < 0) {
      all.insert(all.begin(), '1');
      ++intLen;
    }
  }
  std::string intPart = all.substr(0, static_cast<std::size_t>(intLen));
  std::string frac = all.substr(static_cast<std::size_t>(intLen));
  std::size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
  bool zero = intPart == "0" && frac.find_first_not_of('0') == std::string::npos;
  std::string out = (negative && !zero) ? "-" : "";
  out += intPart;
  if (dec > 0) out += "." + frac;
  if (static_cast<int>(out.size()) > width) return std::nullopt;
  return std::string(static_cast<std::size_t>(width) - out.size(), ' ') + out;
}

namespace {

// A whole number of the last decimal's units below 10^8 written right-justified
// in width with dec (at most 7) decimals, straight into out: 1, 0 when it
// does not fit (out untouched), -1 when the width is below the 8 digits (and
// the point) laid out here.
[[gnu::always_inline]] inline int writeEightDigits(std::uint64_t mag, bool minus, int width, int dec, char* out) {
  const int laid = dec > 0 ? 9 : 8;
  if (width < laid) return -1;
  std::uint64_t d = detail::eightDigits(static_cast<std::uint32_t>(mag));
  // Zeros in front of the first significant digit, keeping dec + 1 digits.
  const int lz = std::min(d == 0 ? 8 : __builtin_ctzll(d) / 8, 7 - dec);
  const int length = (minus ? 1 : 0) + (8 - lz) + (dec > 0 ? 1 : 0);
  if (length > width) return 0;
  d += 0x3030303030303030ull;
  if (lz > 0) d -= 0x1010101010101010ull & ((std::uint64_t(1) << (8 * lz)) - 1);  // '0' to ' '
  char* const window = out + width - laid;
  // The blanks in front: up to 16 of them as one or two 8-byte stores inside
  // the field (the window's own bytes are written after them), more by memset.
  const int blanks = width - laid;
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  if (blanks <= 16) {
    std::memcpy(out, &kBlanks, 8);
    if (blanks > 8) std::memcpy(out + blanks - 8, &kBlanks, 8);
  } else {
    std::memset(out, ' ', static_cast<std::size_t>(blanks));
  }
  if (dec > 0) {
    // The point between the whole digits and the decimals: the first 8
    // bytes are the whole digits, the point and the decimals moved one byte
    // up; the last decimal is the ninth.
    const int whole = 8 - dec;
    const std::uint64_t low = (std::uint64_t(1) << (8 * whole)) - 1;
    const std::uint64_t point = std::uint64_t(0xFF) << (8 * whole);
    const std::uint64_t first = (d & low) | (std::uint64_t('.') << (8 * whole)) | ((d << 8) & ~(low | point));
    std::memcpy(window, &first, 8);
    window[8] = static_cast<char>(d >> 56);
  } else {
    std::memcpy(window, &d, 8);
  }
  if (minus) window[lz - 1] = '-';
  return 1;
}

}  // namespace

// 1 when written, 0 when it does not fit, -1 when the value is not one that
// this short way takes.
static int formatNearWhole(double value, int width, int dec, char* out) {
  // Most values stored are a whole number of the last decimal's units, or
  // near one: far from a rounding tie and within 13 digits, taking 15
  // significant digits first and rounding them at dec decimals gives that
  // nearest whole number, written here directly.
  static constexpr double kScale[10] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (dec > 9) return -1;
  {
    const double scaled = value * kScale[dec];
    if (std::fabs(scaled) < 1e13) {
      const auto nearest = static_cast<std::int64_t>(scaled + (scaled < 0 ? -0.5 : 0.5));
      const double off = scaled - static_cast<double>(nearest);
      if (off > 0.4 || off < -0.4) return -1;
      auto mag = static_cast<std::uint64_t>(nearest < 0 ? -nearest : nearest);
      if (mag < 100000000u && dec <= 7)
        if (const int written = writeEightDigits(mag, nearest < 0, width, dec, out); written >= 0) return written;
      // The digits, two at a time from the last, right-aligned in digits[],
      // at least dec + 1 of them.
      static constexpr char kPairs[] =
          "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
          "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
          "8081828384858687888990919293949596979899";
      char digits[24];
      char* d = digits + sizeof digits;
      while (mag >= 100) {
        const std::uint64_t pair = mag % 100;
        mag /= 100;
        d -= 2;
        std::memcpy(d, kPairs + 2 * pair, 2);
      }
      if (mag >= 10) {
        d -= 2;
        std::memcpy(d, kPairs + 2 * mag, 2);
      } else {
        *--d = static_cast<char>('0' + mag);
      }
      int nd = static_cast<int>(digits + sizeof digits - d);
      while (nd <= dec) {
        *--d = '0';
        ++nd;
      }
      const bool minus = nearest < 0;
      const int length = (minus ? 1 : 0) + nd + (dec > 0 ? 1 : 0);
      if (length > width) return 0;
      char* o = out;
      std::memset(o, ' ', static_cast<std::size_t>(width - length));
      o += width - length;
      if (minus) *o++ = '-';
      const int whole = nd - dec;
      std::memcpy(o, d, static_cast<std::size_t>(whole));
      if (dec > 0) {
        o[whole] = '.';
        std::memcpy(o + whole + 1, d + whole, static_cast<std::size_t>(dec));
      }
      return 1;
    }
  }
  return -1;
}

// Every value but the most common kind (see formatNumberTo), kept out of
// line so that the common one needs no stack frame for the buffers below:
// the same steps as formatNumberGeneral in fixed buffers. The 15 significant
// digits come from to_chars (correctly rounded, as printf's are), then are
// rounded half away from zero at dec decimals.
[[gnu::noinline]] static bool formatNumberRest(double value, int width, int dec, char* out) {
  if (!std::isfinite(value) || width <= 0 || dec < 0 || dec > 30) return false;
  constexpr int kRoom = 400;
  if (width > kRoom - 40) {
    auto text = formatNumberGeneral(value, width, dec);
    if (!text) return false;
    std::memcpy(out, text->data(), static_cast<std::size_t>(width));
    return true;
  }
  if (const int near = formatNearWhole(value, width, dec, out); near >= 0) return near == 1;
  const bool negative = value < 0;
  char sci[40];
  auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 14);
  if (res.ec != std::errc()) return false;
  // sci: d.dddddddddddddde[+-]XX
  char digits[15];
  int nd = 0;
  const char* p = sci;
  for (; p < res.ptr && *p != 'e'; ++p)
    if (*p != '.') digits[nd++] = *p;
  int exp10 = 0;
  if (p < res.ptr) {
    ++p;
    bool expNegative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    for (; p < res.ptr; ++p) exp10 = exp10 * 10 + (*p - '0');
    if (expNegative) exp10 = -exp10;
  }
  int intLen = exp10 + 1;
  // A first digit of weight above the width cannot fit (the first digit is
  // not 0 unless the value is 0, whose exponent is 0).
  if (intLen > width) return false;
  // all: integer digits then decimals, only as far as the rounding digit.
  char all[kRoom];
  int lead = 0;  // zeros before the significant digits
  if (intLen <= 0) {
    lead = 1 - intLen;
    intLen = 1;
  }
  const int keep = intLen + dec;
  // Digit i of `all` (from 0): a leading zero, a significant digit or a padding zero.
  auto digitAt = [&](int i) -> char {
    if (i < lead) return '0';
    i -= lead;
    return i < nd ? digits[i] : '0';
  };
  for (int i = 0; i < keep; ++i) all[i] = digitAt(i);
  const bool roundUp = keep - lead < nd && digitAt(keep) >= '5';
  int start = 1;  // all[start..] holds the result; all[0] takes a carry
  std::memmove(all + 1, all, static_cast<std::size_t>(keep));
  all[0] = '0';
  if (roundUp) {
    int i = keep;
    while (all[i] == '9') all[i--] = '0';
    ++all[i];
    if (i == 0) start = 0;
  }
  const int total = keep + 1;             // digits in all[0..total)
  const int intEnd = 1 + intLen;          // integer digits end here
  int firstInt = start;
  while (firstInt < intEnd - 1 && all[firstInt] == '0') ++firstInt;
  bool zero = true;
  for (int i = firstInt; i < total && zero; ++i) zero = all[i] == '0';
  const int intDigits = intEnd - firstInt;
  const int length = (negative && !zero ? 1 : 0) + intDigits + (dec > 0 ? 1 + dec : 0);
  if (length > width) return false;
  char* o = out;
  for (int i = 0; i < width - length; ++i) *o++ = ' ';
  if (negative && !zero) *o++ = '-';
  std::memcpy(o, all + firstInt, static_cast<std::size_t>(intDigits));
  o += intDigits;
  if (dec > 0) {
    *o++ = '.';
    std::memcpy(o, all + intEnd, static_cast<std::size_t>(dec));
  }
  return true;
}

bool formatNumberTo(double value, int width, int dec, char* out) {
  // The most common value first: a whole number of the last decimal's units
  // below 10^8 (or near one), written as formatNearWhole writes it.
  if (dec >= 0 && dec <= 7 && width >= 9 && width <= 360) [[likely]] {
    const double scaled = value * detail::kPow10[dec];
    if (scaled > -99999999.0 && scaled < 99999999.0) [[likely]] {  // not NaN either
      // Any whole number within 0.4 of scaled is the nearest one, however
      // it was found: here by one conversion in the current rounding mode.
#if defined(__SSE2__) && defined(__x86_64__)
      const std::int64_t nearest = _mm_cvtsd_si64(_mm_set_sd(scaled));
#else
      const auto nearest = static_cast<std::int64_t>(scaled + (scaled < 0 ? -0.5 : 0.5));
#endif
      const double off = scaled - static_cast<double>(nearest);
      if (off <= 0.4 && off >= -0.4) [[likely]]
        return writeEightDigits(static_cast<std::uint64_t>(nearest < 0 ? -nearest : nearest), nearest < 0, width, dec,
                                out) == 1;
    }
  }
  return formatNumberRest(value, width, dec, out);
}

std::optional<std::string> formatNumber(double value, int width, int dec) {
  if (width <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(width), ' ');
  if (!formatNumberTo(value, width, dec, out.data())) return std::nullopt;
  return out;
}

std::optional<double> parseNumber(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  if (b == e) return 0.0;
  std::string s(text.substr(b, e - b));
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  bool digits = false, dot = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') digits = true;
    else if (s[i] == '.' && !dot) dot = true;
    else return std::nullopt;
  }
  if (!digits) return std::nullopt;
  return std::strtod(s.c_str(), nullptr);
}

double leadingNumberGeneral(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  // Only plain decimal digits count: no exponent, no "inf" or "nan".
  const char* end = first;
  if (end < last && *end == '-') ++end;
  while (end < last && ((*end >= '0' && *end <= '9') || *end == '.')) ++end;
  if (std::from_chars(first, end, value, std::chars_format::fixed).ec != std::errc()) return 0;
  return value;
}

double leadingNumberOutOfLine(std::string_view text) { return leadingNumber(text); }

}  // namespace dbf
