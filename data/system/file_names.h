#pragma once
// The table of standard file names, addressed by index everywhere: entries
// 0-9 are the number formats with 0-9 decimals, entry 10 the current data
// directory, 11-52 file names relative to the install, year or period
// directory. Names are spelt as they are created; existing files are found
// without regard to case.
#include <array>
#include <string>

inline constexpr int fileNameCount = 53;
extern std::array<std::string, fileNameCount> fileNameTable;

// Indexes of the entries the code names.
enum FileNameIndex : int {
  fnDataDir = 10,
  fnDvarTag = 11,
  fnYear = 12,
  fnReg = 13,
  fnSlist = 14,
  fnSsele = 15,
  fnMlist = 16,
  fnMsele = 17,
  fnSdata = 18,
  fnSdata1 = 19,
  fnMdata = 20,
  fnMdata1 = 21,
  fnTotal = 22,
  fnReport = 23,
  fnTotal1 = 24,
  fnReport1 = 25,
  fnIcode = 26,
  fnDvar = 27,
  fnIvar = 28,
  fnBetween = 29,
  fnTablist = 30,
  fnListAll = 31,
  fnTabStat = 32,
  fnTempTablist = 33,
  fnTempDvar = 34,
  fnTempSsele = 35,
  fnTempMsele = 36,
  fnTempFcol = 37,
  fnTempTll = 38,
  fnTempTl = 39,
  fnTempLz = 40,
  fnTempLz1 = 41,
  fnTempOdvar = 42,
  fnTempShuzhi = 43,
  fnTempInpuNote = 44,
  fnControl = 45,
  fnTempDvar1 = 46,
  fnTempParser = 47,
  fnTempFormula = 48,
  fnVttal = 49,
  fnVttal1 = 50,
  fnVmsele = 51,
  fnTempThisVar = 52,
};

// The current data directory (entry 10): install directory, "/", year, "/".
// Empty until the system record has been read successfully.
inline std::string& dataDir() { return fileNameTable[fnDataDir]; }
