#pragma once
// The layout steps the comprehensive and browse windows share with base
// entry: the layout control on the window's panel, the layout file loaded
// into it, and the record grid over the window's kernel embedded in the
// layout's data area in the comprehensive form.
#include <string>

class diskTab;

namespace zemb {

class TInputWindow;

// Creates the layout control on the window's panel as the current one; with
// items, a click on a supplementary-item box opens the item dialog.
void createLayoutControl(TInputWindow& w, bool withItems);

// Loads the table's layout file (".TAB" or "._AB") into the window's layout
// control: 1, or 0 after "报表结构文件不存在!" or "读取报表结构失败!".
int loadLayout(TInputWindow& w, diskTab& def, const std::string& ext);

// Creates the grid over the window's kernel (editing on, status marking as
// asked) and builds the comprehensive form of the layout around it.
void embedGrid(TInputWindow& w, bool statusMarking);

}  // namespace zemb
