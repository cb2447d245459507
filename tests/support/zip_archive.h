#pragma once
// Zip archives for the remote-analysis tests and the stand-in server: an
// archive made from named entries, and the entries of a directory tree.
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;  // name, bytes ("" bytes + "/" name: a directory)

// The archive's bytes (deflated entries, names stored as given).
std::string makeZip(const ZipEntries& entries);

// Every file below dir, named prefix + its path relative to dir ("/"
// separators), in name order.
ZipEntries treeEntries(const std::string& dir, const std::string& prefix);

}  // namespace testsupport
