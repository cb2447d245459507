/*
 * Unpacks a zip archive, from memory or from a file, into a target directory in three passes.
 * First every entry name is checked, then all entries are unpacked into a scratch directory beside
 * the target, and finally each destination is checked and each file renamed into place. A failure
 * returns an ExtractResult carrying only an error text. Files moved before a later failure stay in
 * the target. The scratch directory is deleted on every return.
 */
#include "analysis/environment/archive_extract.h"

#include "analysis/environment/del_tree.h"
#include "platform/os/name_checks.h"
#include "platform/os/paths.h"

#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace quelvora {

namespace {

// directory is true when the stored name ends in a slash or backslash, because checkedName drops
// that slash from relative.
struct Entry {
  zip_uint64_t index;
  std::string relative;  // "/"-separated, checked
  bool directory;
};

// The entry name as a relative path of plain names, or "" when the name
// could lead anywhere but below the target.
std::string checkedName(std::string name) {
  // Backslashes become slashes, so names written with Windows separators are checked the same way.
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.empty() || name.front() == '/') return {};
  // Rejects a name with a drive letter, for example "C:/x".
  if (name.size() >= 2 && name[1] == ':') return {};  // a drive letter
  // Only one trailing slash is removed, so "dir/" becomes "dir".
  if (name.back() == '/') name.pop_back();
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = name.find('/', start);
    // With npos as the length, substr takes the rest. So "a/b/c.txt" is checked as "a", "b" and
    // "c.txt", and one failing part rejects the whole name.
    const std::string_view part = std::string_view(name).substr(start, slash == std::string::npos ? slash : slash - start);
    if (!os::isPlainName(part)) return {};
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return name;
}

