#pragma once
// Unpacking an initialisation archive (zip) into the work tree. Directory
// names stored in the archive are kept and existing files overwritten.
// Every entry name is checked before anything is written: an absolute name,
// a drive letter, a ".." component or a name that is not a plain file name
// refuses the whole archive. The entries are unpacked into a temporary
// directory beside the target and moved into place only when all of them
// were read, so a damaged or refused archive leaves the target as it was.
#include <string>
#include <string_view>

namespace quelvora {

struct ExtractResult {
  bool ok = false;
  std::string error;  // why not (for the log; the operator sees one message)
  int files = 0;      // files moved into place
};

// Unpacks the archive file into targetDir (created, one level, when missing).
ExtractResult extractArchive(const std::string& archivePath, const std::string& targetDir);
// The same for archive bytes held in memory.
ExtractResult extractArchiveBytes(std::string_view archive, const std::string& targetDir);

// The message shown when an archive cannot be unpacked.
inline constexpr const char* kExtractFailedText = "Error in Extract; Fatal DLL Exception in Main";

}  // namespace quelvora
