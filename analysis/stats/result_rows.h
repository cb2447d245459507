#pragma once
// Rows of an analysis result table (Total.dbf, or a transcription view's
// VTTAL.DBF): field 2 is the row label, the field LN is not 0 on every row
// that carries data, and column item c (from 1) stands in field c + 4.
// Padding records at the end have a blank LN.
#include "platform/dbf/dbf.h"

#include <string>
#include <vector>

namespace quelvora {

// The field of column item 1.
inline constexpr int kFirstItemField = 5;

// The rows of the result the range dialog offers: 1 for a file of exactly
// one record, else the record number of the last record whose LN is not 0
// (0 when there is none, or no LN field). The total row, when there is one,
// counts. The current record is kept.
int countResultRows(Data4* data);

// Where the data rows of a result lie: `count` records from record `first`.
struct DataRows {
  long first = 1;
  int count = 0;
};

// The data rows: the rows countResultRows finds, less the total row when
// haveTotal; they start after the total row. Never more rows than the file
// holds after the total row (a file whose only record is its total row has
// no data row). The current record is kept.
DataRows CountDataRows(Data4* data, bool haveTotal);

// The records (numbers from 1, in record order) of the data rows a
// transcription view shows, over its rows file (VTTAL.DBF): every record
// whose LN is not 0 carries data. By unit (pageKey empty) that is every such
// record of every page: the units listed, the base data's summary unit
// among them when it was asked for, and no total row. By period (pageKey the
// key, field 1, of the unit shown) only the records of that page count;
// with periodTotals its 全年总计 row, which sums the periods beside it, is
// left out: the row labelled so, else the page's first data row, where the
// server puts it. The current record is kept.
std::vector<long> transcriptionDataRows(Data4* data, const std::string& pageKey, bool periodTotals);

// Moves to record rec (from 1); a record beyond the file is the end of the
// file (r4eof), not an error.
int goRecord(Data4* data, long rec);

// The row label (field 2, blanks removed at both ends) of the current record.
std::string rowLabel(Data4* data);

}  // namespace quelvora
