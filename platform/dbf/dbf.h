#pragma once
// Table engine: DBF data files with FPT memo files and in-memory index tags.
//
// Usage:
//
//   Code4 settings;                     // one settings object per operation
//   settings.autoOpen = 0;
//   settings.safety = 0;                // d4create may replace a file
//   settings.errOpen = 0;               // open errors recorded, not shown
//   Data4* data = d4open(settings, "/path/TABLIST.DBF");
//   if (!data || settings.errorCode < 0) { error4set(&settings, 0); return; }
//   Field4* code = d4fieldJ(data, 1);           // fields count from 1
//   for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1)) {
//     std::string raw = code->str();            // raw GB2312, blank-padded
//   }
//   d4appendStart(data, 0); d4blank(data);
//   code->assign("A01");                        // cut at the width, padded
//   d4field(data, "VALUE")->assignDouble(12.5); // right-justified, refused when too wide
//   d4append(data);                             // header count written at once
//
//   TAG4INFO tags[] = {{"DATA", "SA01", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
//   Index4* index = i4create(data, nullptr, tags);
//   d4tagSelect(data, Tag4(*data, "DATA"));
//   if (d4seek(data, "A01") == 0) { /* found */ }
//   i4close(index);
//   code4close(&settings);              // or d4close(data); ~Code4 closes the rest
//
// Results: 0 success, r4eof (3) past the end, r4bof (4) before the start,
// r4after (2) for a seek that did not find its key, negative error codes
// (codes.h), which are also recorded in Code4::errorCode.
//
// Keys and filters of tags are evaluated through key_evaluator.h, where the
// formula engine plugs in; errors are shown through dbf::setErrorReporter.
#include "platform/dbf/code4.h"
#include "platform/dbf/codes.h"
#include "platform/dbf/data4.h"
#include "platform/dbf/field4.h"
#include "platform/dbf/key_evaluator.h"
#include "platform/dbf/tag4.h"
