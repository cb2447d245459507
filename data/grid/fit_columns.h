#pragma once
// Widening a window until every column of a grid in it is in view.
class QWidget;
class TCBGrid;

// The window widens until every column of the grid is in view, as far as
// the screen allows, and stays centred; on a screen too small for that the
// widest column after the fixed one gives up the rest. The layouts between
// the grid and the window place the grid for the present size first.
void fitWindowToGridColumns(QWidget& window, TCBGrid& grid);
