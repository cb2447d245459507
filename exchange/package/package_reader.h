#pragma once
// Reading a package image: its trailer and directory, checked before anything
// is trusted, and extraction of single members. Every entry must lie inside
// the member region, carry a plain file name (no directory part, no "..", no
// drive) and, where given, a valid table code, year and period; the count
// must fit between the members and the trailer. A damaged image is refused
// whole, before any member is written.
#include "exchange/package/pack_entry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace package {

struct PackageDirectory {
  packTrailer trailer;
  std::vector<packEntry> entries;
  std::int64_t imageSize = 0;
};

// Checks and reads the trailer of an image of imageSize bytes from its last
// 423 bytes; false with the reason in why.
bool parseTrailer(const std::uint8_t* trailerBytes, std::int64_t imageSize, packTrailer& trailer,
                  std::string& why);
// Checks and reads count entries from their bytes (76 each).
bool parseDirectory(const std::uint8_t* directoryBytes, int count, std::int64_t imageSize,
                    std::vector<packEntry>& entries, std::string& why);
// Checks one entry against an image whose directory starts at memberEnd.
bool checkEntry(const packEntry& entry, std::int64_t memberEnd, std::string& why);
// Both of the above on a whole image held in memory.
bool parsePackageImage(const std::uint8_t* image, std::size_t size, PackageDirectory& out,
                       std::string& why);

class PackageReader {
 public:
  // Opens the image and reads its trailer and directory. A missing file or a
  // damaged image gives false; unless quiet, a damaged one is refused with
  // the beep and "数据包已损坏,不能解包!".
  bool open(const std::string& imagePath, bool quiet = false);

  const packTrailer& trailer() const { return dir_.trailer; }
  const std::vector<packEntry>& entries() const { return dir_.entries; }
  const std::string& why() const { return why_; }

  // Copies member index into targetPath (replacing it only when the whole
  // member was copied), in blocks of 8192 bytes through the shared work
  // buffer. False when the index is out of range or a read or write failed.
  bool extract(std::size_t index, const std::string& targetPath);

  // Writes the directory again with the given entries (the year and period
  // repair); the members and the trailer stay as they are. The image is
  // replaced whole or not at all. The entries must pass the same checks and
  // be as many as before.
  bool rewriteDirectory(const std::vector<packEntry>& entries);

 private:
  std::string path_;
  PackageDirectory dir_;
  std::string why_;
};

}  // namespace package
