#pragma once
// The control's environment: the process-wide texts the control form fills
// (base directory, data box, transcription year), the control's system
// record with its work directory, the check that a data box has been
// initialised, the working year and the data root the layout readers use,
// and the small path and text helpers of the control.
//
// The client work tree (<base> is QZStat in the user's home directory):
//   <base>/Remote                 work directory; the transcription archive
//   <base>/Remote/TEMP            scratch tables
//   <base>/Remote/<year>/         transcription layouts (the data root)
//   <base>/Remote/<box>/          one per data box: ICODE, IVAR, CONTROL,
//                                 SLIST, YEAR, FXREG; <year>/ as received;
//                                 <TABNO>/ per analysis table
#include <optional>
#include <string>
#include <string_view>

namespace quelvora {

// Process-wide texts of the control form.
extern std::string BaseDir;     // set when a log-on or an analysis initialisation is accepted
extern std::string CurDataBox;  // at most kMaxDataBox bytes
extern std::string GuoLuYear;   // the transcription year (4 digits)
extern std::string WinSysDir;   // where outside components are looked for

inline constexpr std::size_t kMaxDataBox = 79;

// The fixed base directory of the work tree.
std::string fixedBaseDir();
// A data box name can name a directory of the work tree: a plain name of at
// most kMaxDataBox bytes.
bool isDataBoxName(std::string_view box);

// Builds and publishes a new system record from BaseDir (year empty, work
// directory <base>/Remote) and creates <base>, <work> and <work>/TEMP when
// missing (failures are not reported).
void initRemoteSysInfo();
// initRemoteSysInfo, a new shared work buffer, and the classification
// variables loaded from <work>/<CurDataBox>/IVAR.DBF. 1 when loaded, else
// 0 after the message "环境未初始化,请运行分析初始化!".
int checkRemoteEnv();
inline constexpr const char* kEnvNotReadyText = "环境未初始化,请运行分析初始化!";

// The record's work directory; empty before initRemoteSysInfo.
std::string getWorkDir();
// Stores the year when text is exactly four ASCII digits (building the
// record first when there is none); the stored year, or nullopt.
std::optional<std::string> setYear(std::string_view text);
// The data root becomes <work>/<year>/.
void setYearDir();

// <work>/ and <work>/<name>.
std::string getWorkPath();
std::string makeWorkPath(std::string_view name);
// <work>/<box>/ of the current data box.
std::string boxDir();

// The length of text when it is all ASCII digits, else 0 (0 for "").
int isDigitString(std::string_view text);
// The text without blanks.
std::string stripBlank(std::string_view text);

}  // namespace quelvora
