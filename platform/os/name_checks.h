#pragma once
// Checks for names that come from data (table lists, packages, the server,
// formulas, the operator) before they become part of a path. A name that
// fails is refused by the caller with a message; it never reaches the disk.
#include <optional>
#include <string>
#include <string_view>

namespace os {

// A table code: exactly 6 characters, each A-Z or 0-9.
bool isTableCode(std::string_view code);
// A year: exactly 4 digits.
bool isYear(std::string_view year);
// A period directory name: exactly 2 digits ("00" is the yearly report).
bool isPeriod(std::string_view period);
// A unit code: exactly 9 printable ASCII characters, none of them a path
// separator, a blank or a character Windows names cannot hold (: * ? " < > |),
// and no "..".
bool isUnitCode(std::string_view code);

// The longest plain file name accepted by default (the file system's limit).
constexpr std::size_t kMaxNameLength = 255;

// A plain file name (a package member, a data-box name, an analysis-table
// number): 1 to maxLength bytes, no "/" or "\", no ":", no control byte
// (below 32 or 127), not "." and no "..". GB2312 bytes are allowed.
bool isPlainName(std::string_view name, std::size_t maxLength = kMaxNameLength);

// True when path, taken relative to base when it is not absolute, stays
// inside base (or is base itself): lexically, after "." and ".." are worked
// out, and again through the canonical forms of the parts that exist, so a
// link that points out of base is caught too. "\" separators are accepted.
bool staysInside(std::string_view base, std::string_view path);

// base + "/" + relative when the result stays inside base, else nullopt.
std::optional<std::string> joinInside(std::string_view base, std::string_view relative);

}  // namespace os
