#pragma once
// Bringing one period file in line with the field list the table definition
// wants. A file that is missing is created empty. A present file whose
// fields differ (in number, or in a name at the same position; widths and
// types alone do not count) is re-created with the wanted fields: the
// records are carried over into a new file beside it, every field that
// stays (same name and type) keeps its value, and the new file is renamed
// over the old one only when all of it is written. When a value cannot be
// carried over (its field goes, changes type, or no longer holds it), the
// caller's question decides before anything changes; any failure leaves the
// old file as it was.
#include "tables/period_files/period_layouts.h"

#include <functional>
#include <string>

class Code4;
class Data4;
class StagedFiles;

enum class FileUpkeep {
  CreateWhenMissing,  // a present file is left alone
  MatchFields,        // a present file is re-created when its fields differ
};

enum class FileResult {
  Ready,      // present and left as it was
  Created,    // was missing, created empty
  Recreated,  // re-created with the wanted fields
  Declined,   // values would be lost and the question was answered no
  Failed,     // could not be opened, created or replaced (reported by the engine)
};

// Asked before values are lost: the file and how many non-blank values of
// how many records cannot be carried over. True goes on.
using LossQuestion = std::function<bool(const std::string& path, long values, long records)>;

// True when the open file has exactly the wanted number of fields and the
// same name at every position.
bool fieldNamesMatch(Data4* data, const PeriodFields& wanted);

// Brings the file at path in line with wanted; the settings object's
// switches decide whether the engine reports a failure. A question that is
// empty counts as yes. With staged, a created or re-created file is only
// staged there, for the caller to commit with others; without, it replaces
// path at once.
FileResult prepareFile(Code4& settings, const std::string& path, const PeriodFields& wanted, FileUpkeep upkeep,
                       const LossQuestion& askLoss, StagedFiles* staged = nullptr);

// Writes a whole new content for a data file through a file beside it, then
// renames it over path (and removes what is left beside it on failure). fill
// gets the new, empty file with the given fields and returns false to give
// up. True when path now holds the new content.
bool replaceDataFile(Code4& settings, const std::string& path, const Field4info& fields,
                     const std::function<bool(Data4* fresh)>& fill);

// The raw texts of a record's fields that a re-creation or a rewrite carries.
bool valueIsBlank(const std::string& raw);
