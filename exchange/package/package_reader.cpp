/*
 * Finds the trailer at the image's end, works out where the directory starts from its entry count,
 * and checks every entry before any member is used. parseTrailer, parseDirectory and checkEntry
 * serve both the in-memory parsePackageImage and PackageReader, which reads only the trailer and
 * directory bytes from disk. extract and rewriteDirectory reopen the file by path_ and stop when
 * its size differs from what open saw.
 */
#include "exchange/package/package_reader.h"

#include "data/system/cfile.h"
#include "data/system/messages.h"
#include "data/system/process_values.h"
#include "platform/os/atomic_file.h"
#include "platform/os/name_checks.h"
#include "platform/ui/message_seam.h"

#include <algorithm>
#include <string_view>

namespace package {

namespace {
constexpr std::int64_t blockSize = 8192;

char* sharedBlock() {
  // When the shared buffer holds fewer than 8192 bytes it is refilled with workBufferSize zeros;
  // copyOut uses no buffer of its own.
  if (workBuffer.size() < static_cast<std::size_t>(blockSize)) workBuffer.assign(workBufferSize, 0);
  return workBuffer.data();
}

// Copies length bytes from the image's current position to target.
bool copyOut(CFILE& image, std::int64_t length, os::AtomicFile& target) {
  char* block = sharedBlock();
  for (std::int64_t left = length; left > 0;) {
    // A 20000-byte member is copied as 8192, 8192 and 3616 bytes.
    const std::int64_t want = std::min(blockSize, left);
    if (image.read(block, want) != want) return false;
    if (!target.write(std::string_view(block, static_cast<std::size_t>(want)))) return false;
    left -= want;
  }
  return true;
}

std::int64_t directoryStart(std::int64_t imageSize, int count) {
  // A 10000-byte image with 3 entries has its directory at 10000 - 423 - 228 = 9349, which is also
  // where the member region ends.
  return imageSize - trailerSize - static_cast<std::int64_t>(entrySize) * count;
}
}  // namespace

bool parseTrailer(const std::uint8_t* bytes, std::int64_t imageSize, packTrailer& trailer,
                  std::string& why) {
  if (imageSize < trailerSize) {
    why = "image shorter than its trailer";
    return false;
  }
  trailer = readTrailer(bytes);
  // A count that is negative or zero is refused, including stored counts above 32767.
  if (trailer.count < 1) {
    why = "no directory entries";
    return false;
  }
  if (directoryStart(imageSize, trailer.count) < 0) {
    why = "directory larger than the image";
    return false;
  }
  return true;
}

bool checkEntry(const packEntry& e, std::int64_t memberEnd, std::string& why) {
  // The sum is taken in 64 bits, so offset + length cannot overflow; offset 9000 with length 400
  // ends at 9400 and fails against a member end of 9349.
  if (e.offset < 0 || e.length < 0 ||
      static_cast<std::int64_t>(e.offset) + e.length > memberEnd) {
    why = "member " + e.memberName + " lies outside the member region";
    return false;
  }
  // The name may become the last part of a path: a plain name only.
  if (!os::isPlainName(e.memberName, memberNameWidth - 1)) {
    why = "member name is not a plain file name";
    return false;
  }
  // An empty code, year or period is allowed, as in entry 0.
  if ((!e.tableCode.empty() && !os::isTableCode(e.tableCode)) ||
      (!e.year.empty() && !os::isYear(e.year)) || (!e.period.empty() && !os::isPeriod(e.period))) {
    why = "member " + e.memberName + " has an invalid table code, year or period";
    return false;
  }
  return true;
}

bool parseDirectory(const std::uint8_t* bytes, int count, std::int64_t imageSize,
                    std::vector<packEntry>& entries, std::string& why) {
  const std::int64_t memberEnd = directoryStart(imageSize, count);
  entries.clear();
  // Checked again because parseDirectory can be called without parseTrailer.
  if (count < 1 || memberEnd < 0) {
    why = "directory does not fit the image";
    return false;
  }
  entries.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    entries.push_back(readEntry(bytes + static_cast<std::size_t>(i) * entrySize));
    // The first bad entry clears all entries read so far, so callers never get a partial
    // directory.
    if (!checkEntry(entries.back(), memberEnd, why)) {
      entries.clear();
      return false;
    }
  }
  return true;
}

