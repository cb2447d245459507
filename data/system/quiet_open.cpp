/*
 * Opens DBF tables through a Code4 without leaving an error behind: every failure closes what was
 * opened and clears the settings' error code, so later calls on the same settings are not refused.
 */
#include "data/system/quiet_open.h"

#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"

Data4* openOrNone(Code4& settings, const std::string& path) {
  Data4* data = d4open(settings, path.c_str());
  // A handle can come back even though the open set an error; it is then closed and counted as a
  // failure.
  if (!data || settings.errorCode < 0) {
    if (data) d4close(data);
    error4set(&settings, 0);
    return nullptr;
  }
  return data;
}

Data4* openQuietly(Code4& settings, const std::string& path) {
  settings.autoOpen = 0;
  settings.errOpen = 0;
  settings.errOff = 1;
  if (!os::fileExists(path)) return nullptr;
  return openOrNone(settings, path);
}

long recordCountOf(Code4& settings, const std::string& path) {
  const int errOpen = settings.errOpen;
  settings.errOpen = 0;
  Data4* data = d4open(settings, path.c_str());
  settings.errOpen = errOpen;
  long n = 0;
  if (data && settings.errorCode >= 0) n = d4recCount(data);
  d4close(data);
  error4set(&settings, 0);
  return n;
}
