#pragma once
// An open data file (DBF, with its FPT memo file when it has memo fields) and
// the operations on it.
//
// Record numbers count from 1. Navigation follows the selected tag, or record
// order when none is selected; deleted records stay visible. Results: 0
// success, r4eof past the end (the record number is then count + 1 and the
// record blank), r4bof before the start, negative error codes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/dbf/code4.h"
#include "platform/dbf/field4.h"
#include "platform/dbf/tag4.h"

namespace dbf {
struct DataImpl;
}

class Data4 {
 public:
  ~Data4();
  Data4(const Data4&) = delete;
  Data4& operator=(const Data4&) = delete;

  Code4& code() const;
  dbf::DataImpl& impl() const { return *impl_; }
  // Field j (from 1) of the file, null outside; inline, as the handles are
  // asked for once per field of every record appended or read.
  Field4* fieldJ(int j) const {
    return j >= 1 && j <= fieldCount_ ? fields_ + (j - 1) : nullptr;
  }

 private:
  friend struct dbf::DataImpl;
  explicit Data4(std::unique_ptr<dbf::DataImpl> impl);
  std::unique_ptr<dbf::DataImpl> impl_;
  // The field handles the inner state owns (one per visible field).
  Field4* fields_ = nullptr;
  int fieldCount_ = 0;
};

// Opening, creating, closing.
// path: the file; ".DBF" is added when it has no extension; an existing file
// is found without regard to the case of its name. Null on failure (the error
// is recorded in the settings object; reported while errOpen is set).
Data4* d4open(Code4& settings, const char* path);
Data4* d4open(Code4* settings, const char* path);
// Creates (and opens) a new file with the fields given; while the settings
// object's safety is set an existing file is not replaced. With tags, the
// production index is created with them.
Data4* d4create(Code4& settings, const char* path, const FIELD4INFO* fields,
                const TAG4INFO* tags = nullptr);
Data4* d4create(Code4* settings, const char* path, const FIELD4INFO* fields,
                const TAG4INFO* tags = nullptr);
Data4* d4create(Code4& settings, const char* path, const Field4info& fields,
                const TAG4INFO* tags = nullptr);
Data4* d4create(Code4* settings, const char* path, const Field4info& fields,
                const TAG4INFO* tags = nullptr);
// Writes a changed record, closes the file and frees the handle (null is allowed).
int d4close(Data4* data);
int d4flush(Data4* data);
// Forgets what the handle holds of the file (an unwritten record change,
// the record count, the read cache, its tags' keys) and reads it anew from
// the disk, as after the file's content was put back under it; the file is
// then on its first record. A later close writes nothing.
int d4reload(Data4* data);

const char* d4fileName(const Data4* data);  // full path as opened
const char* d4alias(const Data4* data);     // base name upper-cased, at most 10 characters
Code4* d4code(const Data4* data);

// Navigation.
int d4top(Data4* data);
int d4bottom(Data4* data);
int d4skip(Data4* data, long n = 1);
int d4go(Data4* data, long recNo);  // 1..count; outside: dbf::kErrParameter, nothing moves
long d4recNo(const Data4* data);     // -1 when there is no current record
long d4recCount(const Data4* data);  // every physical record, deleted ones included
int d4eof(const Data4* data);
int d4bof(const Data4* data);

