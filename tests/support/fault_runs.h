#pragma once
// Runs an operation that rewrites files over and over with the file seam
// (platform/os/file_ops.h) armed: failing the 1st, 2nd, ... file operation
// until the operation completes, and ending the process (in a forked child)
// at a sample of points. Checks after every run that the files under the
// root are all as before (or, after a crash and the next open, all as
// before or all as after), and adds a row to the table printed at the end
// of the test program.
#include <functional>
#include <map>
#include <string>

namespace testsupport {

class ScriptedSeam;

// Every regular file under root: path relative to root -> content.
using FileImage = std::map<std::string, std::string>;
FileImage imageOf(const std::string& root);
// Puts root back to image: files written back, files not in it removed.
void restoreImage(const std::string& root, const FileImage& image);
// The paths whose content differs between two images (missing on one side too).
std::string differences(const FileImage& a, const FileImage& b);

struct FaultRun {
  std::string name;    // the operation, for the table
  std::string root;    // the installation
  // Runs the operation once; true when it reports success.
  std::function<bool()> operation;
  // The next open after a crash (default: every directory under root gets
  // its interrupted commit finished and its leftovers swept).
  std::function<void()> nextOpen;
  ScriptedSeam* seam = nullptr;  // the operator must have been told of a failure
  int error = 0;                 // errno of the injected failures (EIO when 0)
  int crashSamples = 60;         // crash points tried, spread over the operation
};

struct FaultRunResult {
  long long operations = 0;  // file operations of a complete run
  int failPoints = 0, failedAsBefore = 0, completedAnyway = 0, failBad = 0;
  int crashPoints = 0, crashBefore = 0, crashAfter = 0, crashMixed = 0;
};

// Runs the failure and the crash sweep; every problem is a test failure
// naming the point and the files. Leaves root as after a complete run.
FaultRunResult runFaultSweeps(const FaultRun& run);

// The sweep found the operation whole: failures left the files as before,
// no crash left a mix, and crashes were met both before and after the
// point where the new contents stand.
void expectWhole(const FaultRunResult& r);

}  // namespace testsupport
