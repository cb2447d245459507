#pragma once
// Small DBF fixtures built and read through the program's own table engine.
// Header-only, so that only the test programs that use it link the engine.
#include "platform/dbf/dbf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

struct DbfField {
  std::string name;
  char type = 'C';
  int len = 10;
  int dec = 0;
};

// One record: its field texts in field order ("" = blank), and whether it
// carries the deletion mark.
struct DbfRecord {
  std::vector<std::string> values;
  bool deleted = false;
};

// Creates (or replaces) a DBF with the fields and records given. Texts are
// assigned as they stand: numbers are written as text into numeric fields, so
// a fixture can hold leading blanks or blanks exactly as another program would.
inline void writeDbf(const std::string& path, const std::vector<DbfField>& fields,
                     const std::vector<DbfRecord>& records) {
  Code4 settings;
  settings.safety = 0;
  settings.errOpen = 0;
  Field4info info;
  for (const auto& f : fields) info.add(f.name.c_str(), f.type, f.len, f.dec);
  Data4* data = d4create(settings, path.c_str(), info);
  ASSERT_NE(data, nullptr) << path;
  for (const auto& r : records) {
    d4appendStart(data, 0);
    d4blank(data);
    for (std::size_t j = 0; j < r.values.size() && j < fields.size(); ++j)
      d4fieldJ(data, static_cast<int>(j) + 1)->assign(r.values[j]);
    d4append(data);
    if (r.deleted) d4delete(data);
  }
  ASSERT_EQ(d4close(data), 0);
}

// Shorthand: records without deletion marks.
inline void writeDbf(const std::string& path, const std::vector<DbfField>& fields,
                     const std::vector<std::vector<std::string>>& rows) {
  std::vector<DbfRecord> records;
  for (const auto& r : rows) records.push_back({r, false});
  writeDbf(path, fields, records);
}

// Every record in record order, with raw field texts (blank-padded as stored).
inline std::vector<DbfRecord> readDbf(const std::string& path) {
  std::vector<DbfRecord> out;
  Code4 settings;
  settings.errOpen = 0;
  Data4* data = d4open(settings, path.c_str());
  EXPECT_NE(data, nullptr) << path;
  if (!data) return out;
  const int n = d4numFields(data);
  for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1)) {
    DbfRecord r;
    for (int j = 1; j <= n; ++j) r.values.push_back(d4fieldJ(data, j)->str());
    r.deleted = d4deleted(data) != 0;
    out.push_back(std::move(r));
  }
  d4close(data);
  return out;
}

}  // namespace testsupport
