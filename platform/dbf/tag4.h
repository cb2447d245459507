#pragma once
// Index tags.
//
// An index is a set of tags created from a TAG4INFO list (i4create) and kept
// in memory beside the open data file: every tag holds the key of each record
// that passes its filter, ordered by key and, for equal keys, by record
// number. Tags are kept up to date when records are written, appended, packed
// or zapped. No index file is written, so a data file never claims to have a
// production index; i4open rebuilds an index that was created earlier in this
// process for the same data file.
//
// Key order: unsigned bytes for text keys; numbers and dates as 8-byte keys
// that sort negative below zero below positive (see key_evaluator.h).
#include <functional>
#include <string>

class Data4;
class Index4;

namespace dbf {
class TagData;
}

// One tag description; a list ends with an entry whose name is null.
struct TAG4INFO {
  const char* name;        // at most 10 characters
  const char* expression;  // key expression
  const char* filter;      // filter expression, or null / empty for none
  int unique;              // non-zero: only the first record of each key
  int descending;          // non-zero: greatest key first
};

// A handle on one tag of an open file.
class Tag4 {
 public:
  Tag4() = default;
  Tag4(Data4& data, const char* name) { init(data, name); }
  // The tag of that name in any index open on data (ASCII case ignored).
  // Returns 0, or dbf::kErrTagName (reported while Code4::errTagName is set).
  int init(Data4& data, const char* name);
  // First / next tag of all indexes open on data; invalid handle past the last.
  int initFirst(Data4& data);
  int initNext();
  bool isValid() const { return tag_ != nullptr; }

  const char* alias() const;       // the tag's name
  const char* expr() const;        // key expression text
  const char* filterExpr() const;  // filter text ("" for none)
  int keyLength() const;
  char keyType() const;            // 'C' text, 'N' number, 'D' date, 'L' logical
  bool unique() const;
  bool descending() const;
  Data4* data() const { return data_; }
  dbf::TagData* tag() const { return tag_; }

  // Replaces the tag's filter by a callback (in place of a filter expression)
  // and rebuilds the tag: a record is in the tag while the callback returns
  // true for it (the file's current record is the one tested).
  int setFilter(std::function<bool(Data4&)> filter);

 private:
  Data4* data_ = nullptr;
  dbf::TagData* tag_ = nullptr;
};

// Index handles (owned by the data file; closed by i4close or d4close).
// name null: the production index (named after the data file).
Index4* i4create(Data4* data, const char* name, const TAG4INFO* tags);
Index4* i4open(Data4* data, const char* name = nullptr);
int i4close(Index4* index);
int i4reindex(Index4* index);
// The open index of that name (null: the production index), or null.
Index4* d4index(Data4* data, const char* name = nullptr);
