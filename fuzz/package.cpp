// The package image reader over any bytes: the trailer and the directory are
// checked; every entry the reader accepts lies inside the member region and
// names a plain file.
#include "exchange/package/package_reader.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"

#include <string>

int fuzzPackage(const std::uint8_t* data, std::size_t size) {
  package::PackageDirectory dir;
  std::string why;
  if (!package::parsePackageImage(data, size, dir, why)) {
    FUZZ_CHECK(!why.empty());
    return 0;
  }
  for (const packEntry& e : dir.entries) {
    FUZZ_CHECK(e.offset >= 0 && e.length >= 0);
    FUZZ_CHECK(static_cast<std::size_t>(e.offset) + static_cast<std::size_t>(e.length) <= size);
    FUZZ_CHECK(e.memberName.find('/') == std::string::npos);
    FUZZ_CHECK(e.memberName.find('\\') == std::string::npos);
    FUZZ_CHECK(e.memberName != ".." && e.memberName != ".");
  }
  return 0;
}
