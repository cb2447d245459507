#pragma once
// Writing a file onto as many diskettes as it needs and rebuilding it from
// them. Each diskette of a drive letter gets one piece "NAME.PAK" (piece 1)
// or "NAME.P01" ... "NAME.P98" (pieces 2 to 99), starting with a 30-byte
// head (little-endian): marker "TUVO4" NUL-padded to 16 bytes, int16 piece
// number (99 on the last piece), int32 length of the data that follows,
// int32 length of the whole file, int32 set id shared by the pieces of one
// split.
#include "data/system/cfile.h"

#include <cstdint>
#include <string>

namespace diskette {
inline constexpr int headSize = 30;
inline constexpr int lastPiece = 99;
inline constexpr int blockSize = 8192;
// The piece extension of a piece number (1 "PAK", 2 "P01", ... 99 "P98").
std::string pieceExtension(int diskNo);
}  // namespace diskette

class fileToDisk {
 public:
  // 1 when the file was opened; 0 when it does not exist, cannot be read,
  // is too long for the head's fields, or its name cannot name a piece.
  int open(const std::string& path, char drive);
  // Writes the pieces; 1 when the whole file was written, 0 when stopped.
  int split();

  CFILE source;
  std::int64_t totalLength = 0;
  std::int64_t pieceLength = 0;
  std::int64_t remaining = 0;
  int diskNo = 1;
  char driveLetter = 'A';
  std::string srcName;  // the file's name without its extension
  int setId = 0;
};

class diskToFile {
 public:
  // 1 when the target can be written and the source path names a drive
  // letter and a file; 0 otherwise. The target is replaced only when the
  // whole file has been joined.
  int open(const std::string& targetPath, const std::string& sourcePath);
  // Reads the pieces; 1 when the file was rebuilt, 0 when stopped or when a
  // piece was wrong (the target then stays as it was).
  int join();

  std::string target;
  std::int64_t totalLength = 0;
  std::int64_t joined = 0;
  int diskNo = 1;
  char driveLetter = 'A';
  std::string srcName;
  int setId = 0;
};

// Split a file onto diskettes of the drive; 1 on success, 0 when nothing or
// not all of it was written.
int splitToDisks(const std::string& path, char drive);
// Rebuilds target from the pieces named after sourcePath's drive and name
// ("A:PACK.ZIP" or "A:\PACK.ZIP"); 1 when rebuilt, else 0.
int joinFromDisks(const std::string& targetPath, const std::string& sourcePath);
