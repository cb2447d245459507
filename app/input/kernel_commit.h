#pragma once
// Changes of a data-entry kernel's files (its data file and unit list) that
// belong together, committed as one: a save, a computation, a check run.
// Before the change the parts it may touch are kept beside the files; a
// failure or a crash puts them back (the next open of the period directory
// finishes or rolls back an interrupted commit).
#include <functional>

class INPUTKnl;
class QString;

namespace zemb {

enum class KernelScope {
  CurrentUnit,  // the current unit's rows and its list record
  UnitList,     // the current unit's rows and the whole unit list
  WholeFiles,   // every record of both files
};

// Runs change (a negative result gives up: nothing is kept of it) and
// brings what it wrote to the disk together. When a file operation failed,
// now or in the middle of change (also when the engine's error was reset
// meanwhile), every kept part is put back, the kernel's files are read anew
// (on the records they stood on) and the operator is told failure. True
// when change succeeded and all of it is on disk.
bool commitKernelChange(INPUTKnl& knl, KernelScope scope, const std::function<int()>& change,
                        const QString& failure);

}  // namespace zemb
