#pragma once
// TMWBuffer: the self-describing record buffer in which every request to the
// application server is built and every answer is read. It holds records of
// text fields in one byte block whose encoding holds no CR, LF or NUL, so a
// whole request or answer travels as one text line.
//
// Data layout (the bytes counted by the data length):
//   header (HeaderSize bytes, 0 in every use), the delimiter declaration
//   (escape 0x7F, field delimiter 0x12, record delimiter 0x14), the records
//   (each field's escaped bytes followed by a field delimiter, then a record
//   delimiter), and one more record delimiter as the end mark. The empty
//   buffer is 7F 12 14 14 14.
// Escapes: escape byte -> esc esc, field delimiter -> esc 'F', record
// delimiter -> esc 'R', CR -> esc 'C', LF -> esc 'L', NUL -> esc 'N'. A field
// starting with esc 'T' and a type character other than 'S' is a typed field.
//
// Reading never trusts the data: a block loaded from outside is checked up
// to its end mark (or its end) before it counts as holding data, and every
// read stays inside the data. Every fault raises MWBufferException with a message. A write that
// fails leaves the buffer exactly as it was before the call.
#include "exchange/buffer/mw_buffer_exception.h"
#include "exchange/buffer/mw_value.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

enum TMWFieldType : int { mwString = 0, mwBlob = 1 };

// Options of Locate (bits).
enum : int { mwLocateCaseInsensitive = 1, mwLocatePartialKey = 2 };

class TMWBuffer {
 public:
  static constexpr std::uint8_t kDefaultEscape = 127;
  static constexpr std::uint8_t kDefaultFieldDelimiter = 18;
  static constexpr std::uint8_t kDefaultRecordDelimiter = 20;
  // What GetFields gives for a typed field.
  static constexpr std::string_view kBlobText = "** BLOB **";

  TMWBuffer() = default;

  // --- Block and properties -------------------------------------------------
  std::int32_t DataBufferSize() const { return bufferSize_; }
  // Negative: "Invalid buffer size". Stores the size, allocates or resizes
  // the block, then Rewrite.
  void SetDataBufferSize(std::int32_t size);
  std::int32_t HeaderSize() const { return headerSize_; }
  // The header precedes the declaration, so a new size starts an empty buffer.
  void SetHeaderSize(std::int32_t size);
  std::int32_t AutoExpand() const { return autoExpand_; }
  void SetAutoExpand(std::int32_t step) { autoExpand_ = step; }

  // Takes the caller's block of `capacity` bytes in place of the buffer's
  // own (which is freed): the buffer then writes into it and never frees it.
  // The caller keeps it alive while the buffer uses it. It cannot grow: a
  // write that does not fit fails as with AutoExpand 0, and DataBufferSize
  // may only be set within the capacity. The buffer holds no data until it
  // is rewritten or written to. A null block gives the buffer back a block
  // of its own (empty, growing from nothing).
  void SetDataBuffer(char* block, std::int32_t capacity);
  // True while the block is the caller's (SetDataBuffer).
  bool UsesCallerBlock() const { return external_ != nullptr; }

  std::int32_t DataLength() const { return dataLen_; }
  // The data, header included.
  std::string_view Data() const { return {block(), std::size_t(dataLen_)}; }
  // The data after the header: what goes on the wire.
  std::string_view Payload() const;
  bool HasData() const { return hasData_; }

  // Growth rule: succeeds when `need` bytes are free, growing the block by
  // max(need, AutoExpand) when AutoExpand > 0. freeBytes receives the free
  // space (after growing on success, before on failure).
  bool ExpandBuffer(std::int64_t need, std::int64_t* freeBytes = nullptr);

