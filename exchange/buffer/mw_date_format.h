#pragma once
// The record buffer's date format: the milliseconds since midnight in
// decimal, a semicolon, and the day number in decimal, the day number
// counting days from 1 January of year 1 (that day being 1).
#include <QDateTime>
#include <cstdint>
#include <string>
#include <string_view>

namespace exchange {

struct MWTimeStamp {
  std::int32_t time = 0;  // milliseconds since midnight
  std::int32_t date = 0;  // day number, 1 = 1 January of year 1
  bool operator==(const MWTimeStamp&) const = default;
};

MWTimeStamp toTimeStamp(const QDateTime& value);
QDateTime fromTimeStamp(const MWTimeStamp& stamp);

std::string TimeStampToMWFormat(const MWTimeStamp& stamp);
std::string DateTimeToMWFormat(const QDateTime& value);
// Leading blanks skipped, digits read as the time, anything else skipped,
// digits read as the day number; missing parts read 0. A number too large
// for its part raises MWBufferException.
MWTimeStamp TimeStampFromMWFormat(std::string_view text);
QDateTime DateTimeFromMWFormat(std::string_view text);

}  // namespace exchange
