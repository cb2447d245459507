#pragma once
// Cutting a result table into pages of a fixed number of rows. The page
// table lists the pages (SA01 the key 100000000 + page number, SA02 "第n分页",
// STAT blank); the result gets blank rows at its end up to a whole number of
// pages, and field 1 of each of its rows the key of its page. Both files are
// written beside their targets and renamed in together, so that a crash
// never leaves half a result.
#include <QString>

#include <string>

namespace quelvora {

// The most rows per page the settings dialog offers. The browser pages any
// stored value from 1 up (the registry's field holds five digits).
inline constexpr int kMaxPageRows = 40;

// The page key of page p (from 1).
std::string pageKey(long page);

// Builds selePath anew and makes totalPath paged by rowsPerPage (at least
// 1). A result already paged so is left untouched. False with why when the
// result cannot be opened, has no room for the key in field 1, or a file
// cannot be written; both files are then as before.
bool buildResultPages(const std::string& totalPath, const std::string& selePath, int rowsPerPage, QString& why);

}  // namespace quelvora
