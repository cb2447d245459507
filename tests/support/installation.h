#pragma once
// Builds a small installation on disk for tests and the demo: the install
// directory with BIN/SYSINI.DBF, BIN/REG.DBF and BIN/YEAR.DBF; the year
// directory with TABLIST.DBF, SLIST.DBF, MLIST.DBF, ICODE.DBF, IVAR.DBF,
// CONTROL.DBF, BETWEEN.DBF, TABSTAT.DBF and TEMP; for every table its
// directory with the report-definition files and one directory per period.
// All DBF files are written through the program's own table engine.
#include "support/rep_writer.h"

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct TableSpec {
  std::string code;  // 6 characters; the first letter is the frequency A/B/C/D
  std::string name;  // GB2312
  char baseKind = '2';
  char dataKind = '1';
  char kind5 = '1';
  char level = 'A';
  RepDefinition rep;
  std::optional<RepDefinition> ep;
};

struct IvarSpec {
  char letter;
  std::string name;      // GB2312
  int codeLength;
  std::string segments;  // e.g. "223"; blank for one segment
};

struct UnitSpec {
  std::string code;  // 9 characters
  std::string shortName;
  std::string fullName;
  std::vector<std::string> varCodes;  // one per classification variable
};

struct InstallationSpec {
  std::string year = "2002";
  std::string unitCode = "110000000";
  std::string unitName;   // GB2312
  char level = 'B';
  bool withSysini = true;
  bool withReg = true;
  // BIN/REG.DBF fields 4 to 9: area code, address, postcode, phone, fax,
  // contact (GB2312); missing ones stay blank.
  std::vector<std::string> unitDetails;
  std::vector<std::string> otherYears;  // further YEAR.DBF records
  std::vector<IvarSpec> ivars;
  std::vector<UnitSpec> baseUnits;
  std::vector<UnitSpec> compUnits;
  std::vector<TableSpec> tables;
  std::vector<std::string> betweenFormulas;
  // CONTROL.DBF rows: database name, caption.
  std::vector<std::pair<std::string, std::string>> captions;
};

// Number of periods of a table code's frequency letter (A 1, B 2, C 4, D 12).
int periodCount(const std::string& code);

struct Installation {
  std::string root;     // install directory
  std::string yearDir;  // root/<year>/
  std::string tableDir(const std::string& code) const { return yearDir + code + "/"; }
  std::string periodDir(const std::string& code, int period) const;
};

// Builds the installation under root (created when missing). Returns false
// when a file cannot be written.
bool buildInstallation(const std::string& root, const InstallationSpec& plan, Installation* out = nullptr);

// A sample with two classification variables, two base and one
// comprehensive unit, and a monthly and a quarterly table.
InstallationSpec sampleInstallation();

}  // namespace testsupport
