// Harness: unpacking an initialisation archive into the work tree. Whatever
// the archive holds, nothing is written outside the target directory, and
// a refused archive leaves the target as it was.
#include "analysis/environment/archive_extract.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"

#include <filesystem>
#include <fstream>
#include <iterator>

int fuzzWorkTreeArchive(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  const std::string root = fuzzing::freshDirectory("work_tree_archive");
  const std::string target = root + "/BOX1";
  fs::create_directories(target);
  {
    std::ofstream(target + "/KEEP.DBF") << "keep";
  }
  const auto r = quelvora::extractArchiveBytes(fuzzing::bytesOf(data, size), target);
  // Only the target exists below the scratch root.
  for (const auto& e : fs::directory_iterator(root)) FUZZ_CHECK(e.path().filename() == "BOX1");
  if (!r.ok) {
    const auto entries = std::distance(fs::recursive_directory_iterator(target), fs::recursive_directory_iterator{});
    FUZZ_CHECK(entries == 1);
  }
  return 0;
}
