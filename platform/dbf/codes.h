#pragma once
// Result codes of the table engine.
//
// Navigation and seek results are small non-negative numbers; failures are
// negative error codes. Every failure is also recorded in the settings object
// (Code4::errorCode) and, unless its errors-off switch is set, reported through
// the installed error reporter (see code4.h).

// Navigation and seek results.
inline constexpr int r4success = 0;  // done; for d4seek: the key was found
inline constexpr int r4after = 2;    // d4seek: not found, positioned on the next greater key
inline constexpr int r4eof = 3;      // past the end (record number = count + 1, record blank)
inline constexpr int r4bof = 4;      // before the start (positioned on the first record)

// Values accepted in TAG4INFO::unique and TAG4INFO::descending (any non-zero
// value switches the property on).
inline constexpr int r4descending = 10;
inline constexpr int r4unique = 20;

namespace dbf {

// Error codes (negative). The texts that go with them belong to the message
// layer; the engine only passes the code and detail lines.
inline constexpr int kErrClose = -10;
inline constexpr int kErrCreate = -20;      // a file cannot be created (or exists while safety is on)
inline constexpr int kErrLength = -30;
inline constexpr int kErrOpen = -60;        // a file cannot be opened or does not exist
inline constexpr int kErrRead = -70;        // a read failed or ran short
inline constexpr int kErrRename = -90;
inline constexpr int kErrSeek = -100;
inline constexpr int kErrWrite = -120;      // a write failed (the file is left as it was where possible)
inline constexpr int kErrData = -200;       // not a data file, or a damaged one (header, lengths, memo pointers)
inline constexpr int kErrFieldName = -210;  // no field of that name
inline constexpr int kErrFieldType = -220;  // a field type the engine does not handle
inline constexpr int kErrRecordLength = -230;
inline constexpr int kErrIndex = -310;      // no such index (i4open without an earlier i4create)
inline constexpr int kErrTagName = -330;    // no tag of that name
inline constexpr int kErrKey = -340;        // a key or filter expression the engine cannot evaluate
inline constexpr int kErrMemory = -920;
inline constexpr int kErrParameter = -930;  // bad argument: record number out of range, value too wide for its field ...
inline constexpr int kErrResult = -950;

}  // namespace dbf
