/*
 * Defines the kernel over an empty engine: open reports 0, every move reports 3 (past the end),
 * block reads and writes report false, and only saving and restoring the expression state do any
 * work.
 */
#include "data/input_knl.h"

// The table engine's pieces are filled in as the engine becomes available.
struct INPUTKnl::Engine {};

INPUTKnl::INPUTKnl() = default;
// Frees the data the column list holds before the list goes away with the kernel.
INPUTKnl::~INPUTKnl() { colList.freeData(); }

int INPUTKnl::open(const std::string&, const std::string&, const std::string&, const std::string&, int) { return 0; }
void INPUTKnl::setStat(const std::optional<std::string>&) {}
int INPUTKnl::top() { return 3; }
int INPUTKnl::sync() { return 0; }
int INPUTKnl::skipUnit(int) { return 3; }
int INPUTKnl::skipRow(int) { return 3; }
int INPUTKnl::bottom() { return 3; }
int INPUTKnl::goLast() { return 3; }
int INPUTKnl::makeFieldList() { return 0; }
bool INPUTKnl::readBlock(cellRange&) { return false; }
bool INPUTKnl::writeBlock(cellRange&) { return false; }
int INPUTKnl::syncToMaster() { return 3; }
void INPUTKnl::seekOther() {}
// Restore reads back from the same savedState, so a save must come before the matching restore.
void INPUTKnl::saveExprState() { saveCurrentExprState(savedState); }
void INPUTKnl::restoreExprState() { restoreCurrentExprState(savedState); }
