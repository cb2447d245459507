#pragma once
// The text export's picture of a layout: every cell as a frame of GB2312
// box-drawing characters with its text inside, and, when the layout hosts a
// data grid, the current unit's data rows as a grid of framed values over
// the data area. Text boxes, supplementary-item boxes and the page set-up
// are not part of it.
#include <string>

class INPUTKnl;
class TCBETABModel;

// Layout pixels to the picture: 16 pixels to a double-byte character (two
// byte columns), 18 pixels to a line; truncated toward zero.
inline int textColumnOf(int x) { return x / 16 * 2; }
inline int textLineOf(int y) { return y / 18; }

// Composes the picture and returns the file's bytes (each line without its
// trailing blanks, CR LF after each). Sets the cells' frameStyle. The data
// rows come from `kernel` (the current kernel): the table definition's row
// count of them (1 for a single-row base table), or without a current
// definition the kernel's rows per unit.
std::string turnTableText(TCBETABModel& model, INPUTKnl* kernel);