bool parsePackageImage(const std::uint8_t* image, std::size_t size, PackageDirectory& out,
                       std::string& why) {
  out = PackageDirectory{};
  const auto imageSize = static_cast<std::int64_t>(size);
  if (imageSize < trailerSize) {
    why = "image shorter than its trailer";
    return false;
  }
  if (!parseTrailer(image + size - trailerSize, imageSize, out.trailer, why)) return false;
  const std::int64_t start = directoryStart(imageSize, out.trailer.count);
  if (!parseDirectory(image + start, out.trailer.count, imageSize, out.entries, why)) return false;
  out.imageSize = imageSize;
  return true;
}

bool PackageReader::open(const std::string& imagePath, bool quiet) {
  path_ = imagePath;
  dir_ = PackageDirectory{};
  why_.clear();
  CFILE image;
  if (image.openReadOnly(imagePath) != 0) {
    why_ = "image cannot be opened";
    return false;
  }
  const std::int64_t size = image.size();
  // The seek must land exactly at the position and the whole buffer must arrive, so a short file
  // fails rather than leaving zero bytes in the buffer.
  auto readAt = [&image](std::int64_t at, std::vector<std::uint8_t>& bytes) {
    const auto n = static_cast<std::int64_t>(bytes.size());
    return at >= 0 && image.seek(at, 0) == at && image.read(bytes.data(), n) == n;
  };
  const bool ok = [&] {
    std::vector<std::uint8_t> bytes(trailerSize);
    if (size < trailerSize) {
      why_ = "image shorter than its trailer";
      return false;
    }
    if (!readAt(size - trailerSize, bytes)) {
      why_ = "trailer cannot be read";
      return false;
    }
    if (!parseTrailer(bytes.data(), size, dir_.trailer, why_)) return false;
    const int count = dir_.trailer.count;
    bytes.assign(static_cast<std::size_t>(count) * entrySize, 0);
    if (!readAt(directoryStart(size, count), bytes)) {
      why_ = "directory cannot be read";
      return false;
    }
    return parseDirectory(bytes.data(), count, size, dir_.entries, why_);
  }();
  if (!ok) {
    dir_ = PackageDirectory{};
    if (!quiet) {
      ui::errorBeep();
      showInfo(QString::fromUtf8("数据包已损坏,不能解包!"));
    }
    return false;
  }
  // imageSize is set only after a good open; extract and rewriteDirectory compare the file's size
  // against it.
  dir_.imageSize = size;
  return true;
}

bool PackageReader::extract(std::size_t index, const std::string& targetPath) {
  if (index >= dir_.entries.size()) return false;
  const packEntry& e = dir_.entries[index];
  CFILE image;
  // A file whose size changed since open is not read, because the offsets come from the directory
  // read then.
  if (image.openReadOnly(path_) != 0 || image.size() != dir_.imageSize) return false;
  if (image.seek(e.offset, 0) != e.offset) return false;
  os::AtomicFile target(targetPath);
  return target.open() && copyOut(image, e.length, target) && target.commit();
}

bool PackageReader::rewriteDirectory(const std::vector<packEntry>& entries) {
  // Keeping the same count keeps the directory start unchanged, so the members and trailer stay at
  // their offsets.
  if (entries.size() != dir_.entries.size() || entries.empty()) return false;
  const std::int64_t start = directoryStart(dir_.imageSize, static_cast<int>(entries.size()));
  std::string why;
  for (const auto& e : entries)
    if (!checkEntry(e, start, why)) return false;
  std::string bytes(entries.size() * entrySize, '\0');
  for (std::size_t i = 0; i < entries.size(); ++i)
    writeEntry(entries[i], reinterpret_cast<std::uint8_t*>(bytes.data()) + i * entrySize);
  // The image is written whole beside itself (members, new directory,
  // trailer) and renamed over it, so a disk that fails partway leaves the
  // old directory in place.
  CFILE image;
  if (image.openReadOnly(path_) != 0 || image.size() != dir_.imageSize) return false;
  const std::int64_t rest = start + static_cast<std::int64_t>(bytes.size());
  os::AtomicFile target(path_);
  // Copies the members up to start, then the new directory, then everything after the old one;
  // with start 9349 and 3 entries, rest is 9577 and the last 423 bytes follow.
  if (!target.open() || !copyOut(image, start, target) || !target.write(bytes)) return false;
  if (image.seek(rest, 0) != rest || !copyOut(image, dir_.imageSize - rest, target)) return false;
  // The source is closed before commit puts the new file over the same path.
  image.close();
  if (!target.commit()) return false;
  dir_.entries = entries;
  return true;
}

}  // namespace package
