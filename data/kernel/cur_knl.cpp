/*
 * Defines the current-kernel pointer, null until a window sets it.
 */
#include "data/kernel/cur_knl.h"

INPUTKnl* curKnl = nullptr;
