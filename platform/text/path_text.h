#pragma once
// A file path as the operator reads it in a message. Paths are the file
// system's own bytes (the locale's encoding), not GB2312 texts from the data.
#include <QString>

#include <string>

namespace text {

inline QString pathText(const std::string& path) { return QString::fromLocal8Bit(path.c_str()); }

}  // namespace text
