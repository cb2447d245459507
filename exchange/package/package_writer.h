#pragma once
// Writing a package image: members appended one after the other, then the
// directory and the trailer. The image is written beside its place and only
// renamed in by finish(), so a stopped or failed build leaves no image.
#include "data/system/cfile.h"
#include "exchange/package/pack_entry.h"
#include "platform/os/atomic_file.h"

#include <cstdint>
#include <string>
#include <vector>

// Appends the whole of the open source file to the open image, in blocks of
// 8192 bytes through the shared work buffer. The number of bytes copied, or
// -1 when the source could not be read or the image not written.
std::int64_t CopyFileToPackage(os::AtomicFile& image, CFILE& source);

class PackageWriter {
 public:
  explicit PackageWriter(std::string imagePath);

  // Starts the image empty; false when it cannot be created.
  bool create();

  enum class Added {
    added,    // entry and bytes written
    limit,    // the directory is full (1023 entries): nothing added
    failed,   // the source could not be copied whole or the image not written
  };
  // Adds the file at sourcePath as a member described by entry (its offset
  // and length are filled here). A source that cannot be opened gets its
  // entry with length 0 and no bytes. Only data members are held to the
  // directory's room; the table list is always the first entry.
  Added addMember(packEntry entry, const std::string& sourcePath, bool dataMember = true);

  // Writes the directory and the trailer (its count set here) and renames
  // the image into place; false when anything failed (no image then).
  bool finish(packTrailer trailer);

  // Drops the image being written.
  void discard();

  const std::vector<packEntry>& entries() const { return entries_; }

 private:
  os::AtomicFile image_;
  std::int64_t offset_ = 0;
  std::vector<packEntry> entries_;
  bool failed_ = false;
};
