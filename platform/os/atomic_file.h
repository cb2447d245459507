#pragma once
// Whole-file writes that never leave half a file. The new content goes into a
// temporary file beside the target; only when all of it is written and on
// disk is the temporary file renamed over the target. On any failure the old
// file is left as it was and the temporary file is removed.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace os {

class AtomicFile {
 public:
  // Nothing is created until open().
  explicit AtomicFile(std::string targetPath);
  ~AtomicFile();  // discards the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file beside the target. The target's existing
  // directories and file are found without regard to case (targetPath() then
  // names them as they are on disk). False (with error filled) when the
  // temporary file cannot be created, e.g. in an unwritable directory.
  bool open();
  // Appends bytes; false once anything failed (then every later call fails).
  bool write(std::string_view bytes);
  // Flushes the temporary file to disk and renames it over the target; an
  // existing target's permission bits are kept. False when anything failed
  // before or now; the target is then unchanged.
  bool commit();
  // Removes the temporary file; the target is unchanged.
  void discard();

  // The temporary file's path, for writers that need to reopen it by name;
  // empty before open().
  const std::string& tempPath() const { return temp_; }
  const std::string& targetPath() const { return target_; }
  // What went wrong, for the caller's message.
  const std::string& error() const { return error_; }

 private:
  bool fail(const std::string& what);

  std::string target_;
  std::string temp_;
  std::string error_;
  int fd_ = -1;
  bool failed_ = false;
  bool committed_ = false;
};

// Writes bytes as the whole new content of path. On failure returns false,
// fills error when given, and leaves the old file unchanged.
bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Writes the content that produce() hands to the sink, piece by piece. When
// produce returns false, or a write fails, nothing replaces the old file.
using ByteSink = std::function<bool(std::string_view)>;
bool writeFileAtomic(const std::string& path, const std::function<bool(const ByteSink&)>& produce,
                     std::string* error = nullptr);

// Fault injection for tests: a write that would take the temporary file past
// failAfterBytes fails after writing up to that point (negative: never), and
// failRename makes the final rename fail. Reset to the defaults after use.
struct AtomicWriteFaults {
  long long failAfterBytes = -1;
  bool failRename = false;
};
AtomicWriteFaults& atomicWriteFaults();

}  // namespace os
