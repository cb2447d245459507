/*
 * Holds the process-wide system record and builds paths from it. Without a record, the getters
 * give an empty install path and year and level code "B". The path builders join onto these and
 * let os::resolveCase find an existing file's spelling.
 */
#include "data/system/system_info.h"

#include "platform/os/paths.h"

#include <QDir>

std::unique_ptr<SysInfo> sysInfo;

std::string getSysPath() { return sysInfo ? sysInfo->instPath : std::string(); }
std::string getYear() { return sysInfo ? sysInfo->year : std::string(); }
std::string getLevelCode() { return sysInfo ? sysInfo->levelCode : std::string("B"); }
char getUnitLevel() {
  const std::string level = getLevelCode();
  return level.empty() ? 'B' : level[0];
}

std::string getYearDir() { return os::joinPath(getSysPath(), getYear()) + "/"; }

std::string makeYearPath(std::string_view name) {
  return os::resolveCase(getYearDir() + os::slashPath(name));
}

std::string makeSysPath(std::string_view name) {
  return os::resolveCase(os::joinPath(getSysPath(), os::slashPath(name)));
}

std::string makeBinPath(std::string_view name) {
  return os::resolveCase(os::joinPath(getSysPath(), "BIN/" + os::slashPath(name)));
}

std::string getFXDir() { return makeYearPath("FX/"); }

bool makeTempDir() {
  // Without an install directory or a year the path would not name a year directory, so nothing is
  // created.
  if (getYear().empty() || getSysPath().empty()) return false;
  const std::string dir = makeYearPath("TEMP");
  return QDir().mkpath(QString::fromStdString(dir));
}
