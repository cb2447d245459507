#pragma once
// The analysis-table registry of a data box, <box>/FXREG.DBF: one record
// per analysis table; each table owns the directory <box>/<TABNO>/. The
// functions here keep the registry and the directories in step: a
// directory is created, moved aside or removed only around a registry change
// that was written, and a failure puts both back as they were.
#include <array>
#include <functional>
#include <string>
#include <string_view>

class Code4;
class Data4;
struct FIELD4INFO;

namespace quelvora {

inline constexpr const char* kFxRegName = "FXREG.DBF";

// The four data sources in the order of the registration dialog.
struct DataSource {
  const char* text;    // UTF-8
  char digit;          // DSOURCE
  const char* prefix;  // TABNO prefix
};
extern const std::array<DataSource, 4> kDataSources;

// The prefix of the source (index 0..3) and the serial formatted "%4d" with
// blanks made "0", of which the first four characters are kept.
std::string makeTabNo(int sourceIndex, long serial);
// A table number, data source code or source table code that may name a
// directory: six characters A-Z or 0-9.
bool isTabNoName(std::string_view tabNo);

// Opens the table at path in settings, creating it with fields when it is
// missing; null (the settings' error cleared) when it cannot be opened or
// created, or when it lacks the field keyField.
Data4* openOrCreateTable(Code4& settings, const std::string& path, const FIELD4INFO* fields, const char* keyField);

// Opens <boxPath>FXREG.DBF in settings, creating it when missing; recalls
// every record and removes those with a blank TABNO (packing when any went).
// Null when the file cannot be opened or created.
Data4* openFxRegistry(Code4& settings, const std::string& boxPath);

// A field's text trimmed of blanks.
std::string fieldTrim(Data4* data, const char* name);

// Writes the registration of the current record. For a changed number or
// source (oldTabNo not blank and different) confirmRenumber is asked first;
// false from it leaves everything as it was and still gives 1. A renumbered
// record is blanked before the new values go in and its old directory goes
// away; a new table (and a renumbered one) gets its directory. 0 after a
// message when a name cannot name a directory or the disk refuses: the
// registry and the directories are then as before.
int writeRegistration(Data4* reg, const std::string& boxPath, const std::string& oldTabNo, bool isNew,
                      const std::string& newTabNo, const std::string& name, char sourceDigit,
                      const std::function<bool()>& confirmRenumber);

// Deletes the current record and its directory: the directory is moved aside,
// the record deleted and the file packed, then the directory removed. 0 after
// a message when either step fails (both stay).
int deleteRegisteredTable(Data4* reg, const std::string& boxPath);

}  // namespace quelvora
