/*
 * Holds the process-wide page set-up; resetPageSetup puts back its default-constructed values.
 */
#include "tables/page_setup.h"

PageSetup pageSetup;

void resetPageSetup() { pageSetup = PageSetup{}; }
