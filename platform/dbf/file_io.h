#pragma once
// Small POSIX file helpers of the table engine: whole reads and writes at an
// offset, case-insensitive lookup of existing files, and whole-file
// replacement through a temporary file renamed into place.
#include <cstddef>
#include <cstdint>
#include <string>

namespace dbf {

bool readFully(int fd, std::uint64_t offset, void* buf, std::size_t n);
bool writeFully(int fd, std::uint64_t offset, const void* buf, std::size_t n);
std::uint64_t fileSizeOf(int fd);
bool fileExists(const std::string& path);

// path when it exists; otherwise the existing file whose path equals it
// without regard to ASCII case (any component); empty when none.
std::string findFileNoCase(const std::string& path);

// The path with its extension replaced by ext (ext given with its dot).
std::string replaceExtension(const std::string& path, const std::string& ext);

// A temporary file beside target (same directory), created exclusively.
// Returns the descriptor (or -1) and sets tempPath.
int createTempBeside(const std::string& target, std::string& tempPath);
// fsyncs fd and renames tempPath over target (then flushes the directory,
// which no longer decides the result). On failure removes tempPath.
bool commitTemp(int fd, const std::string& tempPath, const std::string& target);
// The same for a temporary file that another writer (the engine's
// d4create and appends) has written and closed.
bool commitTempFile(const std::string& tempPath, const std::string& target);

}  // namespace dbf
