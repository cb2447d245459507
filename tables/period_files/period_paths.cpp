/*
 * Turns a table code and a period into the period directory, or a file in it, and returns nothing
 * unless the code, the period and the case-resolved result all pass their checks. periodFileOf
 * goes through periodDirOf, so building any file path also runs the interrupted-write recovery of
 * its directory.
 */
#include "tables/period_files/period_paths.h"

#include "tables/period_files/interrupted_writes.h"

#include "platform/os/name_checks.h"
#include "platform/os/paths.h"

std::string periodText(int period) {
  if (period < 0 || period > 99) return {};
  const std::string digits = std::to_string(period);
  // Period 5 gives "05", 12 stays "12" and 0 gives "00".
  return digits.size() < 2 ? "0" + digits : digits;
}

std::optional<std::string> periodDirOf(const std::string& root, std::string_view code, int period) {
  const std::string pp = periodText(period);
  if (root.empty() || !os::isTableCode(code) || !os::isPeriod(pp)) return std::nullopt;
  std::string dir = os::resolveCase(os::joinPath(root, std::string(code) + "/" + pp));
  // The containment check runs on the case-resolved path, which can name an existing directory
  // spelled differently, not on the joined text.
  if (!os::staysInside(root, dir)) return std::nullopt;
  // Files a crash left half-committed are finished or put back before
  // anyone reads them.
  recoverInterruptedWrites(dir);
  return dir + "/";
}

std::optional<std::string> periodFileOf(const std::string& root, std::string_view code, int period,
                                        std::string_view name) {
  // Only a plain name is accepted, so the file stays inside the checked period directory.
  if (!os::isPlainName(name)) return std::nullopt;
  const std::optional<std::string> dir = periodDirOf(root, code, period);
  if (!dir) return std::nullopt;
  return os::resolveCase(*dir + std::string(name));
}
