/*
 * Holds the control's process-wide texts and builds the shared system record from BaseDir. The
 * path helpers build on the record's work directory, so they depend on initRemoteSysInfo having
 * run. checkRemoteEnv rebuilds that record and then loads the classification variables of the
 * current data box.
 */
#include "analysis/environment/remote_env.h"

#include "data/classify/ivar_construction.h"
#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/system_info.h"
#include "data/system/text_helpers.h"
#include "data/system/process_values.h"
#include "platform/os/base_dir.h"
#include "platform/os/name_checks.h"
#include "platform/os/paths.h"
#include "platform/ui/message_seam.h"

#include <sys/stat.h>

namespace quelvora {

std::string BaseDir;
std::string CurDataBox;
std::string GuoLuYear;
std::string WinSysDir;

std::string fixedBaseDir() { return os::qzstatBaseDir(); }

bool isDataBoxName(std::string_view box) { return os::isPlainName(box, kMaxDataBox); }

namespace {
// One level; an existing directory (or any failure) is left as it is.
void makeDir(const std::string& path) { ::mkdir(path.c_str(), 0777); }
}  // namespace

void initRemoteSysInfo() {
  auto rec = std::make_unique<SysInfo>();
  rec->instPath = BaseDir;
  makeDir(BaseDir);
  rec->workDir = os::joinPath(BaseDir, "Remote");
  makeDir(rec->workDir);
  makeDir(os::joinPath(rec->workDir, "TEMP"));
  // The record is filled in completely before it replaces sysInfo, and the previous record is
  // released only at this move.
  sysInfo = std::move(rec);
}

int checkRemoteEnv() {
  initRemoteSysInfo();
  workBuffer.assign(workBufferSize, 0);  // a new shared work buffer
  IVARConstruction& vars = classVariables();
  // The name check comes first, so openFile is never called for a name that fails it. A result
  // other than exactly 1 counts as not loaded.
  const bool loaded = isDataBoxName(CurDataBox) && vars.openFile(os::joinPath(boxDir(), "IVAR.DBF")) == 1;
  if (!loaded) {
    // Releasing the variables means a failed load leaves none of them in place.
    vars.release();
    ui::errorBeep();
    showInfo(QString::fromUtf8(kEnvNotReadyText));
    return 0;
  }
  return 1;
}

std::string getWorkDir() { return sysInfo ? sysInfo->workDir : std::string(); }

std::optional<std::string> setYear(std::string_view text) {
  if (!sysInfo) initRemoteSysInfo();
  // Only four all-digit characters pass: "1234" gives 4, "12" gives 2 and "12a4" gives 0. On
  // refusal the stored year is left unchanged.
  if (isDigitString(text) != 4) return std::nullopt;
  sysInfo->year = std::string(text);
  return sysInfo->year;
}

void setYearDir() { dataDir() = os::joinPath(getWorkDir(), getYear()) + "/"; }

std::string getWorkPath() { return getWorkDir() + "/"; }
std::string makeWorkPath(std::string_view name) { return os::joinPath(getWorkDir(), name); }
std::string boxDir() { return makeWorkPath(CurDataBox) + "/"; }

int isDigitString(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return 0;
  return static_cast<int>(text.size());
}

std::string stripBlank(std::string_view text) { return stripSpaces(text); }

}  // namespace quelvora
