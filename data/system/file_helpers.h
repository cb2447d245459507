#pragma once
// File helpers of the data layer: existence tests, free space of a drive
// letter, a random number and a whole-file copy.
#include <cstdint>
#include <functional>
#include <string>

// True when the file exists (found without regard to case).
bool fileExist(const std::string& path);
// True when the directory part of path (with a drive letter mapped to its
// directory) exists; false for a path without a directory part.
bool dirExist(const std::string& path);
// The drive letter of a path ("A:\\X.PAK") that the drive map gives no
// directory; 0 when the path has no drive letter or its drive is mapped.
char unmappedDrive(const std::string& path);
// The operator's message for such a drive: it names the drive and the
// setting (group "Drives" of the settings file) that maps it.
std::string unmappedDriveText(char letter);
// Free bytes on the drive whose letter is given; -1 for a letter that is not
// mapped to an existing directory.
std::int64_t driveFree(char letter);
// Replaces the free-space source (tests give small figures); an empty
// function restores the real one.
void setDriveFreeSource(std::function<std::int64_t(char)> source);
// A pseudo-random number from 0 to n - 1; 0 when n is not above 0.
int randomBelow(int n);
// Copies src over dst byte for byte. 0 on success; -1 when the source cannot
// be read or the target cannot be written, and the target is then as it was.
int fileCopy(const std::string& dst, const std::string& src);
