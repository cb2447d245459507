#pragma once
// The fixed base directory of the remote-analysis client and its scratch
// files: QZStat in the user's home directory.
#include <string>

namespace os {

// $HOME/QZStat (the home directory from the password database when HOME is
// unset). Nothing is created.
std::string qzstatBaseDir();

}  // namespace os
