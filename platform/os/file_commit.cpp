#include "platform/os/file_commit.h"

#include "platform/os/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

namespace os {

namespace {

constexpr const char* kJournalName = ".commit.journal";
constexpr const char* kJournalHead = "ZEMB COMMIT 1";

// Directories (normalised) whose commit this process has under way.
std::set<std::string>& activeDirs() {
  static std::set<std::string> dirs;
  return dirs;
}

std::string normalDir(const std::string& dir) {
  std::string d = std::filesystem::path(dir).lexically_normal().string();
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

std::string nameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A path as the journal writes it: relative to the journal's directory.
std::string relativeTo(const std::string& dir, const std::string& path) {
  return std::filesystem::path(path).lexically_relative(normalDir(dir)).string();
}

std::string absoluteIn(const std::string& dir, const std::string& rel) {
  return (std::filesystem::path(normalDir(dir)) / rel).lexically_normal().string();
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat x {}, y {};
  return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool readWhole(const std::string& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

constexpr std::uint64_t kSumStart = 1469598103934665603ull;

// FNV-1a over bytes, continuing from h.
std::uint64_t sumOn(std::uint64_t h, const unsigned char* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

// A buffer for reading a file of fd in pieces: at most 1 MB, and no bigger
// than the file needs (a staged file is often a few kilobytes). It is always
// read into before use, so it is not zeroed.
struct PieceBuffer {
  std::size_t room;
  std::unique_ptr<unsigned char[]> bytes;
  explicit PieceBuffer(int fd) {
    struct stat st {};
    const std::size_t whole = ::fstat(fd, &st) == 0 && st.st_size >= 0 ? static_cast<std::size_t>(st.st_size) : 0;
    room = std::clamp<std::size_t>(whole + 1, 1 << 16, 1 << 20);
    bytes = std::make_unique_for_overwrite<unsigned char[]>(room);
  }
  unsigned char* data() { return bytes.get(); }
  std::size_t size() const { return room; }
};

// Size and FNV-1a checksum of a file's content; none when unreadable.
// Read in pieces: a staged file may be large, and holding it whole would
// cost a copy of it in memory.
std::optional<std::pair<std::uint64_t, std::uint64_t>> sumOf(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  PieceBuffer buf(fd);
  std::uint64_t h = kSumStart;
  std::uint64_t size = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    h = sumOn(h, buf.data(), static_cast<std::size_t>(n));
    size += static_cast<std::uint64_t>(n);
  }
  ::close(fd);
  return std::make_pair(size, h);
}

bool flushByPath(const std::string& path) {
  int fd = openFile(path, O_RDONLY);
  if (fd < 0) return false;
  const bool ok = flushFile(fd);
  ::close(fd);
  return ok;
}

// A flushed copy of from at to (replacing what is there), copied in pieces
// (a large file is never held whole); sum receives the size and checksum of
// what was written, as sumOf would read them back.
bool copyFlushed(const std::string& from, const std::string& to,
                 std::pair<std::uint64_t, std::uint64_t>* sum = nullptr) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int fd = openFile(to, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) {
    ::close(in);
    return false;
  }
  PieceBuffer buf(in);
  std::uint64_t h = kSumStart, size = 0;
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (sum) h = sumOn(h, buf.data(), static_cast<std::size_t>(n));
    size += static_cast<std::uint64_t>(n);
    if (!writeAll(fd, buf.data(), static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  ::close(in);
  ok = ok && flushFile(fd);
  ::close(fd);
  if (!ok) ::unlink(to.c_str());
  if (ok && sum) *sum = {size, h};
  return ok;
}

// Writes backup's content over target in place (so that descriptors open
// on target see it), then removes the backup.
bool restoreInPlace(const std::string& backup, const std::string& target) {
  if (!exists(backup)) return true;  // restored already
  std::string bytes;
  if (!readWhole(backup, bytes)) return false;
  int fd = openFile(target, O_WRONLY | O_CREAT, 0666);
  if (fd < 0) return false;
  const bool ok = writeAt(fd, 0, bytes.data(), bytes.size()) && truncateFile(fd, bytes.size()) && flushFile(fd);
  ::close(fd);
  return ok && removeFile(backup);
}

// A flushed copy of the bytes [offset, offset + length) of from (fewer
// past its end) at to; oldSize receives from's size.
bool copyPartFlushed(const std::string& from, std::uint64_t offset, std::uint64_t length, const std::string& to,
                     std::uint64_t& oldSize) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  std::string bytes;
  bool ok = ::fstat(in, &st) == 0;
  if (ok) {
    oldSize = static_cast<std::uint64_t>(st.st_size);
    bytes.resize(offset < oldSize ? std::min(length, oldSize - offset) : 0);
    for (std::size_t done = 0; ok && done < bytes.size();) {
      const ssize_t n = ::pread(in, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<std::size_t>(n);
    }
  }
  ::close(in);
  if (!ok) return false;
  const int fd = openFile(to, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  ok = writeAll(fd, bytes.data(), bytes.size()) && flushFile(fd);
  ::close(fd);
  if (!ok) ::unlink(to.c_str());
  return ok;
}

// Writes a kept part back at its offset and cuts the file to its old size.
bool restorePart(const std::string& backup, const std::string& target, std::uint64_t offset, std::uint64_t oldSize) {
  if (!exists(backup)) return true;  // restored already
  std::string bytes;
  if (!readWhole(backup, bytes)) return false;
  int fd = openFile(target, O_WRONLY);
  if (fd < 0) return false;
  const bool ok = writeAt(fd, offset, bytes.data(), bytes.size()) && truncateFile(fd, oldSize) && flushFile(fd);
  ::close(fd);
  return ok && removeFile(backup);
}

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

struct JournalEntry {
  bool inPlace = false;
  bool part = false;
  std::uint64_t offset = 0, oldSize = 0;
  std::string staged, target, backup;
  std::uint64_t size = 0, sum = 0;
};

struct Journal {
  bool done = false;
  std::vector<JournalEntry> entries;
};

std::string journalText(const std::string& dir, bool done, const std::vector<JournalEntry>& entries) {
  std::ostringstream out;
  out << kJournalHead << '\n' << (done ? "done" : "begun") << '\n';
  for (const JournalEntry& e : entries) {
    out << (e.part ? 'P' : e.inPlace ? 'K' : 'R') << ' ' << e.size << ' ' << e.sum;
    if (e.part) out << ' ' << e.offset << ' ' << e.oldSize;
    out << '\t'
        << (e.staged.empty() ? "-" : relativeTo(dir, e.staged)) << '\t' << relativeTo(dir, e.target) << '\t'
        << (e.backup.empty() ? "-" : relativeTo(dir, e.backup)) << '\n';
  }
  out << "end\n";
  return out.str();
}

// The journal as written; none when it is not there or not whole (it is
// renamed into place complete, so a partial one is never a commit's).
std::optional<Journal> readJournal(const std::string& dir) {
  std::string text;
  if (!readWhole(commitJournalPath(dir), text)) return std::nullopt;
  std::istringstream in(text);
  std::string line;
  Journal j;
  if (!std::getline(in, line) || line != kJournalHead) return std::nullopt;
  if (!std::getline(in, line) || (line != "done" && line != "begun")) return std::nullopt;
  j.done = line == "done";
  bool ended = false;
  while (std::getline(in, line)) {
    if (line == "end") {
      ended = true;
      break;
    }
    std::istringstream l(line);
    char kind = 0;
    JournalEntry e;
    l >> kind >> e.size >> e.sum;
    if (kind == 'P') l >> e.offset >> e.oldSize;
    std::string rest;
    std::getline(l, rest);
    if (!l || (kind != 'K' && kind != 'R' && kind != 'P')) return std::nullopt;
    std::vector<std::string> parts;
    std::size_t start = 1;  // after the tab that follows the checksum
    for (std::size_t tab; (tab = rest.find('\t', start)) != std::string::npos; start = tab + 1)
      parts.push_back(rest.substr(start, tab - start));
    parts.push_back(rest.substr(start));
    if (parts.size() != 3) return std::nullopt;
    e.inPlace = kind == 'K' || kind == 'P';
    e.part = kind == 'P';
    e.staged = parts[0] == "-" ? std::string() : absoluteIn(dir, parts[0]);
    e.target = absoluteIn(dir, parts[1]);
    e.backup = parts[2] == "-" ? std::string() : absoluteIn(dir, parts[2]);
    j.entries.push_back(e);
  }
  if (!ended) return std::nullopt;
  return j;
}

bool matches(const std::string& path, const JournalEntry& e) {
  const auto s = sumOf(path);
  return s && s->first == e.size && s->second == e.sum;
}

// Puts every old content back; the journal goes last.
bool rollBack(const std::string& dir, const std::vector<JournalEntry>& entries) {
  bool ok = true;
  for (const JournalEntry& e : entries) {
    if (e.inPlace) {
      ok = (e.part ? restorePart(e.backup, e.target, e.offset, e.oldSize) : restoreInPlace(e.backup, e.target)) && ok;
      continue;
    }
    if (exists(e.staged)) {
      // Never renamed in: the target is as it was.
      ok = removeFile(e.staged) && ok;
      if (!e.backup.empty()) ok = removeFile(e.backup) && ok;
    } else if (!e.backup.empty()) {
      // A backup that is still the target's own link (never replaced)
      // just goes; renaming it over its twin would leave both names.
      if (sameFile(e.backup, e.target)) ok = removeFile(e.backup) && ok;
      else if (exists(e.backup)) ok = renameFile(e.backup, e.target) && ok;
    } else if (exists(e.target)) {
      // The target is new: it was renamed in from the staged file.
      ok = removeFile(e.target) && ok;
    }
  }
  ok = ok && flushDirectory(dir);
  for (const JournalEntry& e : entries)
    if (!e.staged.empty()) ok = flushDirectory(directoryOf(e.target)) && ok;
  return ok && removeFile(commitJournalPath(dir)) && flushDirectory(dir);
}

// Renames in every staged file still present; the journal goes, then the
// old contents.
bool rollForward(const std::string& dir, const std::vector<JournalEntry>& entries) {
  for (const JournalEntry& e : entries)
    if (!e.inPlace && exists(e.staged) && !renameFile(e.staged, e.target)) return false;
  for (const JournalEntry& e : entries)
    if (!flushDirectory(directoryOf(e.target))) return false;
  if (!removeFile(commitJournalPath(dir)) || !flushDirectory(dir)) return false;
  for (const JournalEntry& e : entries)
    if (!e.backup.empty()) removeFile(e.backup);
  return true;
}

}  // namespace

std::string commitJournalPath(const std::string& dir) { return normalDir(dir) + "/" + kJournalName; }

std::string FileCommit::stagedNameFor(const std::string& target) {
  const auto slash = target.rfind('/');
  const std::string d = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  return d + "." + nameOf(target) + ".stage";
}

namespace {
std::string keptNameFor(const std::string& target) {
  const auto slash = target.rfind('/');
  const std::string d = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  return d + "." + nameOf(target) + ".keep";
}
}  // namespace

FileCommit::FileCommit(std::string dir) : dir_(normalDir(dir)) {}

FileCommit::~FileCommit() {
  if (!finished_) rollback();
}

bool FileCommit::fail(const std::string& what) {
  if (error_.empty()) error_ = what;
  return false;
}

void FileCommit::replace(const std::string& staged, const std::string& target) {
  Entry e;
  e.staged = staged;
  e.target = target;
  entries_.push_back(e);
}

void FileCommit::keep(const std::string& target) {
  for (const Entry& e : entries_)
    if (e.inPlace && !e.part && e.target == target) return;
  Entry e;
  e.inPlace = true;
  e.target = target;
  entries_.push_back(e);
}

void FileCommit::keepPart(const std::string& target, std::uint64_t offset, std::uint64_t length) {
  Entry e;
  e.inPlace = e.part = true;
  e.target = target;
  e.offset = offset;
  e.length = length;
  entries_.push_back(e);
}

bool FileCommit::writeJournal(bool done) {
  std::vector<JournalEntry> list;
  for (const Entry& e : entries_) list.push_back({e.inPlace, e.part, e.offset, e.oldSize, e.staged, e.target, e.backup, e.size, e.sum});
  const std::string text = journalText(dir_, done, list);
  const std::string path = commitJournalPath(dir_);
  const std::string temp = tempPrefixFor(path) + "0";
  int fd = openFile(temp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return fail(errnoText("cannot write the journal " + temp));
  const bool ok = writeAll(fd, text.data(), text.size()) && flushFile(fd);
  ::close(fd);
  if (!ok || !renameFile(temp, path)) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return fail(errnoText("cannot write the journal " + path));
  }
  if (!flushDirectory(dir_)) return fail(errnoText("cannot write the journal " + path));
  return true;
}

void FileCommit::forget() {
  activeDirs().erase(dir_);
  entries_.clear();
  begun_ = false;
  finished_ = true;
}

bool FileCommit::begin() {
  if (begun_) return true;
  if (activeDirs().count(dir_)) return fail("another commit is under way in " + dir_);
  // Every staged file complete and on disk, with what the journal expects
  // of it; the old contents kept under a second name.
  bool ok = true;
  std::size_t prepared = 0;
  for (; prepared < entries_.size() && ok; ++prepared) {
    Entry& e = entries_[prepared];
    e.backup.clear();
    if (!e.inPlace) {
      if (!flushByPath(e.staged)) {
        ok = fail(errnoText("cannot write " + e.staged));
        break;
      }
      const auto s = sumOf(e.staged);
      if (!s) {
        ok = fail(errnoText("cannot read " + e.staged));
        break;
      }
      e.size = s->first;
      e.sum = s->second;
      if (exists(e.target)) {
        e.backup = keptNameFor(e.target);
        ::unlink(e.backup.c_str());
        if (!linkFile(e.target, e.backup) &&
            (errno == EIO || errno == ENOSPC || !copyFlushed(e.target, e.backup))) {
          e.backup.clear();
          ok = fail(errnoText("cannot keep the old content of " + e.target));
          break;
        }
      }
    } else if (exists(e.target)) {
      // Each kept part of a file under a name of its own.
      e.backup = e.part ? keptNameFor(e.target + "." + std::to_string(e.offset)) : keptNameFor(e.target);
      // A whole file's checksum is taken from the bytes as they are copied.
      std::pair<std::uint64_t, std::uint64_t> copied{};
      if (!(e.part ? copyPartFlushed(e.target, e.offset, e.length, e.backup, e.oldSize)
                   : copyFlushed(e.target, e.backup, &copied))) {
        e.backup.clear();
        ok = fail(errnoText("cannot keep the old content of " + e.target));
        break;
      }
      const auto s = e.part ? sumOf(e.backup) : std::optional(copied);
      e.size = s ? s->first : 0;
      e.sum = s ? s->second : 0;
    }
  }
  if (ok) {
    for (const Entry& e : entries_)
      if (!e.backup.empty() && directoryOf(e.backup) != dir_ && !flushDirectory(directoryOf(e.backup))) {
        ok = fail(errnoText("cannot write " + directoryOf(e.backup)));
        break;
      }
  }
  const bool inPlace = std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.inPlace; });
  if (ok) ok = writeJournal(!inPlace);
  if (!ok) {
    // Nothing has changed yet: the kept copies and staged files go.
    ::unlink(commitJournalPath(dir_).c_str());
    for (Entry& e : entries_) {
      if (!e.backup.empty()) ::unlink(e.backup.c_str());
      if (!e.staged.empty()) ::unlink(e.staged.c_str());
    }
    entries_.clear();
    finished_ = true;
    return false;
  }
  activeDirs().insert(dir_);
  begun_ = true;
  return true;
}

bool FileCommit::commit() {
  if (finished_) return fail("the commit is over");
  if (!begun_ && !begin()) return false;
  std::vector<JournalEntry> list;
  for (const Entry& e : entries_) list.push_back({e.inPlace, e.part, e.offset, e.oldSize, e.staged, e.target, e.backup, e.size, e.sum});
  const bool inPlace = std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.inPlace; });
  if (inPlace) {
    // The in-place changes on disk, then the journal says they are whole.
    for (const Entry& e : entries_)
      if (e.inPlace && exists(e.target) && !flushByPath(e.target)) {
        fail(errnoText("cannot write " + e.target));
        rollback();
        return false;
      }
    if (!writeJournal(true)) {
      rollback();
      return false;
    }
  }
  for (const Entry& e : entries_)
    if (!e.inPlace && !renameFile(e.staged, e.target)) {
      fail(errnoText("cannot replace " + e.target));
      rollback();
      return false;
    }
  // The renames made durable; a file kept and written in place changed no
  // name in its directory.
  std::set<std::string> dirs;
  for (const Entry& e : entries_)
    if (!e.inPlace) dirs.insert(directoryOf(e.target));
  for (const std::string& d : dirs)
    if (!flushDirectory(d)) {
      fail(errnoText("cannot write " + d));
      rollback();
      return false;
    }
  // From here on the new contents stand: a journal that cannot be removed
  // is finished again at the next open, which finds them in place.
  if (removeFile(commitJournalPath(dir_))) {
    flushDirectory(dir_);
    for (const Entry& e : entries_)
      if (!e.backup.empty()) removeFile(e.backup);
  }
  forget();
  return true;
}

void FileCommit::rollback() {
  if (finished_) return;
  std::vector<JournalEntry> list;
  for (const Entry& e : entries_) list.push_back({e.inPlace, e.part, e.offset, e.oldSize, e.staged, e.target, e.backup, e.size, e.sum});
  if (begun_) {
    // A rollback that fails part-way leaves the journal: the next open
    // finishes it.
    rollBack(dir_, list);
  } else {
    for (const Entry& e : entries_)
      if (!e.staged.empty()) ::unlink(e.staged.c_str());
  }
  forget();
}

CommitRecovery recoverCommit(const std::string& dirIn) {
  CommitRecovery r;
  const std::string dir = normalDir(dirIn);
  if (activeDirs().count(dir) || !exists(commitJournalPath(dir))) return r;
  const std::optional<Journal> j = readJournal(dir);
  if (!j) {
    // Not a whole journal: nothing it names was touched. It goes.
    if (!removeFile(commitJournalPath(dir))) {
      r.outcome = CommitRecovery::Outcome::Failed;
      r.error = errnoText("cannot remove " + commitJournalPath(dir));
    }
    return r;
  }
  for (const JournalEntry& e : j->entries) r.files.push_back(e.target);
  bool forward = j->done;
  if (forward) {
    for (const JournalEntry& e : j->entries) {
      if (e.inPlace) continue;
      // Present and whole, or renamed in already; anything else rolls back.
      if (!(exists(e.staged) ? matches(e.staged, e) : matches(e.target, e))) forward = false;
    }
  }
  // A rollback needs every kept old content intact.
  const bool ok = forward ? rollForward(dir, j->entries) : rollBack(dir, j->entries);
  if (!ok) {
    r.outcome = CommitRecovery::Outcome::Failed;
    r.error = errnoText("cannot finish the interrupted writing in " + dir);
  } else {
    r.outcome = forward ? CommitRecovery::Outcome::Completed : CommitRecovery::Outcome::RolledBack;
  }
  return r;
}

void sweepLeftovers(const std::string& dir) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d.get()))
    if (isLeftoverName(e->d_name)) names.push_back(e->d_name);
  for (const std::string& n : names) removeFile(normalDir(dir) + "/" + n);
}

}  // namespace os
