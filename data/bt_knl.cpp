/*
 * Every BTKnl operation returns a fixed value without opening a file: 0 from open, top, sync,
 * skipUnit and bottom, 3 from skipRow and goLast, false from block transfers.
 */
#include "data/bt_knl.h"

int BTKnl::open(const std::string&) { return 0; }
int BTKnl::top() { return 0; }
int BTKnl::sync() { return 0; }
int BTKnl::skipUnit(int) { return 0; }
int BTKnl::skipRow(int) { return 3; }
int BTKnl::bottom() { return 0; }
int BTKnl::goLast() { return 3; }
bool BTKnl::readBlock(cellRange&) { return false; }
bool BTKnl::writeBlock(cellRange&) { return false; }
