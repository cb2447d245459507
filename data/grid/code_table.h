#pragma once
// A code table for a grid column, built from pairs of a stored code and the
// text shown for it (written in UTF-8, held in GB2312). The grid only points
// at the entries, so a table is made in place and kept as long as the grid
// shows it (usually for the whole program, as a static).
#include "data/grid/m_code.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class CodeTable {
 public:
  CodeTable(std::initializer_list<std::pair<const char*, const char*>> pairs);
  CodeTable(const CodeTable&) = delete;
  CodeTable& operator=(const CodeTable&) = delete;

  // The entries, ended by one whose code is null.
  m_Code* codes() { return entries_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<m_Code> entries_;
};

// The shown texts of a year's table list (TABLIST.DBF), columns 3 to 5: the
// base-table kind, the data kind and whether the table is reported upward.
m_Code* tableListCodes(int column);
