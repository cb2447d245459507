/*
 * Every BASEKnl operation returns a fixed value without touching any file: 0 from open and the
 * positioning calls, 3 from both skips, false from block transfers.
 */
#include "data/base_knl.h"

int BASEKnl::open(const std::string&, int) { return 0; }
int BASEKnl::top() { return 0; }
int BASEKnl::sync() { return 0; }
int BASEKnl::skipUnit(int) { return 3; }
int BASEKnl::skipRow(int) { return 3; }
int BASEKnl::bottom() { return 0; }
int BASEKnl::goLast() { return 0; }
bool BASEKnl::readBlock(cellRange&) { return false; }
bool BASEKnl::writeBlock(cellRange&) { return false; }
