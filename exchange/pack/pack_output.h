#pragma once
// Writing a data package: the image built in a work file of the year's TEMP
// directory and compressed to the output path as one file. A direct-report
// package for a path on drive A: or B: is instead compressed into the year
// directory under the file's name without its extension and written onto as
// many diskettes of that drive as it needs; the standard package always
// goes to its path whole. A build that fails anywhere leaves no package at
// the output path.
#include "exchange/package/package_build.h"

#include <string>
#include <vector>

namespace package {

struct PackJob {
  Kind kind = Kind::standard;
  std::vector<TableListRow> rows;
  std::string installDir;
  std::string yearDir;        // <install>/<year>/
  std::string tableListPath;  // the package's table list (TEMP\TL.dbf)
  std::string outputPath;     // as the operator spells it ("A:\2002REP.pak")
};

// The diskette drive (A or B) an output path names, or 0.
char disketteDrive(const std::string& outputPath);
// The drive the job's package is split onto (a direct-report package on A:
// or B:), or 0 when it is written whole.
char splitDrive(const PackJob& job);

// True when the package is complete at its place. Every failure has been
// told to the operator.
bool writePackage(const PackJob& job);

// A package file given by the operator made readable as one file: a piece
// set on a diskette drive is joined into work first. The path to expand, or
// empty when the pieces could not be joined (told).
std::string packageSource(const std::string& inputPath, const std::string& work);

}  // namespace package
