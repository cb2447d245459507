// The diskette join over any bytes: the input is the pieces of one split,
// laid end to end (each piece but a headless single file starts with the
// marker "TUVO4"). They are put on a drive mapped to a directory and joined;
// the operator answers every question with "终止". A join that fails leaves
// no target; one that succeeds gives exactly the length its pieces announce.
#include "data/system/diskette.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"
#include "platform/os/settings.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Keeps an environment variable changed for the life of the scope.
class EnvScope {
 public:
  EnvScope(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~EnvScope() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace

int fuzzDiskette(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietScope quiet;
  const std::string base = fuzzing::freshDirectory("diskette");
  std::filesystem::create_directories(base + "/floppy");
  std::filesystem::create_directories(base + "/work");
  // The settings mapping drive A: to the floppy folder are written once per
  // process, in a folder of their own that outlives the inputs.
  const std::string configDir = fuzzing::scratchRoot() + "/diskette-config";
  EnvScope config("XDG_CONFIG_HOME", configDir);
  static const bool mapped = os::setDriveDirectory('A', base + "/floppy");
  FUZZ_CHECK(mapped);

  // Pieces start at every marker after the first byte; at most five, each
  // on the diskette of its place.
  const std::string_view all = fuzzing::bytesOf(data, size);
  const std::string_view marker("TUVO4\0", 6);
  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  while (pieces.size() < 4) {
    const std::size_t next = all.find(marker, from + 1);
    if (next == std::string_view::npos) break;
    pieces.push_back(all.substr(from, next - from));
    from = next;
  }
  pieces.push_back(all.substr(from));
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    fuzzing::writeFile(base + "/floppy/PACK." + diskette::pieceExtension(static_cast<int>(i) + 1),
                       pieces[i]);
  }

  const std::string target = base + "/work/PACK.ZIP";
  diskToFile join;
  if (join.open(target, "A:PACK.ZIP")) {
    const int ok = join.join();
    std::error_code ec;
    if (ok) {
      FUZZ_CHECK(std::filesystem::file_size(target, ec) == static_cast<std::uintmax_t>(join.joined));
    } else {
      FUZZ_CHECK(!std::filesystem::exists(target, ec));
    }
  }
  // Nothing is left beside the target (no temporary file of the join).
  std::size_t left = 0;
  for (const auto& e : std::filesystem::directory_iterator(base + "/work")) left += e.path() != target;
  FUZZ_CHECK(left == 0);
  return 0;
}
