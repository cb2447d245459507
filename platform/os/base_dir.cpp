/*
 * Builds the client's base directory path from HOME, falling back to the password database and
 * then to the root directory.
 */
#include "platform/os/base_dir.h"

#include "platform/os/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace os {

std::string qzstatBaseDir() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = ::getpwuid(::getuid());
    home = pw && pw->pw_dir ? pw->pw_dir : "/";
  }
  return joinPath(home, "QZStat");
}

}  // namespace os
