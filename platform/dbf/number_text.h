#pragma once
// Numbers as the text of numeric fields.
//
// Reading and writing a number field are the engine's innermost work, so the
// common cases are done here without a general-purpose parser or printf,
// giving exactly the results of the general routines (kept beside them as
// the reference the tests compare with).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace dbf {

// value with exactly dec decimals, rounded half away from zero on its
// shortest decimal form (15 significant digits), right-justified in width.
// nullopt when it does not fit the width or is not finite.
std::optional<std::string> formatNumber(double value, int width, int dec);
// The same text written into out[0..width); false (out untouched) when
// formatNumber gives nullopt.
bool formatNumberTo(double value, int width, int dec, char* out);

// The number a field text holds: blanks around it are ignored; a blank text
// is 0. nullopt when the text is not a plain decimal number.
std::optional<double> parseNumber(std::string_view text);

// The general forms, through printf and from_chars: the reference for the
// fast ones.
std::optional<std::string> formatNumberGeneral(double value, int width, int dec);
double leadingNumberGeneral(std::string_view text);

// leadingNumber kept out of line, for the rare texts FixedNumber does not
// read itself: its byte loop then stays out of every inlined reader.
[[gnu::cold, gnu::noinline]] double leadingNumberOutOfLine(std::string_view text);

