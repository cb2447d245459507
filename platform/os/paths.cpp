#include "platform/os/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace os {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

bool entryExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of dir that equals name without regard to ASCII case; the first
// in byte order when there are several, so the choice does not depend on the
// order the directory lists them in.
std::optional<std::string> findCaseless(const std::string& dir, std::string_view name) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* e = ::readdir(d.get())) {
    std::string_view entry(e->d_name);
    if (entry == "." || entry == "..") continue;
    if (equalsIgnoringCase(entry, name) && (!best || entry < *best)) best = std::string(entry);
  }
  return best;
}

}  // namespace

std::string slashPath(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string joinPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (name.empty()) return std::string(dir);
  std::string out(dir);
  bool dirSlash = out.back() == '/';
  bool nameSlash = name.front() == '/';
  if (dirSlash && nameSlash)
    name.remove_prefix(1);
  else if (!dirSlash && !nameSlash)
    out += '/';
  out += name;
  return out;
}

std::string resolveCase(std::string_view rawPath) {
  const std::string path = slashPath(rawPath);
  // A path that exists as it is spelled is its own resolution (every
  // directory on it exists as spelled too): one look instead of one per
  // component and a listing wherever a spelling differs.
  if (path.find("//") == std::string::npos && entryExists(path)) return path;
  std::string out;
  if (!path.empty() && path.front() == '/') out = "/";
  bool resolving = true;
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    std::string_view comp(path.data() + pos, end - pos);
    pos = end + 1;
    if (comp.empty()) continue;
    std::string candidate = joinPath(out, comp);
    if (resolving && comp != "." && comp != ".." && !entryExists(candidate)) {
      if (auto found = findCaseless(out, comp))
        candidate = joinPath(out, *found);
      else
        resolving = false;  // the rest does not exist; keep it as spelled
    }
    out = std::move(candidate);
  }
  if (!path.empty() && path.back() == '/' && !out.empty() && out.back() != '/') out += '/';
  return out;
}

std::optional<std::string> findExisting(std::string_view path) {
  std::string resolved = resolveCase(path);
  if (resolved.empty()) return std::nullopt;
  struct stat st;
  if (::stat(resolved.c_str(), &st) != 0) return std::nullopt;
  return resolved;
}

bool fileExists(std::string_view path) {
  std::string resolved = resolveCase(path);
  struct stat st;
  return !resolved.empty() && ::stat(resolved.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool dirExists(std::string_view path) {
  std::string resolved = resolveCase(path);
  struct stat st;
  return !resolved.empty() && ::stat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace os
