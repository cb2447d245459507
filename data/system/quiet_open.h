#pragma once
// Opening a table the program only consults (system tables, captions,
// status flags) without any message: a missing, unreadable or damaged file
// simply is not there.
#include <string>

class Code4;
class Data4;

// Opens path through settings as they stand (a failed open is reported
// when they say so). Null when it cannot be opened; the settings' error code
// is then cleared again, so that later work is not refused.
Data4* openOrNone(Code4& settings, const std::string& path);

// Switches off automatic index opening and every error report of settings,
// then opens path. Null when the file does not exist or cannot be opened;
// the settings' error code is then cleared again.
Data4* openQuietly(Code4& settings, const std::string& path);

// The records of a file, opened without an open-error message and closed
// again (0 when it cannot be opened); the settings are left as they were.
long recordCountOf(Code4& settings, const std::string& path);
