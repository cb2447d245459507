/*
 * Keeps each unit's rows in a period data file through the engine's Data4 calls, always matching a
 * unit by the trimmed text of field 1. The small helpers append, delete or look for one unit's
 * rows in an open file. syncUnitRows opens the file, reads every record into memory and sorts the
 * rows against the unit list into kept, dropped and missing ones. It then either deletes, packs
 * and appends in place, or rewrites the whole file through replaceDataFile or into a StagedFiles
 * entry.
 */
#include "tables/period_files/unit_rows.h"

#include "tables/period_files/staged_files.h"

#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// The wanted code is trimmed too in every comparison, so padding in the field never decides a
// match.
std::string codeOf(Data4* data) { return text::trim(d4fieldJ(data, 1)->str()); }

}  // namespace

// Each row starts blank, so the columns past the code and LN hold the engine's blank value; n of 0
// or less appends nothing and returns true.
bool appendUnitRows(Data4* data, const std::string& code, int n, bool withLn) {
  for (int ln = 1; ln <= n; ++ln) {
    if (d4appendStart(data, 0) < 0 || d4blank(data) < 0) return false;
    if (d4fieldJ(data, 1)->assign(code) < 0) return false;
    if (withLn && d4fieldJ(data, 2)->assignLong(ln) < 0) return false;
    if (d4append(data) < 0) return false;
  }
  return true;
}

long deleteUnitRows(Data4* data, const std::string& code) {
  const std::string wanted = text::trim(code);
  // Marks other than this unit's rows are kept aside, so that the pack only
  // removes the unit's rows.
  std::vector<long> otherMarks;
  long removed = 0;
  for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1)) {
    if (codeOf(data) == wanted) {
      if (d4delete(data) < 0) return -1;
      ++removed;
    } else if (d4deleted(data)) {
      otherMarks.push_back(d4recNo(data));
      d4recall(data);
    }
  }
  // Nothing was marked and nothing was recalled, so the file is left untouched.
  if (removed == 0 && otherMarks.empty()) return 0;
  // Record numbers after the pack: each kept mark moves up by the removed
  // records before it.
  std::vector<long> removedBefore;
  if (removed > 0) {
    std::vector<long> gone;
    for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1))
      if (d4deleted(data)) gone.push_back(d4recNo(data));
    // Example: removed records 2 and 5 and a kept mark on record 7 give 2 removed before it, so
    // after the pack record 5 is marked again.
    for (long rec : otherMarks) {
      long before = 0;
      for (long g : gone) before += g < rec;
      removedBefore.push_back(before);
    }
    if (d4pack(data) < 0) return -1;
  }
  for (std::size_t k = 0; k < otherMarks.size(); ++k) {
    const long rec = otherMarks[k] - (removedBefore.empty() ? 0 : removedBefore[k]);
    // Without a pack (removed 0) the recalled records are marked again at their old numbers.
    if (d4go(data, rec) == 0) d4delete(data);
  }
  return removed;
}

bool hasUnitRows(Data4* data, const std::string& code) {
  const std::string wanted = text::trim(code);
  for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1))
    if (codeOf(data) == wanted) return true;
  return false;
}

std::vector<std::string> unitCodesOf(Data4* list) {
  std::vector<std::string> codes;
  // The walk goes in record order with no tag selected, then restores the caller's tag and record
  // position, the position only when it still lies within the file.
  const long keep = d4recNo(list);
  const Tag4 tag = d4tagSelected(list);
  d4tagSelect(list, nullptr);
  for (int rc = d4top(list); rc == 0; rc = d4skip(list, 1)) codes.push_back(codeOf(list));
  d4tagSelect(list, tag);
  if (keep >= 1 && keep <= d4recCount(list)) d4go(list, keep);
  return codes;
}

