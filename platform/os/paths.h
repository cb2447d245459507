#pragma once
// Paths. Names are spelled with "\" in the program's own texts and data; here
// they become "/" paths. Data directories come from Windows installations, so
// existing files and directories are found without regard to ASCII case.
#include <optional>
#include <string>
#include <string_view>

namespace os {

// "\" becomes "/"; nothing else changes.
std::string slashPath(std::string_view path);

// dir and name joined with exactly one "/" between them (either may be empty).
std::string joinPath(std::string_view dir, std::string_view name);

// Resolves every component of path against the disk: a component that exists
// exactly as spelled is kept, otherwise the entry of its directory that equals
// it without regard to ASCII case is taken (the first in byte order when
// several do). From the first component that matches nothing on, the rest is
// kept as spelled, so the result also names where a new file belongs.
// "\" separators are accepted; "." and ".." components are kept as they are.
std::string resolveCase(std::string_view path);

// resolveCase when the whole path names an existing entry, else nullopt.
std::optional<std::string> findExisting(std::string_view path);

// Existence tests through resolveCase.
bool fileExists(std::string_view path);  // a regular file (or a link to one)
bool dirExists(std::string_view path);   // a directory (or a link to one)

}  // namespace os
