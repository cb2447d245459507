#pragma once
// Fixtures of one analysis table: its column items (COL.DBF) and a result
// table (Total.dbf) as the server computes it: SA01, the row name, LN,
// isDetail, then one numeric field per column item.
#include "analysis/fxdef/col_items.h"
#include "platform/dbf/dbf.h"
#include "support/dbf_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

// COL.DBF in tableDir (ending in "/") with n items 项目1.. of 2 decimals.
inline void writeColItems(const std::string& tableDir, int n) {
  std::filesystem::create_directories(tableDir);
  std::filesystem::remove(tableDir + "COL.DBF");
  Code4 settings;
  Data4* col = quelvora::openColFile(settings, tableDir);
  ASSERT_NE(col, nullptr);
  for (int i = 1; i <= n; ++i) {
    d4appendStart(col, 0);
    d4blank(col);
    d4field(col, "NAME")->assign("ITEM" + std::to_string(i));
    d4field(col, "YEAR")->assign("2002");
    d4field(col, "LEN")->assignDouble(12);
    d4field(col, "DEC")->assignDouble(2);
    d4field(col, "TIMES")->assignDouble(1);
    d4append(col);
  }
  d4close(col);
  code4close(&settings);
}

// Total.dbf's fields for n items.
inline std::vector<DbfField> resultFields(int items) {
  std::vector<DbfField> fields{{"SA01", 'C', 9}, {"ROWNAME", 'C', 40}, {"LN", 'N', 6}, {"ISDETAIL", 'C', 1}};
  for (int i = 1; i <= items; ++i) fields.push_back({"A" + std::to_string(i), 'N', 14, 2});
  return fields;
}

// rows result rows: row r (from 1) is named "ROW<r>", LN r, value of item c
// r * 10 + c.
inline void writeResultTable(const std::string& path, int items, int rows) {
  std::vector<std::vector<std::string>> records;
  for (int r = 1; r <= rows; ++r) {
    std::vector<std::string> rec{"", "ROW" + std::to_string(r), std::to_string(r), "1"};
    for (int c = 1; c <= items; ++c) rec.push_back(std::to_string(r * 10 + c));
    records.push_back(rec);
  }
  writeDbf(path, resultFields(items), records);
}

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testsupport
