/*
 * Builds a package image in order: create() opens it, addMember() appends each source file's bytes
 * at the running offset and records its entry, and finish() writes all entries followed by the
 * trailer, then commits. The first failure sets failed_, which makes later addMember() calls
 * return failed and finish() discard the image; only create() clears it.
 */
#include "exchange/package/package_writer.h"

#include "data/system/process_values.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace {
constexpr std::int64_t blockSize = 8192;

char* sharedBlock() {
  // Refills the buffer with workBufferSize zero bytes only when it holds fewer than blockSize
  // bytes; otherwise it is reused as it stands, contents and all.
  if (workBuffer.size() < static_cast<std::size_t>(blockSize)) workBuffer.assign(workBufferSize, 0);
  return workBuffer.data();
}
}  // namespace

std::int64_t CopyFileToPackage(os::AtomicFile& image, CFILE& source) {
  const std::int64_t size = source.size();
  // Copying starts from the beginning whatever the file's position was; a failed seek gives -1.
  if (size < 0 || source.seek(0, 0) != 0) return -1;
  char* block = sharedBlock();
  std::int64_t copied = 0;
  while (copied < size) {
    // A 20000-byte source goes as 8192, 8192 and 3616 bytes; a short read of any block returns -1
    // at once.
    const std::int64_t want = std::min(blockSize, size - copied);
    if (source.read(block, want) != want) return -1;
    if (!image.write(std::string_view(block, static_cast<std::size_t>(want)))) return -1;
    copied += want;
  }
  return copied;
}

PackageWriter::PackageWriter(std::string imagePath) : image_(std::move(imagePath)) {}

bool PackageWriter::create() {
  offset_ = 0;
  entries_.clear();
  failed_ = !image_.open();
  return !failed_;
}

PackageWriter::Added PackageWriter::addMember(packEntry entry, const std::string& sourcePath,
                                              bool dataMember) {
  if (failed_) return Added::failed;
  // Only data members count against maxEntries, and this refusal leaves failed_ unset, so the
  // image stays usable.
  if (dataMember && entries_.size() >= static_cast<std::size_t>(package::maxEntries)) return Added::limit;
  entry.offset = static_cast<std::int32_t>(offset_);
  entry.length = 0;
  CFILE source;
  if (source.openReadOnly(sourcePath) == 0) {
    const std::int64_t size = source.size();
    // Offsets and lengths are 32-bit signed in the directory.
    if (size < 0 || offset_ + size > std::numeric_limits<std::int32_t>::max()) {
      failed_ = true;
      return Added::failed;
    }
    const std::int64_t copied = CopyFileToPackage(image_, source);
    if (copied != size) {
      failed_ = true;
      return Added::failed;
    }
    entry.length = static_cast<std::int32_t>(copied);
    offset_ += copied;
  }
  // Also pushed when the source did not open, at the current offset with length 0.
  entries_.push_back(std::move(entry));
  return Added::added;
}

bool PackageWriter::finish(packTrailer trailer) {
  if (failed_ || entries_.empty()) {
    discard();
    return false;
  }
  // Directory and trailer go out in one write: entries packed back to back in the order they were
  // added, the trailer last.
  std::string tail(entries_.size() * package::entrySize + package::trailerSize, '\0');
  auto* out = reinterpret_cast<std::uint8_t*>(tail.data());
  for (const auto& e : entries_) {
    package::writeEntry(e, out);
    out += package::entrySize;
  }
  trailer.count = static_cast<std::int16_t>(entries_.size());
  package::writeTrailer(trailer, out);
  if (!image_.write(tail) || !image_.commit()) {
    failed_ = true;
    discard();
    return false;
  }
  return true;
}

void PackageWriter::discard() {
  image_.discard();
  failed_ = true;
}
