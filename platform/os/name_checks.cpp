/*
 * Validates names and paths that come from data. Fixed-length codes go through allOf with a
 * per-character test. Plain names get a byte scan. staysInside compares paths first lexically and
 * then through weakly_canonical, so both textual escapes and links are caught. joinInside refuses
 * absolute parts and then relies on staysInside.
 */
#include "platform/os/name_checks.h"

#include "platform/os/paths.h"

#include <filesystem>
#include <system_error>

namespace os {

namespace {

// The length is checked first, so "ABC12" fails as a table code before any character is looked at.
bool allOf(std::string_view s, std::size_t length, bool (*ok)(char)) {
  if (s.size() != length) return false;
  for (char c : s)
    if (!ok(c)) return false;
  return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpperOrDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'Z'); }
bool isControl(unsigned char c) { return c < 32 || c == 127; }

bool isUnitCodeChar(char ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  // Blanks, control bytes and every byte of 127 or above are refused, so unlike plain names a unit
  // code cannot hold GB2312 bytes.
  if (c <= 32 || c >= 127) return false;
  static constexpr std::string_view kRefused = "/\\:*?\"<>|";
  return kRefused.find(ch) == std::string_view::npos;
}

namespace fs = std::filesystem;

// The path with "." and ".." worked out lexically and no trailing "/".
fs::path lexical(const fs::path& p) {
  fs::path n = p.lexically_normal();
  // lexically_normal leaves "a/b/" with an empty filename; taking its parent gives "a/b", so both
  // spellings compare equal. "/" has no relative path and is kept.
  if (!n.has_filename() && n.has_relative_path()) n = n.parent_path();
  return n;
}

// True when child equals parent or lies below it (both normalised, absolute).
bool within(const fs::path& parent, const fs::path& child) {
  auto rel = child.lexically_relative(parent);
  // Equal paths give "." rather than empty, so base itself counts as inside; empty means no
  // relative form exists.
  if (rel.empty()) return false;
  auto first = *rel.begin();
  // A leading ".." means the child lies above or beside the parent, e.g. parent /d/a and child
  // /d/b give "../b".
  return first != ".." && !rel.is_absolute();
}

}  // namespace

bool isTableCode(std::string_view code) { return allOf(code, 6, isUpperOrDigit); }
bool isYear(std::string_view year) { return allOf(year, 4, isDigit); }
bool isPeriod(std::string_view period) { return allOf(period, 2, isDigit); }

bool isUnitCode(std::string_view code) {
  return allOf(code, 9, isUnitCodeChar) && code.find("..") == std::string_view::npos;
}

bool isPlainName(std::string_view name, std::size_t maxLength) {
  if (name.empty() || name.size() > maxLength) return false;
  if (name == "." || name.find("..") != std::string_view::npos) return false;
  for (char ch : name) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (isControl(c) || ch == '/' || ch == '\\' || ch == ':') return false;
  }
  return true;
}

bool staysInside(std::string_view baseText, std::string_view pathText) {
  if (baseText.empty()) return false;
  std::error_code ec;
  fs::path base = fs::absolute(fs::path(slashPath(baseText)), ec);
  if (ec) return false;
  fs::path path(slashPath(pathText));
  if (path.is_relative()) path = base / path;
  base = lexical(base);
  path = lexical(path);
  if (!within(base, path)) return false;
  // Links among the existing parts may still lead elsewhere.
  fs::path realBase = fs::weakly_canonical(base, ec);
  if (ec) return false;
  fs::path realPath = fs::weakly_canonical(path, ec);
  if (ec) return false;
  return within(lexical(realBase), lexical(realPath));
}

std::optional<std::string> joinInside(std::string_view base, std::string_view relative) {
  std::string rel = slashPath(relative);
  // A relative part that starts with "/" is refused rather than being joined under base.
  if (!rel.empty() && rel.front() == '/') return std::nullopt;
  std::string joined = joinPath(slashPath(base), rel);
  if (!staysInside(base, joined)) return std::nullopt;
  return joined;
}

}  // namespace os
