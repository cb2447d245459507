/*
 * Converts between calendar dates and day numbers with integer arithmetic, and reads and writes
 * dates as "CCYYMMDD" texts and as texts laid out by a picture of C, Y, M and D runs. date4daysOf
 * and date4split are inverses, and every text function checks or splits through them. A day number
 * of 0 or less, or one that splits to a year outside 0 to 9999, therefore shows as blanks. Parsing
 * and formatting walk the picture in runs of one repeated letter, and each run stands for one
 * field of exactly that width.
 */
#include "data/formula/date4.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// Gregorian rule: 2000 is a leap year, 1900 is not.
bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}
// The month is checked before daysInMonth indexes its table, so a month of 0 or 13 never reaches
// it.
bool valid(int y, int m, int d) { return y >= 0 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m); }
// Spaces and NULs both count as blank, since field texts may be padded with either.
bool blank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != 0) return false;
  return true;
}

const char* const monthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

}  // namespace

// Counts from a year that starts in March: a is 1 for January and February, which are counted in
// the year before, so the leap day falls last. For 2000-01-01, a is 1, yy is 6799 and mm is 10,
// and 1 + 306 + 2481635 + 1699 - 67 + 16 - 32045 gives 2451545.
double date4daysOf(int y, int m, int d) {
  long a = (14 - m) / 12;
  long yy = y + 4800 - a;
  long mm = m + 12 * a - 3;
  return static_cast<double>(d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045);
}

bool date4split(double days, int& y, int& m, int& d) {
  // !(days > 0) also rejects NaN, and the upper bound keeps 4 * a within a 32-bit long. Fractions
  // of a day are truncated.
  if (!(days > 0) || days > 1e8) return false;
  long j = static_cast<long>(days);
  long a = j + 32044;
  long b = (4 * a + 3) / 146097;
  long c = a - 146097 * b / 4;
  long dd = (4 * c + 3) / 1461;
  long e = c - 1461 * dd / 4;
  long mm = (5 * e + 2) / 153;
  // For 2451545: b is 67, c is 36465, dd is 99, e is 306 and mm is 10, which gives day 1, month 1
  // and year 2000.
  d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
  m = static_cast<int>(mm + 3 - 12 * (mm / 10));
  y = static_cast<int>(100 * b + dd - 4800 + mm / 10);
  return true;
}

double date4days(std::string_view s) {
  // Only the first 8 characters count. "20000229" reads as 29 February 2000, while a short
  // non-blank text such as "2000022" gives -1.
  if (s.size() > 8) s = s.substr(0, 8);
  if (blank(s)) return 0;
  if (s.size() < 8) return -1;
  int v[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  std::size_t p = 0;
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < widths[k]; ++i, ++p) {
      if (s[p] < '0' || s[p] > '9') return -1;
      v[k] = v[k] * 10 + (s[p] - '0');
    }
  if (!valid(v[0], v[1], v[2])) return -1;
  return date4daysOf(v[0], v[1], v[2]);
}

std::string date4text(double days) {
  int y, m, d;
  // A year outside 0 to 9999 cannot fill "%04d" exactly, so it prints as blanks too.
  if (!date4split(days, y, m, d) || y > 9999 || y < 0) return std::string(8, ' ');
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  return buf;
}

std::string date4format(double days, std::string_view picture) {
  int y = 0, m = 0, d = 0;
  bool ok = date4split(days, y, m, d) && y >= 0 && y <= 9999;
  // out starts as a copy of the picture, so characters that are not date letters stay. Each field
  // replaces a run of the same width, so later positions never move.
  std::string out(picture);
  std::size_t i = 0;
  while (i < picture.size()) {
    char letter = picture[i];
    std::size_t run = i;
    while (run < picture.size() && picture[run] == letter) ++run;
    std::size_t n = run - i;
    if (letter == 'C' || letter == 'Y' || letter == 'M' || letter == 'D') {
      std::string field;
      if (!ok) {
        field.assign(n, ' ');
      } else if (letter == 'M' && n >= 3) {
        // "MMM" cuts "January" to "Jan", and a longer run pads the name with blanks.
        field = monthNames[m - 1];
        field.resize(n, ' ');
      } else {
        // C is the century, y / 100. Four or more Y give the whole year and fewer give the last
        // two digits. Digits are zero-padded on the left and the last n are kept: 2005 with "YY"
        // gives "05", and day 7 with "DDD" gives "007".
        long value = letter == 'C' ? y / 100 : letter == 'Y' ? (n >= 4 ? y : y % 100) : letter == 'M' ? m : d;
        std::string digits = std::to_string(value);
        if (digits.size() < n) digits.insert(0, n - digits.size(), '0');
        field = digits.substr(digits.size() - n);
      }
      out.replace(i, n, field);
    }
    i = run;
  }
  return out;
}

double date4parse(std::string_view text, std::string_view picture) {
  if (blank(text)) return 0;
  long century = -1, year = 0, month = 0, day = 0;
  int yearDigits = 0;
  std::size_t i = 0;
  while (i < picture.size()) {
    char letter = picture[i];
    std::size_t run = i;
    while (run < picture.size() && picture[run] == letter) ++run;
    if (letter == 'C' || letter == 'Y' || letter == 'M' || letter == 'D') {
      if (letter == 'M' && run - i >= 3) {
        // a month name, or enough of it to tell (at least three letters)
        std::string name;
        for (std::size_t p = i; p < run && p < text.size(); ++p)
          if (text[p] != ' ') name += static_cast<char>(std::toupper(static_cast<unsigned char>(text[p])));
        month = 0;
        for (int k = 0; k < 12 && name.size() >= 3; ++k) {
          std::string full(monthNames[k]);
          for (char& c : full) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
          // At least three letters are needed, which is enough to tell every month apart: "jun"
          // matches June, while "Ju" is refused.
          if (full.compare(0, name.size(), name) == 0) month = k + 1;
        }
        if (month == 0) return -1;
      } else {
        long value = 0;
        for (std::size_t p = i; p < run; ++p) {
          // Blanks inside a field, and positions past the end of the text, are skipped, so " 7"
          // reads as 7.
          char c = p < text.size() ? text[p] : ' ';
          if (c == ' ') continue;
          if (c < '0' || c > '9') return -1;
          value = value * 10 + (c - '0');
        }
        if (letter == 'C') century = value;
        if (letter == 'Y') {
          year = value;
          yearDigits = static_cast<int>(run - i);
        }
        if (letter == 'M') month = value;
        if (letter == 'D') day = value;
      }
    }
    i = run;
  }
  // Without four year digits, the century comes from the C run or is 19. "99" read with "YY" gives
  // 1999, and "2099" read with "CCYY" gives 2099.
  long fullYear = yearDigits >= 4 ? year : (century >= 0 ? century : 19) * 100 + year;
  if (!valid(static_cast<int>(fullYear), static_cast<int>(month), static_cast<int>(day)) || fullYear > 9999) return -1;
  return date4daysOf(static_cast<int>(fullYear), static_cast<int>(month), static_cast<int>(day));
}
