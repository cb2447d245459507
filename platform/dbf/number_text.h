#pragma once
// Numbers as the text of numeric fields.
//
// Reading and writing a number field are the engine's innermost work, so the
// common cases are done here without a general-purpose parser or printf,
// giving exactly the results of the general routines (kept beside them as
// the reference the tests compare with).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dbf {

// value with exactly dec decimals, rounded half away from zero on its
// shortest decimal form (15 significant digits), right-justified in width.
// nullopt when it does not fit the width or is not finite.
std::optional<std::string> formatNumber(double value, int width, int dec);
// The same text written into out[0..width); false (out unspecified) when
// formatNumber gives nullopt.
bool formatNumberTo(double value, int width, int dec, char* out);

// The number a field text holds: blanks around it are ignored; a blank text
// is 0. nullopt when the text is not a plain decimal number.
std::optional<double> parseNumber(std::string_view text);

// The general forms, through printf and from_chars: the reference for the
// fast ones.
std::optional<std::string> formatNumberGeneral(double value, int width, int dec);
double leadingNumberGeneral(std::string_view text);

namespace detail {
inline constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
}

// The leading number of a text the way a field value is read (what follows
// it is ignored; no number reads 0): blanks, an optional '+', an optional
// '-', digits with at most one decimal point.
//
// A text of at most 19 digits whose digits as an integer m are at most 2^53
// and that has at most 22 decimals is m / 10^decimals: both are exact
// doubles, so the one division rounds the exact quotient correctly, giving
// the double the general parser gives. Everything else goes to it.
inline double leadingNumber(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && *p == ' ') ++p;
  if (p < end && *p == '+') ++p;
  bool negative = false;
  if (p < end && *p == '-') {
    negative = true;
    ++p;
  }
  std::uint64_t m = 0;
  int digits = 0, decimals = 0;
  while (p < end && static_cast<unsigned>(*p - '0') < 10u) {
    m = m * 10 + static_cast<unsigned>(*p - '0');
    ++digits;
    ++p;
  }
  if (p < end && *p == '.') {
    ++p;
    while (p < end && static_cast<unsigned>(*p - '0') < 10u) {
      m = m * 10 + static_cast<unsigned>(*p - '0');
      ++digits;
      ++decimals;
      ++p;
    }
  }
  if (digits == 0) return 0;
  if (digits > 19 || m > (std::uint64_t(1) << 53) || decimals > 22) return leadingNumberGeneral(text);
  double v = static_cast<double>(m);
  if (decimals > 0) v /= detail::kPow10[decimals];
  return negative ? -v : v;
}

}  // namespace dbf
