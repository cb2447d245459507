/*
 * Holds the current INPUTKnl, null until set elsewhere.
 */
#include "data/cur_knl.h"

INPUTKnl* curKnl = nullptr;
