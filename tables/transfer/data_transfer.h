#pragma once
// Copying the data of a data-entry or view window into a DBF file that
// another installation can take in, and taking such a file in again.
//
// Transfer file of ordinary report data: the fields of the kernel's data file
// in their order (unit code, row number, data columns), then the fields of
// the unit register (SLIST.DBF for base tables, MLIST.DBF for comprehensive
// tables) without its first field (the code); one record per data row.
#include <string>

class INPUTKnl;

// True for the files copied as they are: the direct-report stores and the
// upward-report view copy (a file name holding "SDC", "MDC" or "VTTAL.DBF").
bool isPlainCopyFile(const std::string& dataFileName);

// What the transfers of ordinary report data work on.
struct TransferContext {
  INPUTKnl* kernel = nullptr;
  std::string registerPath;  // the unit register of the year
  bool baseTable = true;     // base units (SA01, SA02, STAT) or comprehensive (MA01, MA02, HZ, STAT)
};

// Every export writes the new file beside the chosen one and puts it in place
// only when it is complete; a file that cannot be made is reported with the
// reason and the old one stays. True when written.

// The data file's records with its own fields, in the kernel's order: the
// direct-report stores, the view copies, and the results of the analysis
// and transcription views as they are shown.
bool exportPlainData(INPUTKnl& kernel, const std::string& path);
// The transfer file of every record of the data file.
bool exportUnitData(const TransferContext& context, const std::string& path);

// Takes a transfer file in. Refused with a message, changing nothing, when
// its fields are not the transfer layout ("结构不匹配,不能接收!"), when a
// value does not fit the field it goes to, or when a file cannot be opened.
// Rows are matched by unit code and row number: a row present is
// overwritten, a missing one appended; a unit new to the register and the
// unit list is added to them (status "1"). The data file, the unit list and
// the register change in one commit: when writing fails part-way, or the
// program ends, all three are as before (the open ones read anew). True
// when taken in.
bool importUnitData(const TransferContext& context, const std::string& path);

// For tests: the import's writing fails after this many record writes
// (negative: never).
int& importWriteFaultAfter();
