/*
 * Holds the published fixed-text table pointer; it is never owned.
 */
#include "data/dialogs/no_meaning_cells.h"

namespace {
NoMeaningCells* current = nullptr;
}

NoMeaningCells* currentNoMeaningCells() { return current; }
void setCurrentNoMeaningCells(NoMeaningCells* cells) { current = cells; }
