#pragma once
// Exact sums of numeric field values. A numeric field holds decimal text
// ("  12.35"); adding such values as doubles can drift in the last place
// (0.1 + 0.2), and a sum of thousands of units must equal what adding the
// stored decimals by hand gives. So each value is read as a scaled integer
// at a fixed number of decimals, added exactly, and rounded once, half away
// from zero, when it is written into the target field's width and decimals.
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