  // --- Writing --------------------------------------------------------------
  // The empty buffer: header, declaration, two record delimiters.
  void Rewrite();
  // Appends the values as fields: with newRecord set on a buffer holding a
  // record they start a new record, otherwise they extend the last record
  // (or form the first). An empty list writes nothing.
  void WriteFields(bool newRecord, std::initializer_list<MWValue> values);
  void WriteFields(bool newRecord, const std::vector<MWValue>& values);
  void WriteRecord(const std::vector<MWValue>& values) { WriteFields(true, values); }
  void AppendFields(const std::vector<MWValue>& values) { WriteFields(false, values); }
  // One field holding the whole rest of the stream (callers rewind it first).
  void WriteStreamField(bool newRecord, TMWFieldType type, std::istream& stream);
  // One field holding the given bytes. A type outside 0 to 9, or one whose
  // character ('0' + type) is one of the buffer's delimiters, raises
  // "Invalid field type".
  void WriteBinaryField(bool newRecord, TMWFieldType type, std::string_view bytes);
  void AppendStreamField(TMWFieldType type, std::istream& stream) { WriteStreamField(false, type, stream); }
  void AppendBinaryField(TMWFieldType type, std::string_view bytes) { WriteBinaryField(false, type, bytes); }
  // Copies the current record of another buffer to the end of this one.
  void AppendRecord(TMWBuffer& other);
  // Replaces field n of the current record.
  void SetFields(int n, std::string_view value);

  // --- Loading from outside -------------------------------------------------
  // Takes the bytes (after the header) as the whole data, in a block of the
  // buffer's own, and reads its declaration (SetHasData(true)). An empty
  // text is an answer without records. The records end at the end mark or
  // at the end of the data, whichever comes first: a missing end mark, bytes
  // after it or a block that is only the declaration are read as such.
  // Bytes that cannot be decoded (a damaged declaration, an escape that is
  // invalid or cut off, before the end mark) raise MWBufferException and
  // leave the buffer without data.
  void LoadData(std::string_view bytes);
  // The answer buffer before a request: no block content, no data.
  void ResetForAnswer();
  // true: checks the records (up to the end mark), reads the declaration,
  // goes to the first record; a damaged block raises and leaves HasData false.
  // false: forgets the current record and the caches.
  void SetHasData(bool value);

  // --- Navigation -----------------------------------------------------------
  void First();
  void Next();
  void Prior();
  void Last();
  bool GetEof() const;
  bool GetBof() const { return bof_; }
  int GetRecordCount();
  int GetFieldCount();

  using Bookmark = std::int32_t;
  virtual Bookmark GetBookmark() const { return cur_; }
  virtual void FreeBookmark(Bookmark) {}
  Bookmark Tell() const { return cur_; }
  void GotoBookmark(Bookmark b) { Seek(b); }
  void Seek(std::int32_t offset);

  // --- Reading fields -------------------------------------------------------
  // The unescaped bytes of field n of the current record; a field past the
  // last reads as empty text, a typed field as "** BLOB **". Without data or
  // with a negative index it raises and sets errno to EINVAL (the system's
  // last error for an invalid parameter), as GetStreamField does.
  std::string GetFields(int n);
  // Writes the unescaped bytes of field n to the stream; type receives the
  // field's type. Returns the byte count.
  std::int64_t GetStreamField(int n, std::ostream& stream, int& type);
  // The same into a byte string (a typed field gives its bytes too).
  std::string GetFieldBytes(int n);
  int GetFieldType(int n);
  std::int64_t GetFieldSize(int n);
  bool IsValidFields(int n);

  // --- Records as a whole ---------------------------------------------------
  // Removes the current record; the next (else the previous) becomes current.
  void Delete();
  // fieldNumbers: one byte per field, each a 1-based field number; values in
  // the same order. The cursor stays on the record found, else where it was.
  bool Locate(std::string_view fieldNumbers, const std::vector<std::string>& values, int options = 0);
  // Reorders the records by their keys compared byte by byte (stable).
  using SortKey = std::function<std::string(TMWBuffer&)>;
  void Sort(const SortKey& key = {}, bool ascending = true);
  // 'v1','v2',... with quotes inside a value doubled.
  std::string RecordToString();
  // Comma-separated values (quoted with ' or ", doubled quotes inside) into
  // one new record; pos moves past them (to a ';' or the end).
  void StringToRecord(std::string_view text, std::size_t& pos);
  // Records separated by semicolons.
  void StringToRecords(std::string_view text);

  // --- Streams and files ----------------------------------------------------
  // "MWBUFFER1", the data length as 8 decimal digits, the data, CR LF.
  void SaveToStream(std::ostream& stream) const;
  void LoadFromStream(std::istream& stream);
  // The file is replaced whole or not at all.
  void SaveToFile(const std::string& path) const;
  void LoadFromFile(const std::string& path);

