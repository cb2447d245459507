#pragma once
// The demo installation: a small but complete installation that ZEMB can be
// started on and the tests can open. One working year (2002) with
//  - a quarterly base table C10101 (one row per base unit; comprehensive rows
//    chosen by classification conditions) and an annual comprehensive table
//    A20101, each with columns, rows, supplementary items, calculation and
//    check formulas, the upward-report definition (._ep) and the layouts
//    (.TAB and ._AB) as the layout control generates them from the two
//    definitions;
//  - base and comprehensive units carrying two classification variables,
//    with code lists for both;
//  - the status file with one row per table and period, and the column
//    captions of the table list and the unit registers;
//  - units chosen for period 1 of each table: the four base units for
//    C10101 and the two comprehensive units for both tables (C10101 with the
//    base-total pseudo-unit), with their blank data rows and flags 3 and 4;
//  - the installation's unit record (BIN/REG.DBF) with its address, postcode,
//    phone, fax and contact in the places a package carries them;
//  - two empty folders standing for the diskette drives A: and B:.
// Everything is written through the program's own table engine and layout
// codec. Generating the layouts builds a layout control: the caller needs a
// QApplication.
#include "support/installation.h"

#include <string>

namespace testsupport {

// What the demo installation holds (texts GB2312).
InstallationSpec demoInstallationSpec();

// The folder under root that stands for diskette drive A or B.
std::string demoDriveFolder(const std::string& root, char letter);

// Writes the demo installation under root (created when missing): the
// installation itself, the further codes of the code lists and the layout
// files of every table. False when something cannot be written.
bool writeDemoInstallation(const std::string& root);

}  // namespace testsupport
