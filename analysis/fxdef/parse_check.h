#pragma once
// Compiling a typed expression over a data file only to check it: a failure
// is shown with the formula engine's own message.
#include <string>

namespace quelvora {

// 1 when text compiles over the file at path; false after the engine's
// message (or a message naming the file when it cannot be opened).
bool parsesOverFile(const std::string& path, const std::string& text);

// A computed item's formula over the box's classification variables
// (<boxPath>IVAR.DBF).
bool parsesOverClassVariables(const std::string& boxPath, const std::string& text);

}  // namespace quelvora