// Records.
int d4deleted(const Data4* data);
int d4delete(Data4* data);
int d4recall(Data4* data);
// Starts a new record in the record buffer (keeping the current contents;
// memo fields are kept only when useMemo is non-zero); d4append writes it at
// the end and makes it current.
int d4appendStart(Data4* data, int useMemo = 0);
int d4blank(Data4* data);
int d4append(Data4* data);
int d4appendBlank(Data4* data);
// Appends a record of the given d4recWidth bytes: the same as
// d4appendStart(data, 0), d4assignRecord(data, bytes) and d4append(data),
// in one call.
int d4appendRecord(Data4* data, const char* bytes);
// For a file being built that nobody reads until it is complete (a staged
// file renamed in when done, a new file filled before use): on (non-zero),
// appended records are gathered in memory and written in large pieces, with
// the record count in the header; they reach the file before anything reads
// it through this handle, at d4flush and at d4close. The bytes written are
// the same as record by record. Off writes what waits.
int d4bulkAppend(Data4* data, int on);
// Process-wide: false makes d4bulkAppend leave every file record by record,
// so that the two ways of writing can be set side by side.
void d4allowBulkAppend(bool allow);
// Removes every record carrying the deletion mark; open tags are rebuilt.
int d4pack(Data4* data);
// Removes records first..last (clamped to 1..count); open tags are rebuilt.
int d4zap(Data4* data, long first, long last);
// Marks the record changed (flag 1) or unchanged (0); -1 only asks.
// Returns the previous state.
int d4changed(Data4* data, int flag = 1);

// The record buffer: d4recWidth bytes, byte 0 the deletion mark ('*' or ' ').
// Its address stays the same while the file is open.
// Handing out the writable buffer counts as a change (see d4changeCount);
// the read-only form does not.
char* d4record(Data4* data);
const char* d4record(const Data4* data);
int d4recWidth(const Data4* data);
// Replaces the whole record buffer with bytes (d4recWidth of them, a record
// of this file as d4record gives it), as assignments to every field would:
// the record counts as changed and is written when the file next moves.
int d4assignRecord(Data4* data, const char* bytes);
// Hands every record of the file to fn in natural order, deleted ones too
// (byte 0 is the mark), as its bytes, read a large piece at a time; a scan
// that only reads costs no copy of each record into the buffer. A change
// of the current record is written first; the record buffer and the
// current record stay as they are. fn must not use the handle. 0, or an
// error code.
int d4forEachRecord(Data4* data, const std::function<void(long rec, const char* bytes)>& fn);
// Where record rec (from 1) starts in the file.
std::uint64_t d4recOffset(const Data4* data, long rec);
// Counts every change made through this handle to the file's records, the
// record buffer (assignments, marks, d4record, d4changed) or its tags
// (building, selecting, closing): while it stays the same, what was read
// from the file through the handle still holds.
std::uint64_t d4changeCount(const Data4* data);

// Fields.
int d4numFields(const Data4* data);
inline Field4* d4fieldJ(Data4* data, int j) { return data ? data->fieldJ(j) : nullptr; }  // j from 1
Field4* d4field(Data4* data, const char* name);  // ASCII case ignored; GB2312 names allowed
int d4fieldNumber(Data4* data, const char* name);  // from 1; negative when not found

// Tags.
// Selects the tag (null or an invalid handle: record order).
int d4tagSelect(Data4* data, const Tag4& tag);
int d4tagSelect(Data4* data, Tag4* tag);
Tag4 d4tag(Data4* data, const char* name);
Tag4 d4tagSelected(Data4* data);
// Records of the current order, answered without moving: those in the
// selected tag (passing its filter), or every record when none is selected.
// Deleted records count, as skipping visits them. A pending change of the
// current record is written first, as a move would write it. Negative on an
// error.
long d4orderCount(Data4* data);
// The record number at 0-based position `position` of the current order,
// without moving the file (a pending change is written first). -1 when the
// order has no such position; another negative value on an error.
long d4orderRecNo(Data4* data, long position);
// The 0-based position of the current record in the current order, found
// without moving (O(log n) with a tag selected). -1 when there is no current
// record or the selected tag does not hold it; another negative value on an
// error.
long d4orderPosition(Data4* data);
// Seeks an exact key on the selected tag (the first tag when none is
// selected). Text is padded with blanks (or cut) to the key length; for a
// number or date tag the text is read as a number or a "CCYYMMDD" date.
// Returns 0 found, r4after (positioned on the next greater key) or r4eof.
int d4seek(Data4* data, const char* text);
int d4seekN(Data4* data, const char* text, int len);
int d4seekDouble(Data4* data, double value);