  virtual ~TMWBuffer() = default;
  // A copy holds its data in a block of its own, even when the original
  // writes into a caller's block. Assigning to a buffer that uses a caller's
  // block copies the data into that block; data that does not fit raises
  // "Cannot append data, buffer full" and changes nothing.
  TMWBuffer(const TMWBuffer& other);
  TMWBuffer& operator=(const TMWBuffer& other);

 private:
  std::int32_t firstRecord() const { return headerSize_ + 3; }
  bool isRecordDelimiterAt(std::int32_t i) const { return i >= dataLen_ || byteAt(i) == rd_; }
  char* block() { return external_ ? external_ : owned_.data(); }
  const char* block() const { return external_ ? external_ : owned_.data(); }
  std::uint8_t byteAt(std::int32_t i) const { return static_cast<std::uint8_t>(block()[i]); }
  void putByte(std::int32_t i, std::uint8_t b) { block()[i] = static_cast<char>(b); }
  // Data read from outside may lack the end mark or carry bytes after it.
  // Before the records are changed this gives it the written form (the
  // records, a record delimiter ending the last, the end mark); the records
  // read the same.
  void closeRecords();
  // Takes every member but the block from other.
  void copyStateFrom(const TMWBuffer& other);
  // Index of the record delimiter ending the record at start (dataLen_ when none).
  std::int32_t recordEnd(std::int32_t start) const;
  // Start of field n of the current record; -1 when it does not exist.
  std::int32_t fieldStart(int n) const;
  // First field or record delimiter at or after start (dataLen_ when none).
  std::int32_t fieldEnd(std::int32_t start) const;
  bool isTypedAt(std::int32_t start, std::int32_t end) const;
  void checkReadable(int n);
  void ensureCurrent();
  // Reverses the escapes of [start, end) into out; `who` names the caller in
  // the invalid-escape message.
  template <typename Sink>
  void unescape(std::int32_t start, std::int32_t end, const char* who, Sink&& sink) const;
  // The second byte of the escape pair that stands for b; -1 when b is
  // written as itself.
  int escapeSecond(std::uint8_t b) const;
  void writeEscaped(std::int32_t& pos, std::uint8_t b);
  void need(std::int64_t bytes, const char* message);
  std::string escaped(std::string_view value) const;
  // Throws MWBufferException when the records up to the end mark cannot be
  // decoded; true when the data has the written form (ends with its end mark).
  bool checkStructure() const;
  void invalidate();
  // Forgets what is known of the current record's fields (a move or a change).
  void forgetFields() {
    fieldCountCache_ = -1;
    fieldAtRecord_ = -1;
  }
  // Prepares an append; returns the write position. Rolls back on failure
  // through the guard the caller keeps.
  std::int32_t beginAppend(bool newRecord, std::int64_t reserve);
  void finishAppend(std::int32_t pos);

  class WriteGuard;
  friend class WriteGuard;

  std::string owned_;            // the block, when it is the buffer's own
  char* external_ = nullptr;     // the caller's block (SetDataBuffer)
  std::int32_t externalCapacity_ = 0;
  bool hasBlock_ = false;
  std::int32_t bufferSize_ = 0;
  std::int32_t dataLen_ = 0;
  std::int32_t headerSize_ = 0;
  std::int32_t fieldCountCache_ = -1;
  // Where the field fieldStart found last starts: the record it is in (-1:
  // none known), its index and its offset.
  mutable std::int32_t fieldAtRecord_ = -1;
  mutable int fieldAtIndex_ = 0;
  mutable std::int32_t fieldAtPos_ = -1;
  std::int32_t recordCountCache_ = -1;
  std::uint8_t fd_ = kDefaultFieldDelimiter;
  std::uint8_t rd_ = kDefaultRecordDelimiter;
  std::uint8_t esc_ = kDefaultEscape;
  std::int32_t cur_ = -1;
  bool eof_ = false;
  bool bof_ = false;
  bool hasData_ = false;
  bool loose_ = false;  // data read from outside, not in the written form (closeRecords)
  std::int32_t autoExpand_ = 256;
};

}  // namespace exchange
