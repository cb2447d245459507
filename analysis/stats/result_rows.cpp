/*
 * Locates the data rows of a result table through its LN field and restores the file's current
 * record afterwards through a scoped guard. countResultRows scans backwards for the last record
 * carrying data, and CountDataRows turns that into a first record and a count.
 * transcriptionDataRows scans forwards instead, picking records page by page.
 */
#include "analysis/stats/result_rows.h"

#include "platform/text/gb2312.h"

#include <algorithm>

namespace quelvora {

namespace {

// Puts the file back on the record it stood on.
class KeepRecord {
 public:
  // Remembers the current record; the destructor returns to it only if that number still lies
  // inside the file.
  explicit KeepRecord(Data4* data) : data_(data), rec_(d4recNo(data)) {}
  ~KeepRecord() {
    if (rec_ >= 1 && rec_ <= d4recCount(data_)) d4go(data_, rec_);
  }
  KeepRecord(const KeepRecord&) = delete;
  KeepRecord& operator=(const KeepRecord&) = delete;

 private:
  Data4* data_;
  long rec_;
};

}  // namespace

int countResultRows(Data4* data) {
  if (!data) return 0;
  const long count = d4recCount(data);
  // A one-record file counts without reading LN, even when it has no LN field.
  if (count == 1) return 1;
  const int ln = d4fieldNumber(data, "LN");
  if (ln < 1 || count < 1) return 0;
  KeepRecord keep(data);
  Field4* field = d4fieldJ(data, ln);
  // Scanning from the end passes over the blank-LN padding; a record that cannot be reached ends
  // the scan with 0.
  for (long rec = count; rec >= 1; --rec) {
    if (d4go(data, rec) != 0) break;
    if (field->getDouble() != 0) return static_cast<int>(rec);
  }
  return 0;
}

DataRows CountDataRows(Data4* data, bool haveTotal) {
  DataRows rows;
  rows.first = haveTotal ? 2 : 1;
  if (!data) return rows;
  const long available = std::max(0L, d4recCount(data) - (rows.first - 1));
  const long n = countResultRows(data) - (haveTotal ? 1 : 0);
  // Example: 10 records with a total row and the last nonzero LN on record 8 give n = 7 and
  // available = 9, so 7 rows from record 2.
  rows.count = static_cast<int>(std::clamp(n, 0L, available));
  return rows;
}

std::vector<long> transcriptionDataRows(Data4* data, const std::string& pageKey, bool periodTotals) {
  std::vector<long> rows;
  if (!data || d4numFields(data) < 1) return rows;
  const int ln = d4fieldNumber(data, "LN");
  if (ln < 1) return rows;
  KeepRecord keep(data);
  Field4* key = d4fieldJ(data, 1);
  Field4* carries = d4fieldJ(data, ln);
  const std::string page = text::trim(pageKey);
  const bool byPeriod = !page.empty();
  long total = 0;  // the page's 全年总计 row
  for (long rec = 1; rec <= d4recCount(data); ++rec) {
    if (d4go(data, rec) != 0) break;
    if (carries->getDouble() == 0) continue;
    if (byPeriod && text::trim(key->str()) != page) continue;
    if (byPeriod && periodTotals && total == 0 && rowLabel(data) == text::gbLiteral("全年总计")) {
      total = rec;
      continue;
    }
    rows.push_back(rec);
  }
  // No labelled total row was seen on the page, so the page's first data row is treated as its
  // total and dropped.
  if (byPeriod && periodTotals && total == 0 && !rows.empty()) rows.erase(rows.begin());
  return rows;
}

int goRecord(Data4* data, long rec) {
  if (rec < 1 || rec > d4recCount(data)) return r4eof;
  return d4go(data, rec);
}

std::string rowLabel(Data4* data) {
  if (!data || d4numFields(data) < 2) return {};
  return text::trim(d4fieldJ(data, 2)->str());
}

}  // namespace quelvora