RowSyncResult syncUnitRows(Code4& settings, const std::string& path, const std::vector<std::string>& units, int n,
                           bool withLn, const LossQuestion& askLoss, const std::function<void()>& progress,
                           StagedFiles* staged) {
  RowSyncResult result;
  // Without LN each unit owns exactly one record, whatever n was passed.
  if (!withLn) n = 1;
  Data4* data = d4open(settings, path.c_str());
  if (!data || settings.errorCode < 0) {
    d4close(data);
    result.failed = true;
    return result;
  }
  d4tagSelect(data, nullptr);
  const int fieldCount = d4numFields(data);
  // Values begin after the code, and after LN when there is one; a row holds values when any of
  // those fields is not blank.
  const int firstValue = withLn ? 3 : 2;

  struct Row {
    long rec;
    std::string code;
    long ln;
    bool hasValues;
  };
  std::vector<Row> rows;
  for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1)) {
    Row r{d4recNo(data), codeOf(data), withLn ? d4fieldJ(data, 2)->getLong() : 1, false};
    for (int j = firstValue; j <= fieldCount && !r.hasValues; ++j) r.hasValues = !valueIsBlank(d4fieldJ(data, j)->str());
    // A record already marked for deletion gets an empty code, so it goes to drop below and never
    // counts as lost data.
    if (d4deleted(data)) r.code.clear(), r.hasValues = false;  // an unfinished deletion
    rows.push_back(std::move(r));
    if (progress) progress();
  }

  const std::set<std::string> listed(units.begin(), units.end());
  // For every listed unit: the record of each LN (the first one), in the
  // order the units first appear.
  std::map<std::string, std::vector<long>> kept;  // unit -> record per LN (0 = none)
  std::vector<std::string> order;
  std::vector<long> drop;
  long lostValues = 0, lostRecords = 0;
  bool outOfOrder = false;
  std::map<std::string, long> lastLn;
  for (const Row& r : rows) {
    if (r.code.empty() || !listed.count(r.code)) {
      drop.push_back(r.rec);
      continue;
    }
    // The LN slot vector is created only the first time a unit is seen, and that moment fixes the
    // unit's place in order.
    auto [it, fresh] = kept.try_emplace(r.code, std::vector<long>(n, 0));
    if (fresh) order.push_back(r.code);
    // Example with n 3: unit A's rows with LN 1, 2, 2, 5 keep the first LN 2; the second LN 2 and
    // LN 5 are dropped and count as lost only when they hold values.
    if (r.ln < 1 || r.ln > n || it->second[r.ln - 1] != 0) {
      drop.push_back(r.rec);
      if (r.hasValues) ++lostRecords, ++lostValues;
      continue;
    }
    it->second[r.ln - 1] = r.rec;
    long& last = lastLn[r.code];
    // Each kept LN must follow the previous kept LN of the same unit; the sequence 1, 3, 2 sets
    // outOfOrder at 3 and forces the rewrite.
    if (r.ln != last + 1) outOfOrder = true;
    last = r.ln;
  }
  for (const auto& [code, recs] : kept)
    for (long rec : recs)
      if (rec == 0) outOfOrder = true;  // an incomplete unit

  std::vector<std::string> missing;
  for (const std::string& u : units)
    if (!kept.count(u) && std::find(missing.begin(), missing.end(), u) == missing.end()) missing.push_back(u);
  for (std::size_t k = 0; k < missing.size() && progress; ++k) progress();

  // With nothing to drop, add or reorder, the file is closed unchanged and every flag of the
  // result stays false.
  if (drop.empty() && missing.empty() && !outOfOrder) {
    d4close(data);
    return result;
  }
  // Only dropped rows of listed units that hold values can bring the question; rows of unlisted
  // units go without it.
  if (lostRecords > 0 && askLoss && !askLoss(path, lostValues, lostRecords)) {
    d4close(data);
    result.declined = true;
    return result;
  }

  bool ok = true;
  // The in-place path leaves the kept rows where they are and appends the units without rows after
  // them.
  if (!outOfOrder && !staged) {
    // The rows in place are complete and in order: remove what goes, append
    // the rows of the units that have none.
    if (!drop.empty()) {
      for (long rec : drop) ok = ok && d4go(data, rec) == 0 && d4delete(data) >= 0;
      ok = ok && d4pack(data) >= 0;
    }
    for (const std::string& u : missing) ok = ok && appendUnitRows(data, u, n, withLn);
    ok = d4close(data) >= 0 && ok;
  } else {
    // Rewrite: each unit's rows together, LN 1..n, blank rows where one was
    // missing.
    const Field4info fields(*data);
    // Every field text is copied into memory before the file is closed, because the rewrite
    // replaces the very file it was read from.
    std::vector<std::vector<std::string>> values(rows.size() + 1);
    std::map<long, std::size_t> index;
    for (std::size_t k = 0; k < rows.size(); ++k) index[rows[k].rec] = k;
    for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1))
      for (int j = 1; j <= fieldCount; ++j) values[index[d4recNo(data)]].push_back(d4fieldJ(data, j)->str());
    d4close(data);
    // fill writes the kept units in first-appearance order with LN 1..n each, copying a kept
    // record or writing a blank row with code and LN for a gap, then appends the units that had no
    // rows; the first failed write returns false.
    const auto fill = [&](Data4* fresh) {
      for (const std::string& u : order)
        for (int ln = 1; ln <= n; ++ln) {
          const long rec = kept[u][ln - 1];
          if (d4appendStart(fresh, 0) < 0 || d4blank(fresh) < 0) return false;
          if (rec == 0) {
            if (d4fieldJ(fresh, 1)->assign(u) < 0) return false;
            if (withLn && d4fieldJ(fresh, 2)->assignLong(ln) < 0) return false;
          } else {
            const auto& v = values[index[rec]];
            for (int j = 1; j <= fieldCount; ++j)
              if (d4fieldJ(fresh, j)->assign(v[j - 1]) < 0) return false;
          }
          if (d4append(fresh) < 0) return false;
        }
      for (const std::string& u : missing)
        if (!appendUnitRows(fresh, u, n, withLn)) return false;
      return true;
    };
    // With staged, the new content goes into the staged file and the target changes only when the
    // caller commits.
    Data4* fresh = staged ? staged->stage(path, fields) : nullptr;
    ok = staged ? fresh && fill(fresh) : replaceDataFile(settings, path, fields, fill);
  }
  // changed and failed are opposites on this path; declined stays false.
  result.changed = ok;
  result.failed = !ok;
  return result;
}
