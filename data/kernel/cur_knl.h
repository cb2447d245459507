#pragma once
// The current data kernel: set by the data-entry and browse windows to their
// kernel, read by the formula engine when it binds a cell reference and by the
// record grid when it saves. None when no such window is open.
class INPUTKnl;
extern INPUTKnl* curKnl;
