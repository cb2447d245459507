#pragma once
// Fitting a grid's columns: a column as wide as the texts it shows, and a
// window widened until every column of a grid in it is in view.
#include <string>
#include <vector>

class QWidget;
class TCBGrid;

// The width a column of the grid needs to show each of the texts (GB2312)
// whole in the grid's font, with a digit's room beside them.
int columnWidthFor(const TCBGrid& grid, const std::vector<std::string>& texts);

// Each data column of the grid as wide as its caption and the texts its
// rows show (code and lookup texts as drawn), and no wider: a field wider
// than anything in it (a 34-character name) leaves the columns after it in
// view. Reads every row: for short lists.
void fitColumnsToContent(TCBGrid& grid);

// The width the grid needs to show all its columns side by side: the
// columns with their lines, the vertical scroll bar and the frame.
int gridWidthForColumns(const TCBGrid& grid);

// The window widens until every column of the grid is in view, as far as
// the screen allows, and stays centred; on a screen too small for that the
// widest column after the fixed one gives up the rest. The layouts between
// the grid and the window place the grid for the present size first.
void fitWindowToGridColumns(QWidget& window, TCBGrid& grid);
