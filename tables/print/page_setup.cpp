/*
 * Defines the shared page set-up and puts it back to its defaults.
 */
#include "tables/print/page_setup.h"

PageSetup pageSetup;

void resetPageSetup() { pageSetup = PageSetup{}; }
