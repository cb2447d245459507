/*
 * Reads the system record and prepares the data layer. initSysInfo replaces sysInfo on each call
 * and reads the year and then the level code. Only when all of that succeeds does it point dataDir
 * at the year directory. initSystem installs the formula engine first and opens the class
 * variables only after a successful read. It allocates the work buffer in either case.
 */
#include "data/system/system_info.h"

#include "data/formula/expr4_tag_engine.h"
#include "data/system/file_names.h"
#include "data/classify/ivar_construction.h"
#include "data/system/messages.h"
#include "data/system/process_values.h"
#include "data/system/quiet_open.h"
#include "platform/dbf/dbf.h"
#include "platform/os/name_checks.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"

#include <QString>
#include <algorithm>
#include <optional>

namespace {

// Function-local statics are created on first use, independent of the start order of other files'
// statics.
std::string& lastError() {
  static std::string e;
  return e;
}

std::string& helpFile() {
  static std::string h;
  return h;
}

// Field j of the first record of a system table, blanks removed at both
// ends; nullopt when the file is missing or cannot be read.
std::optional<std::string> firstRecordField(const std::string& path, int j) {
  Code4 settings;
  Data4* data = openQuietly(settings, path);
  if (!data) return std::nullopt;
  std::string value;
  // A table without records or with fewer than j fields gives an empty value, not nullopt. The
  // year check or the level default then decides.
  if (d4top(data) == 0 && j <= d4numFields(data)) value = text::trim(d4fieldJ(data, j)->str());
  code4close(&settings);
  return value;
}

SysInfo* fail(const std::string& message) {
  lastError() = message;
  dataDir().clear();
  return nullptr;
}

}  // namespace

const std::string& sysInitError() { return lastError(); }
const std::string& helpFilePath() { return helpFile(); }

SysInfo* initSysInfo() {
  lastError().clear();
  sysInfo = std::make_unique<SysInfo>();
  // The text is cut to instPathCapacity characters and trailing slashes are dropped, except a lone
  // "/". For example, "/opt/t4//" becomes "/opt/t4".
  std::string inst = os::slashPath(instPathBuffer.substr(0, std::min(instPathBuffer.size(), instPathCapacity)));
  while (inst.size() > 1 && inst.back() == '/') inst.pop_back();
  sysInfo->instPath = inst;
  if (inst.empty()) return fail("没有设置系统的安装目录。");

  const std::string sysini = makeBinPath("SYSINI.DBF");
  auto year = firstRecordField(sysini, 2);
  if (!year) return fail("系统文件" + sysini + "不存在或不能打开。");
  if (!os::isYear(*year)) return fail("系统文件" + sysini + "中的年度不对。");
  sysInfo->year = *year;

  const std::string reg = makeSysPath(fileNameTable[fnReg]);
  auto level = firstRecordField(reg, 3);
  if (!level) return fail("系统文件" + reg + "不存在或不能打开。");
  // An empty field keeps the default "B"; otherwise only the first character is kept, so "AB"
  // gives "A".
  if (!level->empty()) sysInfo->levelCode = level->substr(0, 1);

  const std::string yearDir = getYearDir();
  if (!os::dirExists(yearDir)) return fail("年度数据目录" + yearDir + "不存在。");
  dataDir() = os::resolveCase(yearDir);
  if (dataDir().back() != '/') dataDir() += '/';
  return sysInfo.get();
}

bool initSystem() {
  // Index keys, filters and conditions are compiled by the formula engine.
  installFormulaEngine();
  SysInfo* info = initSysInfo();
  if (info) classVariables().open();
  workBuffer.assign(workBufferSize, 0);
  if (!info) {
    showError(QString::fromStdString(sysInitError()));
    return false;
  }
  makeTempDir();
  helpFile() = makeSysPath("HELP/Tuvo5.hlp");
  return true;
}