namespace detail {
inline constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// 16 bytes of 0xFF then 16 of 0: 16 bytes loaded from kByteMask + 16 - n
// select the first n bytes of a vector.
alignas(32) inline constexpr unsigned char kByteMask[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The 8 decimal digits of n < 10^8 (leading zeros included), one a byte as
// values 0..9, the first digit in the lowest byte: n is split into halves of
// four digits, those into pairs, the pairs into digits, every lane of the
// word at once (each product stays inside its lane).
inline std::uint64_t eightDigits(std::uint32_t n) {
  std::uint64_t v = (n / 10000) | (std::uint64_t(n % 10000) << 32);
  std::uint64_t q = ((v * 5243) >> 19) & 0x0000007F0000007Full;  // x / 100 for x < 10^4
  v = q | ((v - q * 100) << 16);
  q = ((v * 103) >> 10) & 0x000F000F000F000Full;  // y / 10 for y < 100
  return q | ((v - q * 10) << 8);
}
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

// Reads the number in a numeric field of a fixed width and count of
// decimals: always exactly leadingNumber(text) for a text of that width.
//
// The engine writes such a field right-justified with a '.' followed by
// exactly the declared decimals, so the text is most often blanks, an
// optional '-', digits and the point at its known place. A field of 8 to 16
// bytes in that form is read sixteen bytes at a time (the text right-aligned
// in a vector whose first bytes read as blanks): each byte is classed as
// digit or blank, the form is checked on the class masks, and the digits,
// shifted over the point, are combined pairwise into the integer m; the value
// is then m / 10^decimals, as leadingNumber computes it. Any other text (a
// '+', blanks after the number, the point elsewhere or missing, other bytes,
// more than 2^53) goes to leadingNumber. What depends only on the width and
// the decimals is worked out once, when the field is described.
class FixedNumber {
 public:
  FixedNumber() = default;
  FixedNumber(int len, int dec) : len_(len) {
    fast_ = len >= 8 && len <= 16 && dec >= 0 && dec < len;
    if (!fast_) return;
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    // The first 8 bytes move up by 16 - len bytes (to behind the blanks the
    // vector starts with); a field of 8 bytes keeps none of them.
    shift_ = len > 8 ? 8 * (16 - len) : 0;
    keep_ = len > 8 ? ~std::uint64_t(0) << shift_ : 0;
    fill_ = kBlanks & ~keep_;
    pointAt_ = dec > 0 ? 1u << (15 - dec) : 0u;
    pointIndex_ = len - dec - 1;
    move_ = detail::kByteMask + 16 - (dec > 0 ? 16 - dec : 0);
    scale_ = detail::kPow10[dec];
  }

  double read(const char* text) const {
    std::uint64_t m;
    bool negative;
    if (digits(text, m, negative)) [[likely]] {
      if (m > (std::uint64_t(1) << 53)) [[unlikely]]
        return general(text);
      const double value = static_cast<double>(m) / scale_;
      return negative ? -value : value;
    }
    return general(text);
  }

  // The text's digits as one integer m, when the text is in the engine's own
  // form (blanks, an optional '-', the digits with the point at its place):
  // its value is then exactly m / 10^decimals, negated when negative is set
  // (never for a value of 0 written without digits). False for any other
  // text, which only leadingNumber reads. m has at most 16 digits.
  bool digits(const char* text, std::uint64_t& m, bool& negative) const {
#if defined(__SSE2__) && defined(__x86_64__)
    if (fast_) [[likely]] {
      std::uint64_t hi, lo;
      __builtin_memcpy(&hi, text + len_ - 8, 8);  // the last 8 bytes
      __builtin_memcpy(&lo, text, 8);
      lo = ((lo << shift_) & keep_) | fill_;  // the bytes before them, after blanks
      const __m128i v = _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
      const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
      const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
      const unsigned digit = static_cast<unsigned>(_mm_movemask_epi8(isDigit));
      const unsigned blank = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
      // Bytes neither digit nor blank nor the point: at most a '-' right
      // before the number.
      const unsigned rest = (digit | blank | pointAt_) ^ 0xFFFFu;
      negative = false;
      if (rest != 0) {
        const unsigned minus = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('-'))));
        if (minus != rest || rest != ((blank + 1) & ~blank)) [[unlikely]]
          return false;
        if (digit == 0) {  // a lone '-'
          m = 0;
          return true;
        }
        negative = true;
      }
      // Blanks only before the number; the point in its place.
      if ((blank & (blank + 1)) != 0 || (pointAt_ != 0 && text[pointIndex_] != '.')) [[unlikely]]
        return false;
      // The digits (every other byte 0), those before the point moved one
      // byte up over it.
      __m128i n = _mm_and_si128(d, isDigit);
      const __m128i move = _mm_loadu_si128(reinterpret_cast<const __m128i*>(move_));
      n = _mm_or_si128(_mm_and_si128(move, _mm_slli_si128(n, 1)), _mm_andnot_si128(move, n));
      // Pairs, fours, eights of digits; byte 0 is the highest digit.
      __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(n, _mm_set1_epi16(10)), _mm_srli_epi16(n, 8));
      pairs = _mm_and_si128(pairs, _mm_set1_epi16(0xFF));
      const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32((1 << 16) | 100));
      const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32((1 << 16) | 10000));
      const std::uint64_t both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
      m = (both & 0xFFFFFFFFu) * 100000000u + (both >> 32);
      return true;
    }
#endif
    (void)text;
    (void)m;
    (void)negative;
    return false;
  }

 private:
  double general(const char* text) const {
    return leadingNumberOutOfLine(std::string_view(text, static_cast<std::size_t>(len_)));
  }

  int len_ = 0;
  bool fast_ = false;
  int shift_ = 0;
  std::uint64_t keep_ = 0;
  std::uint64_t fill_ = 0;
  unsigned pointAt_ = 0;  // bit of the '.' in the class masks (0: no point)
  int pointIndex_ = 0;    // where the '.' is in the text
  const unsigned char* move_ = detail::kByteMask + 16;
  double scale_ = 1;
};

// The same for one text (the layout worked out on each call).
inline double fieldNumber(const char* text, int len, int dec) { return FixedNumber(len, dec).read(text); }

