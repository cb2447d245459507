/*
 * Holds the process-wide expression engine, which is the built-in one until setExpressionEngine
 * installs another; passing null goes back to the built-in one. The file also converts values to
 * and from key forms: doubles become eight bytes whose byte order matches numeric order, and
 * YYYYMMDD text becomes a Julian day number and back.
 */
#include "platform/dbf/key_evaluator.h"

#include <cstdio>
#include <cstring>

namespace dbf {

namespace {
ExpressionEngine*& installed() {
  static ExpressionEngine* e = nullptr;
  return e;
}
}  // namespace

ExpressionEngine& expressionEngine() {
  return installed() ? *installed() : builtinExpressionEngine();
}

void setExpressionEngine(ExpressionEngine* engine) { installed() = engine; }

std::string orderedNumberKey(double value) {
  if (value == 0) value = 0;  // -0 sorts with 0
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  // Negatives have every bit flipped, so larger magnitudes sort lower. Positives get only the sign
  // bit set, so they sort above every negative. Written big-endian, -1 < 0 < 1 compare as bytes.
  if (bits & 0x8000000000000000ull) bits = ~bits;
  else bits ^= 0x8000000000000000ull;
  std::string key(8, '\0');
  for (int i = 0; i < 8; ++i) key[std::size_t(i)] = static_cast<char>(bits >> (8 * (7 - i)));
  return key;
}

double numberFromOrderedKey(std::string_view key) {
  if (key.size() < 8) return 0;
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<unsigned char>(key[std::size_t(i)]);
  // Undoes the mapping: a set top bit marks a value that was positive.
  if (bits & 0x8000000000000000ull) bits ^= 0x8000000000000000ull;
  else bits = ~bits;
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

long dateToDays(std::string_view s) {
  // Fewer than eight bytes, or any non-digit, reads as 0.
  if (s.size() < 8) return 0;
  int v[8];
  for (int i = 0; i < 8; ++i) {
    if (s[std::size_t(i)] < '0' || s[std::size_t(i)] > '9') return 0;
    v[i] = s[std::size_t(i)] - '0';
  }
  long y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
  int m = v[4] * 10 + v[5];
  int d = v[6] * 10 + v[7];
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31) return 0;
  // Julian day number of a Gregorian date.
  long a = (14 - m) / 12;
  long yy = y + 4800 - a;
  long mm = m + 12 * a - 3;
  // 20000101 gives 2451545.
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

std::string daysToDate(long days) {
  // Zero or negative days, and years outside 1 to 9999, give eight blanks.
  if (days <= 0) return std::string(8, ' ');
  long a = days + 32044;
  long b = (4 * a + 3) / 146097;
  long c = a - 146097 * b / 4;
  long d = (4 * c + 3) / 1461;
  long e = c - 1461 * d / 4;
  long m = (5 * e + 2) / 153;
  long day = e - (153 * m + 2) / 5 + 1;
  long month = m + 3 - 12 * (m / 10);
  long year = 100 * b + d - 4800 + m / 10;
  if (year < 1 || year > 9999) return std::string(8, ' ');
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04ld%02ld%02ld", year, month, day);
  return buf;
}

}  // namespace dbf
