#pragma once
// Finishing what a crash interrupted. Several files written together carry
// a journal in their directory until they are all in place
// (platform/os/file_commit.h); whoever opens the directory next finishes or
// rolls back what the journal names and tells the operator once.
#include <string>

// Finishes or rolls back an interrupted commit in dir and tells the
// operator which files were completed or put back. False when it could not
// be finished (the operator has been told; the journal stays for the next
// try).
bool recoverInterruptedWrites(const std::string& dir);

// At start-up: every directory of the year (the year directory, each
// table's and each period's) gets its interrupted commit finished and the
// leftovers of interrupted single-file writes swept away.
void recoverYearDirectory(const std::string& yearDir);