// Writes numbers into a field of a fixed width and count of decimals: always
// exactly formatNumberTo's text (and its refusals, leaving the field as it
// was). The common value, a whole number of the last decimal's units below
// 10^8 or near one, is written here inline, with the layout of the field
// (where the blanks, the digits and the point go) worked out once when the
// field is described; every other value goes to formatNumberTo.
class FixedWriter {
 public:
  FixedWriter() = default;
  FixedWriter(int width, int dec) : width_(width), dec_(dec) {
    const int laid = dec > 0 ? 9 : 8;  // the 8 digits, and the point
    fast_ = dec >= 0 && dec <= 7 && width >= laid && width <= 360;
    if (!fast_) return;
    scale_ = detail::kPow10[dec];
    keepZeros_ = 7 - dec;
    tight_ = width == laid;
    blanks_ = width - laid;
    blankTail_ = blanks_ > 8 ? blanks_ - 8 : 0;
    const int whole = 8 - dec;
    low_ = whole < 8 ? (std::uint64_t(1) << (8 * whole)) - 1 : ~std::uint64_t(0);
    point_ = dec > 0 ? std::uint64_t('.') << (8 * whole) : 0;
    high_ = dec > 0 ? ~(low_ | (std::uint64_t(0xFF) << (8 * whole))) : 0;
  }

  // Writes value into out[0 .. width); false (out untouched) when it does
  // not fit or is not finite.
  bool write(double value, char* out) const {
#if defined(__SSE2__) && defined(__x86_64__)
    if (fast_) [[likely]] {
      const double scaled = value * scale_;
      if (scaled > -99999999.0 && scaled < 99999999.0) [[likely]] {  // not NaN either
        // Any whole number within 0.4 of scaled is the nearest one, however
        // it was found: here by one conversion in the current rounding mode.
        const std::int64_t nearest = _mm_cvtsd_si64(_mm_set_sd(scaled));
        const double off = scaled - static_cast<double>(nearest);
        if (off <= 0.4 && off >= -0.4) [[likely]] {
          const bool minus = nearest < 0;
          const std::uint64_t mag = static_cast<std::uint64_t>(minus ? -nearest : nearest);
          std::uint64_t d = detail::eightDigits(static_cast<std::uint32_t>(mag));
          // Zeros in front of the first significant digit, keeping dec + 1 digits.
          const int lz = std::min(d == 0 ? 8 : __builtin_ctzll(d) / 8, keepZeros_);
          if (minus && lz == 0 && tight_) return false;  // the sign has no room
          d += 0x3030303030303030ull;
          d -= 0x1010101010101010ull & ((std::uint64_t(1) << (8 * lz)) - 1);  // '0' to ' '
          constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
          if (blanks_ <= 16) {
            // One or two 8-byte stores inside the field (the digits' own
            // bytes are written after them).
            __builtin_memcpy(out, &kBlanks, 8);
            __builtin_memcpy(out + blankTail_, &kBlanks, 8);
          } else {
            __builtin_memset(out, ' ', static_cast<std::size_t>(blanks_));
          }
          char* const window = out + blanks_;
          if (dec_ > 0) {
            // The whole digits, the point, the decimals moved one byte up;
            // the last decimal is the ninth byte.
            const std::uint64_t first = (d & low_) | point_ | ((d << 8) & high_);
            __builtin_memcpy(window, &first, 8);
            window[8] = static_cast<char>(d >> 56);
          } else {
            __builtin_memcpy(window, &d, 8);
          }
          if (minus) window[lz - 1] = '-';
          return true;
        }
      }
    }
#endif
    return formatNumberTo(value, width_, dec_, out);
  }

 private:
  int width_ = 0;
  int dec_ = 0;
  bool fast_ = false;
  bool tight_ = false;  // the width holds the digits and point, no more
  int keepZeros_ = 0;   // leading zeros that may turn blank: 7 - dec
  int blanks_ = 0;      // bytes in front of the 8 digits (and point)
  int blankTail_ = 0;   // where the second 8 blanks go
  double scale_ = 1;
  std::uint64_t low_ = 0, point_ = 0, high_ = 0;  // the point's place in the first 8 bytes
};

}  // namespace dbf
