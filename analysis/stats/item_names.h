#pragma once
// The names of the column items of the table a result view shows, from the
// current table definition (in analysis mode its column list is the
// analysis table's COL.DBF).
#include <string>
#include <vector>

namespace quelvora {

// The item names (GB2312, blanks removed), in item order; empty when there
// is no table definition or no column list. rereadRow: the definition first
// re-reads its current table row. The definition's lists are released again.
std::vector<std::string> resultItemNames(bool rereadRow);

}  // namespace quelvora
