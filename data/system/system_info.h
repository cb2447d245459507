#pragma once
// The system record: install directory, working year and the installation's
// level code, read at start-up from BIN/SYSINI.DBF (field 2: the year) and
// BIN/REG.DBF (field 3: the level code) under the install directory; and the
// path builders every part of the program uses.
#include <memory>
#include <string>
#include <string_view>

struct SysInfo {
  std::string sysTag = "T4";
  std::string instPath;        // install directory, from instPathBuffer
  std::string year;            // working year (4 digits); empty until read
  std::string sysNo = "1";
  std::string sysGrade = "B";
  std::string levelCode = "B";  // "A" is the top (ministry) level
  std::string edition = "TUVO401A";
  std::string workDir;          // the analysis control's work directory (empty in ZEMB)
};

// The process-wide record; null before initSysInfo.
extern std::unique_ptr<SysInfo> sysInfo;

// Creates the record from instPathBuffer and the two system tables and sets
// the data directory. Returns the record, or null when a system table is
// missing, cannot be read or holds no valid year; the data directory is then
// left empty (never a directory that does not exist) and sysInitError()
// tells what is wrong.
SysInfo* initSysInfo();
// What the last initSysInfo found wrong (empty after success).
const std::string& sysInitError();

// The data layer's start-up: the system record, the shared work buffer, the
// year's TEMP directory and the help file. False when the system record could
// not be read; the reason has then been shown in the error box and the
// caller must not go on.
bool initSystem();
// The help file set by initSystem.
const std::string& helpFilePath();

std::string getSysPath();      // install directory
std::string getYear();         // working year
std::string getLevelCode();
char getUnitLevel();           // first character of the level code

// Paths ("\" in names becomes "/"; existing files are found without regard
// to case, a new file gets the name as spelt).
std::string getYearDir();                       // <install>/<year>/
std::string makeYearPath(std::string_view name);  // <install>/<year>/<name>
std::string makeSysPath(std::string_view name);   // <install>/<name>
std::string makeBinPath(std::string_view name);   // <install>/BIN/<name>
std::string getFXDir();                          // <install>/<year>/FX/
// Creates <install>/<year>/TEMP; an existing directory is no error. False
// when it cannot be created or there is no year.
bool makeTempDir();
