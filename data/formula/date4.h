#pragma once
// Dates of the formula language: day numbers counted as the dBASE date
// functions count them (1 January 2000 is day 2451545, 0 the blank date),
// "CCYYMMDD" texts and texts laid out by a date picture.
#include <string>
#include <string_view>

// Day number of a "CCYYMMDD" text: 0 when it is blank, -1 when it is no date.
double date4days(std::string_view ccyymmdd);
// Day number of a calendar date (not checked).
double date4daysOf(int year, int month, int day);
// Year, month and day of a day number above 0; false for 0 or less.
bool date4split(double days, int& year, int& month, int& day);
// "CCYYMMDD" of a day number; 8 blanks for a day number of 0 or less.
std::string date4text(double days);
// The date laid out by the picture: C and Y take the century and year
// digits, M the month (three or more M the month's name), D the day; other
// characters are copied. Blank date letters for a day number of 0 or less.
std::string date4format(double days, std::string_view picture);
// The day number of a text laid out by the picture; 0 when it is blank,
// -1 when it is no date. Without century digits the 1900s are taken.
double date4parse(std::string_view text, std::string_view picture);
