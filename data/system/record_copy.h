#pragma once
// Copies of records from one open DBF into another.
#include <QString>

class Data4;

// Appends one record per record of src (deleted ones included, appended as
// ordinary records); fields copied by position up to the smaller field count.
void appendAllRecords(Data4* src, Data4* dst);
// The same for the records of src that are marked deleted only.
void appendDeletedRecords(Data4* src, Data4* dst);
// Appends records 1, 1 + step, 1 + 2 step ... of src, copying the fields
// whose name, type letter and width agree (the first such field of dst for
// each field of src), behind a progress meter captioned caption. A step
// below 1 is taken as 1. Returns the number of records appended.
long appendByName(Data4* src, Data4* dst, const QString& caption, int step);
