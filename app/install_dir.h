#pragma once
// The install directory as the settings give it, and whether it can be
// worked with: set, an existing directory, and holding the system table
// BIN/SYSINI.DBF that names the working year.
#include <QString>
#include <string>

namespace zemb {

enum class InstallState { Ok, NotSet, Missing, NotInstallation };

InstallState checkInstallDir(const std::string& path);

// The operator's message for a state other than Ok (empty for Ok).
QString installProblemText(InstallState state, const std::string& path);

}  // namespace zemb
