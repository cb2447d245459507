#pragma once
// Writes a whole file so that a failure never leaves half of it: the bytes go
// to a temporary file beside the target, which is then renamed into place.
#include <cstdint>
#include <span>
#include <string>

// True when the file now holds exactly `bytes`; on failure the target is as
// it was and `error` (when given) receives the system's error text.
bool replaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);
