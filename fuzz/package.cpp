// The package image over any bytes, read as a receiver reads it: from a file
// in a private directory through PackageReader. The in-memory parser and the
// file reader agree on every image; an accepted image has every entry inside
// the member region with a plain name, every member extracts to exactly its
// slice of the image, and the directory rewritten in place (the year and
// period repair) reads back as written while the members and the trailer
// keep their bytes. A refused image, a refused rewrite and an extraction cut
// short by a failing disk leave every file as it was.
#include "exchange/package/package_reader.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"
#include "platform/os/file_ops.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool sameEntry(const packEntry& a, const packEntry& b) {
  return a.tableCode == b.tableCode && a.year == b.year && a.period == b.period &&
         a.memberName == b.memberName && a.offset == b.offset && a.length == b.length &&
         a.tableName == b.tableName;
}

// Only the files the harness wrote itself are in the directory (no
// temporary file is left behind).
std::size_t filesIn(const std::string& dir) {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

}  // namespace

int fuzzPackage(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietScope quiet;
  const std::string_view bytes = fuzzing::bytesOf(data, size);
  const std::string dir = fuzzing::freshDirectory("package");
  const std::string image = dir + "/LZ.TMP";
  const std::string member = dir + "/FCOL.DBF";
  FUZZ_CHECK(fuzzing::writeFile(image, bytes));

  package::PackageDirectory parsed;
  std::string why;
  const bool accepted = package::parsePackageImage(data, size, parsed, why);
  FUZZ_CHECK(accepted || !why.empty());

  package::PackageReader reader;
  const bool opened = reader.open(image);
  FUZZ_CHECK(opened == accepted);
  // A damaged image is refused with one message; an accepted one shows none.
  FUZZ_CHECK(quiet.seam.boxes == (opened ? 0 : 1));
  if (!opened) {
    FUZZ_CHECK(reader.entries().empty());
    FUZZ_CHECK(!reader.extract(0, member));
    FUZZ_CHECK(!fs::exists(member));
    FUZZ_CHECK(readWhole(image) == bytes);
    return 0;
  }
  const auto& entries = reader.entries();
  FUZZ_CHECK(entries.size() == parsed.entries.size());
  FUZZ_CHECK(reader.trailer().count == parsed.trailer.count);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const packEntry& e = entries[i];
    FUZZ_CHECK(sameEntry(e, parsed.entries[i]));
    FUZZ_CHECK(e.offset >= 0 && e.length >= 0);
    FUZZ_CHECK(static_cast<std::size_t>(e.offset) + static_cast<std::size_t>(e.length) <= size);
    FUZZ_CHECK(e.memberName.find_first_of("/\\:") == std::string::npos);
    FUZZ_CHECK(e.memberName != ".." && e.memberName != ".");
  }

  // Every member is extracted whole, over the previous one.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    FUZZ_CHECK(reader.extract(i, member));
    FUZZ_CHECK(readWhole(member) == bytes.substr(entries[i].offset, entries[i].length));
  }
  FUZZ_CHECK(!reader.extract(entries.size(), member));

  // A disk that fails at some step of an extraction: either the member came
  // out whole, or the previous file is kept; nothing is left beside it.
  const std::string previous = "previous member";
  FUZZ_CHECK(fuzzing::writeFile(member, previous));
  const std::size_t last = entries.size() - 1;
  os::resetFileOps();
  os::armFileFault({os::FaultMode::Fail, static_cast<long long>(1 + size % 5), size % 2 ? ENOSPC : EIO});
  const bool extracted = reader.extract(last, member);
  const bool fired = os::fileFaultFired();
  os::resetFileOps();
  FUZZ_CHECK(extracted || fired);
  FUZZ_CHECK(readWhole(member) ==
             (extracted ? bytes.substr(entries[last].offset, entries[last].length) : previous));
  FUZZ_CHECK(filesIn(dir) == 2);

  // The year and period repair: rewritten in place, read back as written.
  std::vector<packEntry> repaired = entries;
  for (std::size_t i = 1; i < repaired.size(); ++i) {
    repaired[i].year = "2002";
    repaired[i].period = i % 2 ? "01" : "12";
  }
  FUZZ_CHECK(reader.rewriteDirectory(repaired));
  const std::string rewritten = readWhole(image);
  FUZZ_CHECK(rewritten.size() == size);
  const std::size_t directoryStart =
      size - package::trailerSize - package::entrySize * repaired.size();
  FUZZ_CHECK(rewritten.compare(0, directoryStart, bytes, 0, directoryStart) == 0);
  FUZZ_CHECK(rewritten.compare(size - package::trailerSize, package::trailerSize, bytes,
                               size - package::trailerSize, package::trailerSize) == 0);
  package::PackageReader again;
  FUZZ_CHECK(again.open(image, true));
  FUZZ_CHECK(again.entries().size() == repaired.size());
  // As written: a text filling its whole width (a damaged entry's) is cut
  // to leave room for its NUL.
  for (std::size_t i = 0; i < repaired.size(); ++i) {
    std::uint8_t bytesOfEntry[package::entrySize];
    package::writeEntry(repaired[i], bytesOfEntry);
    FUZZ_CHECK(sameEntry(again.entries()[i], package::readEntry(bytesOfEntry)));
  }

  // Entries that would name a path, lie outside the members or change the
  // count are refused and leave the image as it was.
  std::vector<packEntry> escaping = repaired;
  escaping.back().memberName = "../X.DBF";
  std::vector<packEntry> outside = repaired;
  outside.back().length = static_cast<std::int32_t>(directoryStart) - outside.back().offset + 1;
  std::vector<packEntry> shorter(repaired.begin(), repaired.end() - 1);
  for (const auto* bad : {&escaping, &outside, &shorter}) FUZZ_CHECK(!again.rewriteDirectory(*bad));
  FUZZ_CHECK(readWhole(image) == rewritten);
  return 0;
}
