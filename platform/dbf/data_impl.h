#pragma once
// Inner state of an open data file, its indexes and tags (engine-private).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbf/data4.h"
#include "platform/dbf/key_evaluator.h"
#include "platform/dbf/memo_file.h"
#include "platform/dbf/record_numbers.h"
#include "platform/dbf/table_header.h"
#include "platform/dbf/tag_order.h"

namespace dbf {
class TagData;
struct DataImpl;
}  // namespace dbf

class Index4 {
 public:
  Data4* data = nullptr;
  std::string name;  // upper-cased base name
  std::vector<std::unique_ptr<dbf::TagData>> tags;
};

namespace dbf {

// One tag: the key of every record (kept also for records its filter hides,
// so that a hidden current record still has a place to skip from), which
// records are in the tag, and their order.
class TagData {
 public:
  Index4* index = nullptr;
  std::string name, expr, filterText;
  bool unique = false;
  bool descending = false;
  std::unique_ptr<KeyEvaluator> key;
  std::unique_ptr<FilterEvaluator> filter;
  std::function<bool(Data4&)> filterFn;
  int keyLen = 0;
  char keyType = 'C';

  std::vector<char> keys;              // keyLen bytes per record (record n at n - 1)
  std::vector<unsigned char> passes;   // 1 when record n passes the filter
  std::vector<unsigned char> member;   // 1 when record n is in the tag
  TagOrder order;                      // record numbers in tag order
  // A unique tag's every passing record in (key, record number) order; order
  // holds the first of each key. Empty for other tags.
  TagOrder all;

  const char* keyOf(std::uint32_t rec) const { return keys.data() + std::size_t(rec - 1) * keyLen; }
  int compareKeys(const char* a, const char* b) const;  // tag order (descending applied)
  bool before(std::uint32_t a, std::uint32_t b) const;  // key, then record number
  // First position whose entry is not before (key of rec, rec).
  std::size_t lowerBound(std::uint32_t rec) const { return lowerBoundIn(order, rec); }
  std::size_t lowerBoundIn(const TagOrder& list, std::uint32_t rec) const;
  // First position whose key is not before key (a key of keyLen bytes).
  std::size_t lowerBoundKey(const char* key) const { return lowerBoundKeyIn(order, key); }
  long find(std::uint32_t rec) const;  // position or -1

  // Key and filter of the file's current record buffer.
  int evaluate(Data4& data, std::string& keyOut, bool& pass);
  // Builds keys and order over every record of the file.
  int build(DataImpl& d);
  int buildFromRecords(DataImpl& d);
  // After record rec was written (appended when it is new) from the buffer.
  int recordWritten(DataImpl& d, std::uint32_t rec);
  // Order (and membership) from keys and passes.
  void sortAll();
  // Moves list[from], whose key has changed, to its place in key order (the
  // rest of the list being in order); returns the new position.
  std::size_t relocate(TagOrder& list, std::size_t from);
  std::size_t lowerBoundKeyIn(const TagOrder& list, const char* key) const;
  // A unique tag after record rec's key or filter result changed.
  void uniqueRecordChanged(std::uint32_t rec, const char* newKey, bool pass);
};

struct MemoSlot {
  bool loaded = false;
  bool changed = false;
  std::string text;
};

struct DataImpl {
  Data4* self = nullptr;
  Code4* code = nullptr;
  std::string path;
  std::string alias;
  int fd = -1;
  bool readOnly = false;
  TableHeader header;
  std::vector<int> visible;       // header.fields index of each visible field
  std::vector<Field4> handles;    // one per visible field
  std::vector<char> record;       // the record buffer (never reallocated)
  std::vector<char> blankRecord;  // a blank record (made on first use)
  // The numbers of the record buffer's numeric fields, kept while it holds
  // the same bytes: forget() on every change of the buffer.
  RecordNumbers numbers;
  long recNo = -1;
  bool eof = false;
  bool bof = false;
  bool changed = false;
  bool appending = false;
  bool modified = false;
  std::unique_ptr<MemoFile> memo;
  std::vector<MemoSlot> memos;    // per visible field
  // Records read ahead; every byte is read from the file before it is used,
  // so growing it neither zeroes it nor keeps what it held.
  std::unique_ptr<char[]> cache;
  std::size_t cacheRoom = 0;
  std::vector<char> appendBuffer;
  // A file being built (d4bulkAppend): appended records wait here and go to
  // the file in large writes, the header's record count with them. Written
  // before anything reads or rewrites the file, and at flush and close.
  bool bulk = false;
  std::unique_ptr<char[]> pending;  // pendingRoom bytes; the first pendingBytes are records
  std::size_t pendingRoom = 0;
  std::size_t pendingBytes = 0;
  long pendingFirst = 0;  // record number of the first waiting record
  long cacheFirst = 0;
  long cacheCount = 0;
  long lastLoaded = -10;
  long readAhead = 0;  // records read ahead on the last sequential miss (0: none)
  std::vector<std::unique_ptr<Index4>> indexes;
  TagData* selected = nullptr;
  // Where the current record was last seen in the selected tag's order; a
  // hint only, trusted when that position still holds the current record.
  long orderPos = -1;
  // Counts every change to the records, the record buffer or the tags.
  std::uint64_t changes = 0;

  static Data4* open(Code4& code, const char* path);
  static Data4* create(Code4& code, const char* path, const FIELD4INFO* fields, const TAG4INFO* tags);
  int close();

  long count() const { return static_cast<long>(header.recordCount); }
  const FieldDesc& field(int index) const { return header.fields[static_cast<std::size_t>(visible[static_cast<std::size_t>(index)])]; }
  bool hasRecord() const { return appending || (!eof && recNo >= 1 && recNo <= count()); }
  int fail(int code, const char* d1, const char* d2 = nullptr, const char* d3 = nullptr);

  // Records.
  int flush();
  int load(long n);
  int setEof();
  void blankBuffer();
  int readRecord(long n, char* dst);
  int writeRecord(long n, const char* src);
  // Writes the records waiting in a file being built; false on a failed write.
  bool writePending();
  // Gives pending at least room bytes, while no records wait in it.
  void takePendingRoom(std::size_t room);
  void dropCache() {
    numbers.sourceGone();
    cacheCount = 0;
    lastLoaded = -10;
    readAhead = 0;
  }
  int rewrite(const std::function<bool(long rec, const char* bytes)>& keep);

  // Navigation.
  // Position of the current record in the selected tag's order, -1 when it
  // is not in it.
  long currentOrderPosition() const;
  int top();
  int bottom();
  int skip(long n);
  int go(long n);

  // Memos.
  int memoText(int index, std::string& out);
  int setMemoText(int index, std::string_view text);
  std::uint32_t memoBlock(int index) const;
  void setMemoBlock(int index, std::uint32_t block);
  int writeMemos(bool fresh);
  void resetMemos();

  // Tags.
  TagData* seekTag();
  int seekKey(const std::string& key);
  int tagsRecordWritten(long rec);
  int rebuildTags();
  // Runs fn with each record in record order loaded into the buffer; the
  // current record, buffer and state are restored afterwards.
  int forEachRecord(const std::function<int(long rec)>& fn);
  // Runs fn with the bytes of each record in record order, read in large
  // blocks straight from the file; the record buffer is left alone.
  int forEachRecordBytes(const std::function<void(long rec, const char* bytes)>& fn);
};

// ASCII upper case, leaving the bytes of double-byte characters alone.
std::string upperAscii(std::string_view s);
// Names equal without regard to ASCII case (trailing blanks ignored).
bool sameName(std::string_view a, std::string_view b);

}  // namespace dbf
