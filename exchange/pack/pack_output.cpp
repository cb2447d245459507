/*
 * Turns a PackJob into a package file. writePackage runs buildAndWrite, which builds the image in
 * a temporary work file. It then either compresses the image straight to the output path, or
 * compresses it into the year directory and spreads it over diskettes. After a failure,
 * writePackage removes any file left at a whole output path. packageSource works in the other
 * direction for input, joining diskette pieces into the work path when needed.
 */
#include "exchange/pack/pack_output.h"

#include "data/system/diskette.h"
#include "data/system/file_helpers.h"
#include "data/system/messages.h"
#include "exchange/lzhuf/lzh_code_file.h"
#include "exchange/package/work_file.h"
#include "platform/os/paths.h"
#include "platform/os/settings.h"
#include "platform/ui/message_seam.h"

#include <QString>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace package {

namespace {

void refuse(const char* utf8) {
  ui::errorBeep();
  showInfo(QString::fromUtf8(utf8));
}

// The file's name without directory and extension.
std::string stemOf(const std::string& path) {
  std::string p = os::slashPath(path);
  // A drive prefix is dropped before the last slash is found; "A:/2002REP.pak" becomes
  // "/2002REP.pak", then "2002REP.pak", then "2002REP".
  if (p.size() >= 2 && p[1] == ':') p = p.substr(2);
  if (const auto slash = p.find_last_of('/'); slash != std::string::npos) p = p.substr(slash + 1);
  if (const auto dot = p.find_last_of('.'); dot != std::string::npos) p = p.substr(0, dot);
  return p;
}

// Removes the pieces a stopped split left on the drive's directory.
void removePieces(char drive, const std::string& stem) {
  const auto dir = os::driveDirectory(drive);
  if (!dir) return;
  std::error_code ec;
  // Every piece number from 1 to diskette::lastPiece is tried; only existing pieces are removed,
  // and removal errors are ignored through ec.
  for (int n = 1; n <= diskette::lastPiece; ++n)
    if (auto p = os::findExisting(os::joinPath(*dir, stem + "." + diskette::pieceExtension(n))))
      std::filesystem::remove(*p, ec);
}

// Whether the file starts with a diskette piece head.
bool isPiece(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[6] = {};
  // A file shorter than six bytes fails the read and counts as no piece.
  return in.read(head, sizeof head) && std::memcmp(head, "TUVO4", 6) == 0;
}

// Declared here so writePackage can call it; it is defined in the second anonymous namespace
// below.
bool buildAndWrite(const PackJob& job);

}  // namespace

char disketteDrive(const std::string& outputPath) {
  // Only a path of the form "X:..." names a drive; "b:\x.pak" gives 'B', while "C:\x.pak" and
  // "x.pak" give 0.
  if (outputPath.size() < 2 || outputPath[1] != ':') return 0;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(outputPath[0])));
  return letter == 'A' || letter == 'B' ? letter : 0;
}

char splitDrive(const PackJob& job) {
  return job.kind == Kind::standard ? 0 : disketteDrive(job.outputPath);
}

bool writePackage(const PackJob& job) {
  const bool ok = buildAndWrite(job);
  // A failed build leaves no package at the output path, not even an older one.
  if (!ok && !splitDrive(job))
    if (const auto output = os::nativePath(job.outputPath)) {
      std::error_code ec;
      if (const auto existing = os::findExisting(*output); existing && os::fileExists(*existing))
        std::filesystem::remove(*existing, ec);
    }
  return ok;
}

namespace {

bool buildAndWrite(const PackJob& job) {
  const auto image = WorkFile::create(os::joinPath(job.yearDir, "TEMP"), "LZ", ".TMP");
  if (!image) {
    refuse("数据包写入失败!");
    return false;
  }
  if (buildPackageImage(job.kind, job.rows, job.installDir, job.tableListPath, image->path()) !=
      BuildResult::built)
    return false;
  if (const char drive = splitDrive(job)) {
    const std::string stem = stemOf(job.outputPath);
    const std::string compressed = os::joinPath(job.yearDir, stem);
    // An output such as "A:\.pak" has an empty stem and fails here, before anything is compressed.
    // lzhCodeFile reports success as 1.
    if (stem.empty() || lzhCodeFile(image->path(), compressed, 'E') != 1) return false;
    if (splitToDisks(compressed, drive) != 1) {
      // Pieces already written for this stem are cleared, so no half-written set stays on the
      // diskette.
      removePieces(drive, stem);
      return false;
    }
    return true;
  }
  const auto output = os::nativePath(job.outputPath);
  if (!output) {
    refuse(unmappedDriveText(unmappedDrive(job.outputPath)).c_str());
    return false;
  }
  return lzhCodeFile(image->path(), *output, 'E') == 1;
}

}  // namespace

std::string packageSource(const std::string& inputPath, const std::string& work) {
  const auto native = os::nativePath(inputPath);
  if (!native) return {};
  const std::string path = os::resolveCase(*native);
  // Only a file on A: or B: that starts with the piece head is joined; any other path is returned
  // as resolved.
  if (!disketteDrive(inputPath) || !isPiece(path)) return path;
  return joinFromDisks(work, inputPath) == 1 ? work : std::string();
}

}  // namespace package