// Creates root/a, then root/a/b, and so on. A failed mkdir is accepted when the directory already
// exists. The result is false when something that is not a directory stands in the way.
bool makeDirs(const std::string& root, const std::string& relative) {
  std::string path = root;
  std::size_t start = 0;
  while (start <= relative.size()) {
    const std::size_t slash = relative.find('/', start);
    path += "/" + relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (::mkdir(path.c_str(), 0777) != 0 && !os::dirExists(path)) return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

// "a/b/c" gives "a/b", and "c" gives "".
std::string parentOf(const std::string& rel) {
  const auto slash = rel.rfind('/');
  return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

ExtractResult failed(std::string why) {
  ExtractResult r;
  r.error = std::move(why);
  return r;
}

// The temporary directory beside the target; removed when done.
class Scratch {
 public:
  // mkdtemp needs a writable, NUL-terminated buffer whose trailing XXXXXX it replaces. On failure
  // path_ stays empty, and the caller tests for that. The directory sits beside the target so that
  // rename can move files without crossing file systems.
  explicit Scratch(const std::string& target) {
    std::string tmpl = target;
    while (!tmpl.empty() && tmpl.back() == '/') tmpl.pop_back();
    tmpl += ".extract-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data())) path_ = buf.data();
  }
  ~Scratch() {
    // Deletes whatever was not moved into the target.
    if (!path_.empty()) DelTree(path_);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

ExtractResult extractArchiveBytes(std::string_view archive, const std::string& targetDir) {
  zip_error_t zerr;
  zip_error_init(&zerr);
  // With freep 0, libzip does not free the bytes. archive must stay alive until zip is discarded
  // at the end of this function.
  zip_source_t* src = zip_source_buffer_create(archive.data(), archive.size(), 0, &zerr);
  if (!src) {
    zip_error_fini(&zerr);
    return failed("cannot read the archive");
  }
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &zerr);
  if (!za) {
    std::string why = zip_error_strerror(&zerr);
    // When zip_open_from_source fails, the source still belongs to the caller and has to be freed
    // here. Once the open succeeds, zip_discard frees it.
    zip_source_free(src);
    zip_error_fini(&zerr);
    return failed("not an archive: " + why);
  }
  zip_error_fini(&zerr);
  std::unique_ptr<zip_t, void (*)(zip_t*)> zip(za, [](zip_t* z) { zip_discard(z); });

  // Every name is checked before anything is written.
  std::vector<Entry> entries;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    // With ZIP_FL_ENC_RAW the name is the stored bytes, with no encoding conversion, so the checks
    // see exactly what is in the archive.
    const char* raw = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!raw) return failed("an entry without a name");
    const std::string name = raw;
    const std::string rel = checkedName(name);
    // One bad name fails the whole extraction before any directory is created.
    if (rel.empty()) return failed("entry name outside the target: " + name);
    entries.push_back({static_cast<zip_uint64_t>(i), rel, name.back() == '/' || name.back() == '\\'});
  }

  // An existing target is fine.
  if (::mkdir(targetDir.c_str(), 0777) != 0 && !os::dirExists(targetDir))
    return failed("cannot create " + targetDir);
  Scratch scratch(targetDir);
  if (scratch.path().empty()) return failed("cannot create a temporary directory beside " + targetDir);

  std::vector<std::string> files;
  for (const Entry& e : entries) {
    if (e.directory) {
      if (!makeDirs(scratch.path(), e.relative)) return failed("cannot create " + e.relative);
      continue;
    }
    const std::string parent = parentOf(e.relative);
    if (!parent.empty() && !makeDirs(scratch.path(), parent)) return failed("cannot create " + parent);
    zip_file_t* zf = zip_fopen_index(za, e.index, 0);
    if (!zf) return failed("cannot open " + e.relative + ": " + zip_strerror(za));
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zf, zip_fclose);
    const std::string out = scratch.path() + "/" + e.relative;
    // Stops here when a directory entry has already created this same path.
    if (os::dirExists(out)) return failed("a file and a directory share the name " + e.relative);
    // A failed open is not tested here. The stream stays in a failed state, and the check after
    // close reports it as "cannot write".
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    char buf[16384];
    for (;;) {
      // Reads in 16 KiB chunks: 0 means the end of the entry and a negative count means an error.
      const zip_int64_t n = zip_fread(zf, buf, sizeof buf);
      if (n < 0) return failed("damaged entry " + e.relative + ": " + zip_file_strerror(zf));
      if (n == 0) break;
      o.write(buf, n);
    }
    o.close();
    if (!o) return failed("cannot write " + e.relative);
    files.push_back(e.relative);
  }

  // Everything was read: check where each file goes, then move them in.
  struct Move {
    std::string rel, from, to;
  };
  std::vector<Move> moves;
  for (const std::string& rel : files) {
    // A second check, this time against the real target. Every destination is checked before
    // anything is created or moved there, so a conflict found in this loop leaves the target as it
    // was.
    const auto dest = os::joinInside(targetDir, rel);
    if (!dest) return failed("entry name outside the target: " + rel);
    if (os::dirExists(*dest)) return failed("a directory stands where " + rel + " goes");
    moves.push_back({rel, scratch.path() + "/" + rel, *dest});
  }
  // Directory entries are created in the target too, so empty directories of the archive also
  // appear.
  for (const Entry& e : entries)
    if (e.directory && !makeDirs(targetDir, e.relative)) return failed("cannot create " + e.relative);
  ExtractResult r;
  for (const Move& m : moves) {
    const std::string parent = parentOf(m.rel);
    if (!parent.empty() && !makeDirs(targetDir, parent)) return failed("cannot create " + parent);
    // Under POSIX, rename replaces an existing file at the destination. A failure here leaves the
    // earlier files in place.
    if (std::rename(m.from.c_str(), m.to.c_str()) != 0) return failed("cannot move " + m.rel + " into place");
    // Counts moved files only; directories are not counted.
    ++r.files;
  }
  r.ok = true;
  return r;
}

ExtractResult extractArchive(const std::string& archivePath, const std::string& targetDir) {
  std::ifstream in(archivePath, std::ios::binary);
  if (!in) return failed("cannot open " + archivePath);
  // The whole file is read into memory. bytes lives through the call, as the buffer source
  // requires.
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  return extractArchiveBytes(bytes, targetDir);
}

}  // namespace quelvora
