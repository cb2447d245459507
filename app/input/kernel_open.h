#pragma once
// Opening the kernel of a data-entry or browse window over its period files.
// The kernel fails without a word on a file that is missing or cannot be
// opened, and with the engine's bare error report on a damaged one; the
// window must not just stay shut, so this says in one message which file is
// missing or cannot be read.
#include <QString>
#include <string>

class INPUTKnl;

namespace zemb {

struct KernelFiles {
  std::string other;  // the supplementary items; empty: none
  std::string data;
  std::string list;  // the unit list
};

// Opens knl over the files with the key field and rows per unit; true when
// open. Otherwise, after the beep, one message: missingData when the data
// file does not exist, else the path of the first file that is missing,
// cannot be opened or lacks the key field; an empty data file or unit list
// the kernel reports itself.
bool openKernel(INPUTKnl& knl, const KernelFiles& files, const std::string& key, int rows,
                const QString& missingData);

}  // namespace zemb
