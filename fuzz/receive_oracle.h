#pragma once
// What an accepted receive must have written, worked out by the receive
// harness (fuzz/receive.cpp) from the package image, the installation as it
// was and the operator's answers alone, by the merge rules of each kind:
//
// - standard and collection packages: for every chosen data member whose
//   sender the registers hold or take, and for every twin, the receiving
//   unit's rows of the period file become the member's rows (those without
//   a deletion mark), in order, where the unit's first row stood, or at the
//   end when it had none; member fields go to the target fields of the same
//   name, field 1 holds the unit code, fields no member field names stay
//   blank. A unit missing from the year's register, or from the period's
//   unit list, is added by one row after "是"; a unit in a comprehensive
//   unit list gets STAT "2".
// - direct-report packages: the unit's rows (field 1, PARENT) leave the
//   store with every marked row, and the member's rows are appended,
//   filled by field name under the unit code; a missing store is made from
//   the register (less the full name) and the unit data file, with its twin.
//
// The unit code is the one the operator typed, or else the package's as the
// window shows it; a direct-report store takes it only when PARENT holds it
// whole. Every row of every other unit stays as it was, in order, and every file
// the rules do not touch keeps its bytes. The code here reads files through
// the table engine only: it shares nothing with the receive code.
#include <functional>
#include <string>
#include <vector>

namespace fuzzing {

// A row of the receive window's content list as it was when the unpack
// button was pressed.
struct ContentRow {
  std::string code, year, period;
  bool marked = false;
};

struct Receipt {
  std::string masterDir;   // the installation before the receive
  std::string installDir;  // and after it
  std::string year;        // the working year (its TEMP is left out)
  std::string image;       // the uncompressed package image
  int window = 0;          // 0 standard, 1 base direct, 2 comprehensive direct
  bool chosenOnly = false;  // "选择解包"
  std::vector<ContentRow> contents;
  std::string typedCode;  // the unit code the operator typed over the package's (GB2312), or ""
  std::string name;  // the unit name as edited (GB2312)
  std::function<bool(int)> answer;  // the answer to question k (from 0): "是"
  int questionsAsked = 0;
};

// Stops the run (FUZZ_CHECK) at the first file or row that differs from
// what the rules give.
void checkAccepted(const Receipt& receipt);

}  // namespace fuzzing
