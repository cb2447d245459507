/*
 * Converts Qt date-times to and from the buffer's "time;day" text. toTimeStamp and fromTimeStamp
 * map between QDateTime and the two numbers of MWTimeStamp. The MW-format functions write those
 * numbers as text and parse them back.
 */
#include "exchange/buffer/mw_date_format.h"

#include "exchange/buffer/mw_buffer_exception.h"

#include <limits>

namespace exchange {

namespace {

// Julian day of 1 January year 1, so that day gets day number 1 (Julian day minus this, plus 1).
qint64 dayOneJulian() { return QDate(1, 1, 1).toJulianDay(); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::int32_t readNumber(std::string_view text, std::size_t& pos) {
  std::int64_t n = 0;
  while (pos < text.size() && isDigit(text[pos])) {
    n = n * 10 + (text[pos++] - '0');
    // Checked after each digit, so a number past the int32 range raises before the int64 could
    // overflow.
    if (n > std::numeric_limits<std::int32_t>::max()) throw MWBufferException("Invalid date and time");
  }
  return std::int32_t(n);
}

}  // namespace

MWTimeStamp toTimeStamp(const QDateTime& value) {
  MWTimeStamp s;
  s.time = std::int32_t(value.time().msecsSinceStartOfDay());
  s.date = std::int32_t(value.date().toJulianDay() - dayOneJulian() + 1);
  return s;
}

QDateTime fromTimeStamp(const MWTimeStamp& stamp) {
  const QDate date = QDate::fromJulianDay(dayOneJulian() - 1 + stamp.date);
  // A time of a full day or more wraps within the day instead of moving the date.
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(stamp.time % 86400000));
}

std::string TimeStampToMWFormat(const MWTimeStamp& stamp) {
  return std::to_string(stamp.time) + ";" + std::to_string(stamp.date);
}

std::string DateTimeToMWFormat(const QDateTime& value) { return TimeStampToMWFormat(toTimeStamp(value)); }

MWTimeStamp TimeStampFromMWFormat(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  MWTimeStamp s;
  s.time = readNumber(text, pos);
  while (pos < text.size() && !isDigit(text[pos])) ++pos;
  s.date = readNumber(text, pos);
  return s;
}

QDateTime DateTimeFromMWFormat(std::string_view text) { return fromTimeStamp(TimeStampFromMWFormat(text)); }

}  // namespace exchange
