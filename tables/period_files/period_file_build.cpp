/*
 * Creates or rebuilds a dBASE-style period data file to match a wanted field list. prepareFile
 * creates a missing file empty. For a present file, unless upkeep asks only for creation, it
 * compares field names; on a mismatch it maps each wanted field to an old field of the same name
 * and type, counts the values that would be lost and asks the caller. It then copies every record
 * into a new file. That file is either staged for the caller's joint commit or written through
 * replaceDataFile, which stages and commits on its own.
 */
#include "tables/period_files/period_file_build.h"

#include "tables/period_files/staged_files.h"

#include "platform/dbf/dbf.h"
#include "platform/dbf/number_text.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"

#include <vector>


// An empty text, or one made only of spaces, counts as blank.
bool valueIsBlank(const std::string& raw) { return raw.find_first_not_of(' ') == std::string::npos; }

// Only the field count and normalized names are compared, so a change of type or width alone
// leaves the file Ready.
bool fieldNamesMatch(Data4* data, const PeriodFields& wanted) {
  if (d4numFields(data) != static_cast<int>(wanted.size())) return false;
  for (int j = 1; j <= d4numFields(data); ++j)
    if (normalFieldName(d4fieldJ(data, j)->name()) != wanted[j - 1].name) return false;
  return true;
}

bool replaceDataFile(Code4& settings, const std::string& path, const Field4info& fields,
                     const std::function<bool(Data4* fresh)>& fill) {
  StagedFiles staged(settings);
  Data4* fresh = staged.stage(path, fields);
  // Short-circuits: commit runs only when staging and filling both succeeded.
  return fresh && fill(fresh) && staged.commit();  // a failure discards the new file
}

namespace {

struct Carry {
  int from = 0;  // field of the old file, 0 when the wanted field is new
};

// Whether a non-blank value of `from` can be written into a field of the
// wanted kind without losing anything.
bool fits(const Field4& from, const PeriodField& to) {
  // A number fits when its length and decimals are unchanged, or when formatNumber can render the
  // old value at the new length and decimals.
  if (to.type == 'N' || to.type == 'F') {
    if (from.len() == to.len && from.decimals() == to.dec) return true;
    return dbf::formatNumber(from.getDouble(), to.len, to.dec).has_value();
  }
  // Other types fit when the text without trailing spaces is no longer than the new width; for
  // example, "ABC  " fits a width of 3.
  return static_cast<int>(text::trimRight(from.str()).size()) <= to.len;
}

}  // namespace

FileResult prepareFile(Code4& settings, const std::string& path, const PeriodFields& wanted, FileUpkeep upkeep,
                       const LossQuestion& askLoss, StagedFiles* staged) {
  const Field4info info = toField4info(wanted);
  if (!os::fileExists(path)) {
    if (staged) return staged->stage(path, info) ? FileResult::Created : FileResult::Failed;
    // safety is set to 0 only around d4create and then restored.
    const int safety = settings.safety;
    settings.safety = 0;
    Data4* data = d4create(settings, path.c_str(), info);
    settings.safety = safety;
    // Failure means a null handle or a negative errorCode; d4close is called in either case.
    const bool ok = data && settings.errorCode >= 0;
    d4close(data);
    return ok ? FileResult::Created : FileResult::Failed;
  }
  if (upkeep == FileUpkeep::CreateWhenMissing) return FileResult::Ready;

  Data4* old = d4open(settings, path.c_str());
  if (!old || settings.errorCode < 0) {
    d4close(old);
    return FileResult::Failed;
  }
  if (fieldNamesMatch(old, wanted)) {
    d4close(old);
    return FileResult::Ready;
  }

  // Which old field feeds each wanted field: the same name and type.
  std::vector<Carry> carry(wanted.size());
  // Indexed from 1, like d4fieldJ. Each old field feeds at most one wanted field: the first wanted
  // field in order with the same name and type.
  std::vector<bool> oldCarried(d4numFields(old) + 1, false);
  for (std::size_t k = 0; k < wanted.size(); ++k)
    for (int j = 1; j <= d4numFields(old); ++j) {
      Field4* f = d4fieldJ(old, j);
      if (!oldCarried[j] && normalFieldName(f->name()) == wanted[k].name && f->type() == wanted[k].type) {
        carry[k].from = j;
        oldCarried[j] = true;
        break;
      }
    }

  // Count what cannot be carried: values of fields that go, and values a
  // narrower field no longer holds.
  long lostValues = 0, lostRecords = 0;
  // One pass over the records before anything is written; lostRecords counts the records with at
  // least one lost value.
  for (int rc = d4top(old); rc == 0; rc = d4skip(old, 1)) {
    long here = 0;
    for (int j = 1; j <= d4numFields(old); ++j)
      if (!oldCarried[j] && !valueIsBlank(d4fieldJ(old, j)->str())) ++here;
    for (std::size_t k = 0; k < wanted.size(); ++k) {
      if (!carry[k].from) continue;
      Field4* f = d4fieldJ(old, carry[k].from);
      if (!valueIsBlank(f->str()) && !fits(*f, wanted[k])) ++here;
    }
    lostValues += here;
    lostRecords += here > 0;
  }
  // With no loss, or with an empty question, the rebuild goes ahead unasked.
  if (lostValues > 0 && askLoss && !askLoss(path, lostValues, lostRecords)) {
    d4close(old);
    return FileResult::Declined;
  }

  const auto fill = [&](Data4* fresh) {
    for (int rc = d4top(old); rc == 0; rc = d4skip(old, 1)) {
      // Each old record becomes one blank new record, and only carried fields are assigned into
      // it.
      if (d4appendStart(fresh, 0) < 0 || d4blank(fresh) < 0) return false;
      for (std::size_t k = 0; k < wanted.size(); ++k) {
        if (!carry[k].from) continue;
        Field4* to = d4fieldJ(fresh, static_cast<int>(k) + 1);
        Field4* from = d4fieldJ(old, carry[k].from);
        // A value the new field cannot hold stays blank (counted above).
        if (valueIsBlank(from->str()) || !fits(*from, wanted[k])) continue;
        if (to->assignField(*from) < 0) return false;
      }
      if (d4append(fresh) < 0) return false;
      // The deletion mark is copied after the append, so deleted records stay deleted in the new
      // file.
      if (d4deleted(old)) d4delete(fresh);
    }
    return true;
  };
  // In the staged case, old is closed here, and the new file replaces path only when the caller
  // commits.
  Data4* fresh = staged ? staged->stage(path, info) : nullptr;
  const bool ok = staged ? fresh && fill(fresh) : replaceDataFile(settings, path, info, fill);
  d4close(old);
  return ok ? FileResult::Recreated : FileResult::Failed;
}
