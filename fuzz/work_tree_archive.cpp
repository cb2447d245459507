// Harness: unpacking an initialisation archive into the work tree. Whatever
// the archive holds, nothing is written outside the target directory, and
// a refused archive leaves the target as it was.
//
// The target lies three levels down a sandbox with a sentinel file at every
// level and a sibling folder beside the target: the whole sandbox is
// compared before and after, so an entry landing one, two or three levels
// up, beside the target or in the sibling is caught. An entry at an absolute
// path would land outside the sandbox: every path the input's bytes spell
// ("/" or "\" followed by printable bytes, and the shortenings of it at
// each separator) that did not exist before must not exist after.
#include "analysis/environment/archive_extract.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Absolute paths spelt in the bytes, backslashes as slashes.
std::set<std::string> absolutePaths(std::string_view bytes) {
  std::set<std::string> out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '/' && bytes[i] != '\\') continue;
    std::string path;
    for (std::size_t j = i; j < bytes.size() && path.size() < 256; ++j) {
      const auto c = static_cast<unsigned char>(bytes[j]);
      if (c < 32 || c == 127) break;
      path += c == '\\' ? '/' : static_cast<char>(c);
      if (path.size() > 1 && (c == '/' || c == '\\')) out.insert(path.substr(0, path.size() - 1));
    }
    if (path.size() > 1) out.insert(path);
  }
  return out;
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

}  // namespace

int fuzzWorkTreeArchive(const std::uint8_t* data, std::size_t size) {
  const std::string root = fuzzing::freshDirectory("work_tree_archive");
  const std::string target = root + "/up2/up1/BOX1";
  fs::create_directories(target);
  fs::create_directories(root + "/up2/up1/SIBLING");
  for (const std::string& dir : {root, root + "/up2", root + "/up2/up1", root + "/up2/up1/SIBLING"})
    FUZZ_CHECK(fuzzing::writeFile(dir + "/SENTINEL", dir));
  FUZZ_CHECK(fuzzing::writeFile(target + "/KEEP.DBF", "keep"));
  const auto before = fuzzing::snapshot(root);
  const std::string_view bytes = fuzzing::bytesOf(data, size);
  std::set<std::string> absent;
  for (const std::string& p : absolutePaths(bytes))
    if (!exists(p)) absent.insert(p);

  const auto r = quelvora::extractArchiveBytes(bytes, target);

  for (const std::string& p : absent) FUZZ_CHECK(!exists(p));
  // Outside the target the sandbox is as it was: same files, same bytes, no
  // new folder.
  auto after = fuzzing::snapshot(root);
  const std::string inTarget = "up2/up1/BOX1/";
  std::erase_if(after, [&](const auto& f) { return f.first.rfind(inTarget, 0) == 0; });
  auto outside = before;
  std::erase_if(outside, [&](const auto& f) { return f.first.rfind(inTarget, 0) == 0; });
  FUZZ_CHECK(after == outside);
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(e.path(), root).string();
    if (e.is_directory())
      FUZZ_CHECK(rel == "up2" || rel == "up2/up1" || rel == "up2/up1/SIBLING" || rel == "up2/up1/BOX1" ||
                 rel.rfind(inTarget, 0) == 0);
  }
  if (!r.ok) FUZZ_CHECK(fuzzing::snapshot(root) == before);
  return 0;
}
