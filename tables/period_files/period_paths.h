#pragma once
// Where a table's period files lie: the data directory, the table code, the
// period written with two digits. Table codes and periods come from data
// (the table list, another year's list, packages), so each is checked before
// it becomes part of a path; a bad one gives no path at all.
#include <optional>
#include <string>
#include <string_view>

// The period in decimal with a leading "0" for a single digit ("05", "12";
// "00" is the yearly report). Empty for a period outside 0..99.
std::string periodText(int period);

// "<root><code>/<pp>/" (root ends with "/"), with existing parts found
// without regard to case; an interrupted commit found there is finished or
// rolled back first (the operator is told). None when the code is not a table code, the period
// is outside 0..99, or the result would leave root.
std::optional<std::string> periodDirOf(const std::string& root, std::string_view code, int period);

// The period directory followed by a file name (a plain name only).
std::optional<std::string> periodFileOf(const std::string& root, std::string_view code, int period,
                                        std::string_view name);
