#pragma once
// Exact sums of numeric field values. A numeric field holds decimal text
// ("  12.35"); adding such values as doubles can drift in the last place
// (0.1 + 0.2), and a sum of thousands of units must equal what adding the
// stored decimals by hand gives. So each value is read as a scaled integer
// at a fixed number of decimals, added exactly, and rounded once, half away
// from zero, when it is written into the target field's width and decimals.
#include "platform/dbf/number_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Field4;

// A sum at `scale` decimals (0..18).
class DecimalSum {
 public:
  explicit DecimalSum(int scale = 0) : scale_(scale) {}

  // Adds the number a field text holds: blanks around it are ignored, the
  // leading decimal number counts (a blank or unreadable text reads 0).
  // Digits beyond the scale are rounded half away from zero.
  void add(std::string_view text);
  void add(const DecimalSum& other);
  // Adds a value already at this sum's scale (see FieldScale).
  void addScaled(__int128 v) { value_ += v; }

  // A sum that already holds v at `scale` decimals.
  static DecimalSum ofScaled(__int128 v, int scale) {
    DecimalSum s(scale);
    s.value_ = v;
    return s;
  }
  // The sum divided by n (> 0) at the same scale, rounded half away from zero.
  DecimalSum dividedBy(long n) const;

  int scale() const { return scale_; }
  bool isZero() const { return value_ == 0; }

  // The sum written with dec decimals (rounded once), right-justified in
  // width, as the table engine writes a number; empty when it does not fit.
  std::string format(int width, int dec) const;
  // The same text written into out[0..width); false (out unchanged) when it
  // does not fit.
  bool formatTo(int width, int dec, char* out) const;
  // Writes the sum into a numeric field of the current record; false when it
  // does not fit the field (the field is then left as it was).
  bool store(Field4& field) const;
  // The sum as a double (for messages and tests).
  double toDouble() const;

 private:
  int scale_;
  __int128 value_ = 0;
};

// The scaled value a field text holds at `scale` decimals.
__int128 scaledValue(std::string_view text, int scale);

// scaledValue for the texts of one numeric field (its width and decimals
// known), at a fixed scale. Reading every cell of a period is an
// aggregation's main work, so a text in the engine's own form (blanks, an
// optional '-', the digits with the point at its place) is read sixteen
// bytes at a time by the engine's number reader; any other text goes to
// scaledValue. The result is always scaledValue's.
class FieldScale {
 public:
  FieldScale() = default;
  FieldScale(int len, int dec, int scale)
      : number_(len, dec), len_(static_cast<std::size_t>(len)), scale_(scale), direct_(scale >= dec && scale <= 18) {
    for (int i = dec; direct_ && i < scale; ++i) factor_ *= 10;
  }
  __int128 read(const char* text) const {
    std::uint64_t m;
    bool negative;
    if (direct_ && number_.digits(text, m, negative)) [[likely]] {
      const __int128 v = static_cast<__int128>(m) * factor_;
      return negative ? -v : v;
    }
    return scaledValue(std::string_view(text, len_), scale_);
  }
  // Whether a text in the engine's form reads as its digits times factor().
  bool direct() const { return direct_; }
  std::int64_t factor() const { return factor_; }

 private:
  dbf::FixedNumber number_;
  std::size_t len_ = 0;
  int scale_ = 0;
  bool direct_ = false;
  std::int64_t factor_ = 1;  // 10^(scale - dec)
};
