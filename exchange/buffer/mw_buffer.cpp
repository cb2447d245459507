/*
 * Keeps records in one byte block: headerSize_ header bytes, then a declaration of the escape,
 * field and record delimiters, then records. Each field ends with the field delimiter and each
 * record with the record delimiter, and one more record delimiter closes them as the end mark,
 * with a NUL kept past dataLen_. Writes escape delimiters, CR, LF and NUL inside values, and grow
 * an owned block but never a caller's. Loads check the bytes, take their declared delimiters and
 * mark data lacking the end mark as loose_, which closeRecords completes before writes, deletes
 * and sorts. cur_ is the current record's byte offset; field reads walk from it.
 */
#include "exchange/buffer/mw_buffer.h"

#include "platform/os/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>

namespace exchange {

namespace {

// Keeps every size below std::int32_t's maximum, so the NUL position one past the largest data
// length still fits an std::int32_t.
constexpr std::int64_t kMaxSize = std::numeric_limits<std::int32_t>::max() - 1;
// These are the second bytes an escape may have besides the escape byte, plus the type mark T.
// checkStructure refuses a delimiter equal to any of them, since recordEnd and fieldEnd scan raw
// bytes and would stop inside an escape sequence.
constexpr std::string_view kEscapeLetters = "FRCLNT";
// Opens every image SaveToStream writes; LoadFromStream refuses a stream that does not start with
// it.
constexpr std::string_view kFileMagic = "MWBUFFER1";

// The byte is shown in decimal, with who and a colon in front unless who is empty (as
// checkStructure passes it): who "GetFields" and byte 'Q' give "GetFields: Invalid escape sequence
// '$81'".
std::string invalidEscape(const char* who, std::uint8_t byte) {
  std::string m = who;
  if (!m.empty()) m += ": ";
  return m + "Invalid escape sequence '$" + std::to_string(unsigned(byte)) + "'";
}

std::string corrupted(const std::string& what) { return "Data corrupted: " + what; }

// Folds only a to z, so Locate's caseless comparison leaves every other byte as it is.
std::uint8_t upperAscii(std::uint8_t c) { return c >= 'a' && c <= 'z' ? std::uint8_t(c - 'a' + 'A') : c; }

// Unequal lengths never match, so Locate cuts a field to the value's length before calling this
// for a partial key.
bool sameText(std::string_view a, std::string_view b, bool caseless) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto x = std::uint8_t(a[i]), y = std::uint8_t(b[i]);
    if (caseless) x = upperAscii(x), y = upperAscii(y);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Restores the data length, the two closing record delimiters and the
// cursor when a write fails half-way, so a failed write changes nothing.
class TMWBuffer::WriteGuard {
 public:
  // The snapshot is taken after beginAppend has opened the write position, so what beginAppend did
  // itself (closing loose data, a Rewrite) is kept even when the write fails.
  explicit WriteGuard(TMWBuffer& b)
      : b_(b), len_(b.dataLen_), cur_(b.cur_), eof_(b.eof_), bof_(b.bof_), hasData_(b.hasData_) {}
  ~WriteGuard() {
    if (committed_) return;
    b_.dataLen_ = len_;
    // Appending overwrote the closing pair at len-2 or len-1. A length of h+5 or more means the
    // old data had that written form, so the pair is put back.
    if (len_ >= b_.headerSize_ + 5) {
      b_.putByte(len_ - 2, b_.rd_);
      b_.putByte(len_ - 1, b_.rd_);
    }
    // Puts back the NUL past the data when the block has room for it.
    if (len_ < b_.bufferSize_) b_.putByte(len_, 0);
    b_.cur_ = cur_;
    b_.eof_ = eof_;
    b_.bof_ = bof_;
    b_.hasData_ = hasData_;
    // The field caches and record count may describe half-written bytes, so they are dropped
    // rather than restored.
    b_.forgetFields();
    b_.recordCountCache_ = -1;
  }
  void commit() { committed_ = true; }

 private:
  TMWBuffer& b_;
  std::int32_t len_, cur_;
  bool eof_, bof_, hasData_;
  bool committed_ = false;
};

// ---------------------------------------------------------------------------
// Block and growth

std::string_view TMWBuffer::Payload() const {
  // Empty while the data does not go past the header, including when there is no data at all.
  if (dataLen_ <= headerSize_) return {};
  return {block() + headerSize_, std::size_t(dataLen_ - headerSize_)};
}

void TMWBuffer::SetDataBufferSize(std::int32_t size) {
  if (size < 0) throw MWBufferException("Invalid buffer size");
  // A caller's block is only re-sized in the bookkeeping, within what the
  // caller said it holds.
  if (external_ && size > externalCapacity_) throw MWBufferException("Invalid buffer size");
  // Resizing discards the records. Rewrite then leaves the empty written form, or no data when the
  // new size cannot hold the header plus six bytes.
  invalidate();
  if (!external_) {
    try {
      // A failed allocation is reported as a full buffer instead of letting std::bad_alloc escape.
      owned_.resize(std::size_t(size));
    } catch (const std::bad_alloc&) {
      throw MWBufferException("Cannot append data, buffer full");
    }
  }
  bufferSize_ = size;
  hasBlock_ = true;
  if (dataLen_ > size) dataLen_ = size;
  Rewrite();
}

// Adopts the caller's block without writing to it: there is no data until the first write reaches
// Rewrite through beginAppend. A null block means no block; a non-null one needs a positive
// capacity.
void TMWBuffer::SetDataBuffer(char* block, std::int32_t capacity) {
  if (capacity < 0 || (block && capacity == 0)) throw MWBufferException("Invalid buffer size");
  owned_.clear();
  owned_.shrink_to_fit();
  invalidate();
  dataLen_ = 0;
  eof_ = bof_ = true;
  external_ = block;
  externalCapacity_ = block ? capacity : 0;
  bufferSize_ = externalCapacity_;
  hasBlock_ = block != nullptr;
}

// A copy always owns its block and holds all of other's bufferSize_ bytes, even when other uses a
// caller's block.
TMWBuffer::TMWBuffer(const TMWBuffer& other) : owned_(other.block(), std::size_t(other.bufferSize_)) {
  copyStateFrom(other);
}

TMWBuffer& TMWBuffer::operator=(const TMWBuffer& other) {
  if (this == &other) return *this;
  if (!external_) {
    owned_.assign(other.block(), std::size_t(other.bufferSize_));
    copyStateFrom(other);
    return *this;
  }
  // Into a caller's block only the data bytes are copied, and they must fit its capacity.
  if (other.dataLen_ > externalCapacity_) throw MWBufferException("Cannot append data, buffer full");
  std::memmove(external_, other.block(), std::size_t(other.dataLen_));
  copyStateFrom(other);
  // Example: other has bufferSize_ 4096 and dataLen_ 100, and the capacity is 1024, so bufferSize_
  // becomes 1024. It never falls below the data length nor passes the capacity.
  bufferSize_ = std::clamp(other.bufferSize_, other.dataLen_, externalCapacity_);
  if (dataLen_ < bufferSize_) putByte(dataLen_, 0);
  return *this;
}

void TMWBuffer::copyStateFrom(const TMWBuffer& o) {
  // A caller's block counts as a block even when other has none.
  hasBlock_ = o.hasBlock_ || external_;
  bufferSize_ = o.bufferSize_;
  dataLen_ = o.dataLen_;
  headerSize_ = o.headerSize_;
  fieldCountCache_ = o.fieldCountCache_;
  // The field walk position is not taken over, so the next read walks from cur_ again.
  fieldAtRecord_ = -1;
  recordCountCache_ = o.recordCountCache_;
  fd_ = o.fd_;
  rd_ = o.rd_;
  esc_ = o.esc_;
  cur_ = o.cur_;
  eof_ = o.eof_;
  bof_ = o.bof_;
  hasData_ = o.hasData_;
  loose_ = o.loose_;
  autoExpand_ = o.autoExpand_;
}

void TMWBuffer::SetHeaderSize(std::int32_t size) {
  if (size < 0) throw MWBufferException("Invalid header size");
  if (size == headerSize_) return;
  headerSize_ = size;
  // Changing the header size moves where the declaration and records sit, so the data is dropped
  // and, given a block, rewritten empty; an equal size keeps everything.
  invalidate();
  dataLen_ = 0;
  if (hasBlock_) Rewrite();
}

// Reports through freeBytes the room before growing and, after growing, the room then. Example:
// bufferSize_ 100, dataLen_ 98, need 6, autoExpand_ 512: 2 free bytes are too few, so the block
// grows by 512 to 612 bytes with 514 free.
bool TMWBuffer::ExpandBuffer(std::int64_t need, std::int64_t* freeBytes) {
  const std::int64_t freeNow = std::int64_t(bufferSize_) - dataLen_;
  if (freeBytes) *freeBytes = freeNow;
  if (freeNow >= need) return true;
  if (autoExpand_ <= 0 || external_) return false;  // a caller's block cannot grow
  const std::int64_t step = std::max<std::int64_t>(need, autoExpand_);
  const std::int64_t newSize = std::int64_t(bufferSize_) + step;
  // Growth past kMaxSize is refused, not cut down to fit.
  if (newSize > kMaxSize) return false;
  try {
    owned_.resize(std::size_t(newSize));
  } catch (const std::bad_alloc&) {
    return false;
  }
  bufferSize_ = std::int32_t(newSize);
  hasBlock_ = true;
  if (freeBytes) *freeBytes = bufferSize_ - dataLen_;
  return true;
}

// Forgets the cursor and caches and marks no data, but leaves dataLen_ and the bytes alone.
void TMWBuffer::invalidate() {
  forgetFields();
  recordCountCache_ = -1;
  cur_ = -1;
  hasData_ = false;
}

// ---------------------------------------------------------------------------
// Writing

void TMWBuffer::Rewrite() {
  // Writes the empty form: the declaration, record delimiters at h+3 and h+4, and a NUL, with
  // dataLen_ h+5. With headerSize_ 4 the declaration sits at 4 to 6, the delimiters at 7 and 8,
  // the NUL at 9, and dataLen_ is 9. Header bytes are untouched.
  invalidate();
  dataLen_ = 0;
  loose_ = false;
  eof_ = bof_ = true;
  // Without room for these six bytes the buffer is left with no data, which beginAppend turns into
  // a thrown error.
  if (!ExpandBuffer(std::int64_t(headerSize_) + 6)) return;
  const std::int32_t h = headerSize_;
  putByte(h, esc_);
  putByte(h + 1, fd_);
  putByte(h + 2, rd_);
  putByte(h + 3, rd_);
  putByte(h + 4, rd_);
  putByte(h + 5, 0);
  dataLen_ = h + 5;
  hasData_ = true;
  recordCountCache_ = 0;
  cur_ = firstRecord();
}

void TMWBuffer::need(std::int64_t bytes, const char* message) {
  if (!ExpandBuffer(bytes)) throw MWBufferException(message);
}

int TMWBuffer::escapeSecond(std::uint8_t b) const {
  // The escape byte itself may be NUL (an answer declares its own), so a
  // byte that needs no escape is told by -1, never by 0.
  if (b == esc_) return esc_;
  // The escape byte is tested first, so if it also equals NUL, CR or LF it is still written
  // doubled.
  if (b == fd_) return 'F';
  if (b == rd_) return 'R';
  if (b == 13) return 'C';
  if (b == 10) return 'L';
  if (b == 0) return 'N';
  return -1;
}

void TMWBuffer::writeEscaped(std::int32_t& pos, std::uint8_t b) {
  const int second = escapeSecond(b);
  if (second < 0) {
    putByte(pos++, b);
    return;
  }
  putByte(pos++, esc_);
  putByte(pos++, std::uint8_t(second));
}

// Same encoding as writeEscaped, into a string, because SetFields must know the encoded length
// before moving the tail.
std::string TMWBuffer::escaped(std::string_view value) const {
  std::string out;
  out.reserve(value.size() + 8);
  for (char c : value) {
    const int second = escapeSecond(std::uint8_t(c));
    if (second >= 0) out += char(esc_);
    out += second >= 0 ? char(second) : c;
  }
  return out;
}

// On written data, dataLen_-2 is the last record's delimiter, so fields written there join that
// record. dataLen_-1 is the end mark, so a record written there follows the last one. Empty data
// (length h+5) always starts at h+3, even for a new record.
std::int32_t TMWBuffer::beginAppend(bool newRecord, std::int64_t reserve) {
  // Loose data is closed first so that the last two bytes are the closing pair the positions below
  // rely on.
  closeRecords();
  if (!ExpandBuffer(reserve)) throw MWBufferException("Cannot append data, buffer full");
  // With no data, or data shorter than the empty form, the empty form is written first.
  if (!hasData_ || dataLen_ < headerSize_ + 5) {
    Rewrite();
    if (!hasData_) throw MWBufferException("Cannot append data, buffer full");
  }
  const bool startNew = newRecord && dataLen_ > headerSize_ + 5;
  return startNew ? dataLen_ - 1 : dataLen_ - 2;
}

// Ends the record with a record delimiter, adds the end mark and a NUL, but counts only the two
// delimiters in dataLen_. With headerSize_ 0, WriteFields(true, {"x"}) on empty data puts x and
// the field delimiter at 3 and 4, record delimiters at 5 and 6, the NUL at 7, and dataLen_ becomes
// 7.
void TMWBuffer::finishAppend(std::int32_t pos) {
  dataLen_ = pos;
  // Room for the three bytes is measured from pos, since dataLen_ has just been set to it.
  need(3, "Buffer too small");
  putByte(pos, rd_);
  putByte(pos + 1, rd_);
  putByte(pos + 2, 0);
  dataLen_ = pos + 2;
  forgetFields();
  recordCountCache_ = -1;
  hasData_ = true;
}

void TMWBuffer::WriteFields(bool newRecord, std::initializer_list<MWValue> values) {
  WriteFields(newRecord, std::vector<MWValue>(values));
}

void TMWBuffer::WriteFields(bool newRecord, const std::vector<MWValue>& values) {
  const std::int32_t start = beginAppend(newRecord, 6);
  if (values.empty()) return;  // a record of no fields has no encoding
  WriteGuard guard(*this);
  // dataLen_ follows the write position, so the free space is measured from it.
  dataLen_ = start;
  for (const MWValue& v : values) {
    for (char c : v.bytes()) {
      // Room is asked for before each byte, so a buffer that cannot grow throws partway and
      // WriteGuard restores the old end.
      need(5, "Buffer too small");
      writeEscaped(dataLen_, std::uint8_t(c));
    }
    need(4, "Buffer too small");
    putByte(dataLen_++, fd_);
  }
  finishAppend(dataLen_);
  guard.commit();
}

// Reads the whole stream in 1024-byte pieces before writing, so a failed read adds nothing; a
// stream longer than kMaxSize is refused while still reading.
void TMWBuffer::WriteStreamField(bool newRecord, TMWFieldType type, std::istream& stream) {
  std::string bytes;
  char piece[1024];
  for (;;) {
    stream.read(piece, sizeof piece);
    const auto got = stream.gcount();
    if (got > 0) bytes.append(piece, std::size_t(got));
    if (std::int64_t(bytes.size()) > kMaxSize) throw MWBufferException("Cannot append data, buffer full");
    // Stops at the end of the stream or on any failure; bad() then tells a read error apart from
    // reaching the end.
    if (!stream) break;
  }
  if (stream.bad()) throw MWBufferException("Cannot read the stream");
  WriteBinaryField(newRecord, type, bytes);
}

void TMWBuffer::WriteBinaryField(bool newRecord, TMWFieldType type, std::string_view bytes) {
  // The type goes out as one character; one of our delimiters there (they
  // may be digits in data read from outside) could not be read back.
  const auto typeChar = std::uint8_t('0' + int(type));
  // Only types 0 to 9 fit one digit after the escape and T. A string field is written without the
  // mark, so its digit may equal a delimiter.
  if (int(type) < 0 || int(type) > 9 ||
      (type != mwString && (typeChar == esc_ || typeChar == fd_ || typeChar == rd_)))
    throw MWBufferException("Invalid field type");
  const auto size = std::int64_t(bytes.size());
  if (size > kMaxSize) throw MWBufferException("Cannot append data, buffer full");
  // Reserves the raw bytes plus six; escapes may need more, which the calls to need inside the
  // loop ask for.
  const std::int32_t start = beginAppend(newRecord, size + 6);
  WriteGuard guard(*this);
  dataLen_ = start;
  if (!ExpandBuffer(size + 2)) throw MWBufferException("Cannot append data, buffer full");
  // The mark (escape, T, type digit) opens the field. No string value can produce it, because an
  // escape byte in a value is written doubled.
  if (type != mwString) {
    need(6, "Buffer too small");
    putByte(dataLen_++, esc_);
    putByte(dataLen_++, 'T');
    putByte(dataLen_++, typeChar);
  }
  for (std::int64_t i = 0; i < size; ++i) {
    // Asks for the rest of the value at one byte each plus five, so growth covers the whole
    // remainder at once; escaped bytes that use up that room make a later call grow again.
    need(size - i + 5, "Buffer too small");
    writeEscaped(dataLen_, std::uint8_t(bytes[std::size_t(i)]));
  }
  need(4, "Buffer too small");
  putByte(dataLen_++, fd_);
  finishAppend(dataLen_);
  guard.commit();
}

// Adds the current record of other as a new last record. The fields go into a copy that replaces
// this buffer only after all of them are written, so a failure leaves it unchanged.
void TMWBuffer::AppendRecord(TMWBuffer& other) {
  if (!other.hasData_ || other.GetEof()) throw MWBufferAccessError("No current record");
  // Field by field, so a source with other delimiters is re-encoded with ours.
  TMWBuffer copy(*this);
  const int count = other.GetFieldCount();
  for (int i = 0; i < count; ++i) {
    int type = 0;
    std::ostringstream bytes;
    other.GetStreamField(i, bytes, type);
    // The first field opens a new record and the rest join it; each keeps the type GetStreamField
    // reported.
    copy.WriteBinaryField(i == 0, TMWFieldType(type), bytes.str());
  }
  *this = std::move(copy);
}

// Replaces field n of the current record in place and moves the bytes after it. An index past the
// record's fields throws rather than adding a field.
void TMWBuffer::SetFields(int n, std::string_view value) {
  if (!hasData_) throw MWBufferException("No data available");
  if (n < 0) throw MWBufferException("Invalid field index");
  // With no current record yet, the cursor goes to the first one.
  ensureCurrent();
  const std::int32_t start = fieldStart(n);
  if (start < 0) throw MWBufferException("Invalid field index (non existant field)");
  // The last field of data read without its end mark is closed first: an
  // empty value would otherwise leave nothing of the last record.
  closeRecords();
  const std::int32_t end = fieldEnd(start);
  // The value is escaped, so no delimiter enters the data and the record count stays; only the
  // field caches are dropped at the end.
  std::string enc = escaped(value);
  // A field ended by the record delimiter alone (as data read from outside
  // may have it) gets its field delimiter: an empty value would otherwise
  // drop the field, or end the records there when it was the record's only one.
  if (end >= dataLen_ || byteAt(end) != fd_) enc += char(fd_);
  const std::int64_t newLen = std::int64_t(dataLen_) - (end - start) + std::int64_t(enc.size());
  // Room for the new length plus the NUL is needed. This grows in whole 512-byte steps whatever
  // autoExpand_ is, and never grows a caller's block. Example: bufferSize_ 1000 and newLen 1200
  // are 201 short, so 512 are added, giving 1512.
  if (newLen + 1 > bufferSize_) {
    const std::int64_t grow = ((newLen + 1 - bufferSize_ + 511) / 512) * 512;
    if (std::int64_t(bufferSize_) + grow > kMaxSize || external_)
      throw MWBufferException("Can't expand buffer to write data");
    try {
      owned_.resize(std::size_t(bufferSize_ + grow));
    } catch (const std::bad_alloc&) {
      throw MWBufferException("Can't expand buffer to write data");
    }
    bufferSize_ = std::int32_t(bufferSize_ + grow);
  }
  // The tail is copied out first because the new field may be longer or shorter than the old one,
  // so the source and target ranges overlap.
  const std::string tail(block() + end, std::size_t(dataLen_ - end));
  std::memcpy(block() + start, enc.data(), enc.size());
  std::memcpy(block() + start + enc.size(), tail.data(), tail.size());
  dataLen_ = std::int32_t(newLen);
  putByte(dataLen_, 0);
  forgetFields();
}

// ---------------------------------------------------------------------------
// Loading and checking

void TMWBuffer::ResetForAnswer() {
  // Leaves an owned, zero-size block with no data, which LoadData uses before refusing an
  // oversized answer.
  owned_.clear();
  owned_.shrink_to_fit();
  external_ = nullptr;
  externalCapacity_ = 0;
  hasBlock_ = true;
  bufferSize_ = 0;
  dataLen_ = 0;
  invalidate();
  eof_ = bof_ = true;
}

// The bytes follow a zeroed header of headerSize_ bytes and exactly fill the block.
// SetHasData(false) drops old caches, then SetHasData(true) checks the bytes, takes their
// delimiters and moves to the first record. A failed check keeps the bytes but leaves no data.
void TMWBuffer::LoadData(std::string_view bytes) {
  const std::int64_t total = std::int64_t(headerSize_) + std::int64_t(bytes.size());
  if (total > kMaxSize) {
    ResetForAnswer();
    throw MWBufferException(corrupted("the buffer is too large"));
  }
  std::string block(std::size_t(headerSize_), '\0');
  block.append(bytes);
  owned_ = std::move(block);
  external_ = nullptr;
  externalCapacity_ = 0;
  hasBlock_ = true;
  bufferSize_ = std::int32_t(total);
  dataLen_ = std::int32_t(total);
  SetHasData(false);
  SetHasData(true);
}

// Returns true only for written data: records ending with the end mark as the last byte, or the
// empty form. Returns false for loose data: nothing after the header, records that run out without
// an end mark, or bytes after it. Throws for a short header, a truncated declaration, equal or
// letter delimiters, a bad escape or a bad type.
bool TMWBuffer::checkStructure() const {
  const std::int32_t h = headerSize_, len = dataLen_;
  if (len < h) throw MWBufferException(corrupted("the buffer is shorter than its header"));
  if (len == h) return false;  // no data at all: an answer without records
  if (len < h + 3) throw MWBufferException(corrupted("the buffer is truncated"));
  const std::uint8_t esc = byteAt(h), fd = byteAt(h + 1), rd = byteAt(h + 2);
  auto isLetter = [](std::uint8_t b) { return kEscapeLetters.find(char(b)) != std::string_view::npos; };
  if (esc == fd || esc == rd || fd == rd || isLetter(esc) || isLetter(fd) || isLetter(rd))
    throw MWBufferException(corrupted("invalid delimiter declaration"));
  // The records run to the end mark or to the end of the data, whichever
  // comes first; what follows the end mark is never read, so never judged.
  bool recordStart = true, fieldStartHere = true;
  for (std::int32_t i = h + 3; i < len;) {
    const std::uint8_t b = byteAt(i);
    if (b == rd) {
      if (recordStart) {  // the end mark; written data ends with it
        // At the first record position, only the empty form, exactly h+5 bytes with a record
        // delimiter at h+4, counts as written.
        if (i == h + 3) return len == h + 5 && byteAt(h + 4) == rd;
        return i == len - 1;
      }
      ++i;
      recordStart = fieldStartHere = true;
      continue;
    }
    // A type mark counts only at a field's start; elsewhere an escape followed by T is refused
    // below as an invalid escape.
    if (fieldStartHere && b == esc && i + 2 < len && byteAt(i + 1) == 'T' && byteAt(i + 2) != 'S') {
      const std::uint8_t t = byteAt(i + 2);
      // The type byte is stored unescaped, so it may not be a delimiter or any byte that must be
      // escaped.
      if (t == esc || t == fd || t == rd || t == 13 || t == 10 || t == 0)
        throw MWBufferException(corrupted("invalid field type"));
      i += 3;
      recordStart = fieldStartHere = false;
      continue;
    }
    recordStart = false;
    if (b == fd) {
      ++i;
      fieldStartHere = true;
      continue;
    }
    fieldStartHere = false;
    if (b == esc) {
      // An escape as the last data byte has no second byte.
      if (i + 1 >= len) throw MWBufferException(corrupted("escape sequence truncated"));
      const std::uint8_t c = byteAt(i + 1);
      if (c != esc && c != 'F' && c != 'R' && c != 'C' && c != 'L' && c != 'N')
        throw MWBufferException(corrupted(invalidEscape("", c)));
      i += 2;
      continue;
    }
    ++i;
  }
  return false;
}

// Completes loose data into the written form, so appends, deletes and sorts can rely on each
// record ending in a record delimiter followed by the end mark. The walk jumps record by record
// until it meets a record delimiter where a record would start, or runs past the data.
void TMWBuffer::closeRecords() {
  if (!loose_ || !hasData_ || dataLen_ < headerSize_ + 3) return;
  std::int32_t p = firstRecord();
  while (p < dataLen_ && byteAt(p) != rd_) p = recordEnd(p) + 1;
  // p: the end mark, or past the end of the data (p = dataLen_ + 1 when
  // the data ends inside the last record, maybe inside its last field).
  std::string missing;
  if (p == firstRecord()) {  // no record: the empty buffer
    // Whatever follows the first record position is replaced by the two record delimiters of the
    // empty form.
    dataLen_ = p;
    missing.assign(2, char(rd_));
  } else if (p < dataLen_) {  // drop what follows the end mark
    dataLen_ = p + 1;
  } else {
    // Examples: data ending 'a fd b' gets a field delimiter and two record delimiters. Data ending
    // 'a fd' gets two record delimiters. Data ending 'a fd rd' (p equal to dataLen_) gets one
    // record delimiter.
    if (p > dataLen_ && byteAt(dataLen_ - 1) != fd_) missing += char(fd_);
    if (p > dataLen_) missing += char(rd_);
    missing += char(rd_);
  }
  need(std::int64_t(missing.size()) + 1, "Cannot append data, buffer full");
  for (char c : missing) putByte(dataLen_++, std::uint8_t(c));
  putByte(dataLen_, 0);
  forgetFields();
  recordCountCache_ = -1;
  loose_ = false;
}

void TMWBuffer::SetHasData(bool value) {
  // Turning data off only forgets; the bytes and dataLen_ stay.
  if (!value) {
    forgetFields();
    recordCountCache_ = -1;
    cur_ = -1;
    hasData_ = false;
    return;
  }
  // A failed check leaves the buffer with no data and passes the same exception on.
  try {
    loose_ = !checkStructure();
  } catch (...) {
    invalidate();
    throw;
  }
  // Data past the header declares its own delimiters, which later writes use; otherwise the
  // defaults apply.
  if (dataLen_ > headerSize_) {
    esc_ = byteAt(headerSize_);
    fd_ = byteAt(headerSize_ + 1);
    rd_ = byteAt(headerSize_ + 2);
  } else {
    esc_ = kDefaultEscape;
    fd_ = kDefaultFieldDelimiter;
    rd_ = kDefaultRecordDelimiter;
  }
  hasData_ = true;
  forgetFields();
  recordCountCache_ = -1;
  First();
}

// ---------------------------------------------------------------------------
// Navigation

std::int32_t TMWBuffer::recordEnd(std::int32_t start) const {
  // An escaped delimiter is stored as a letter, so the first raw record delimiter found is a real
  // one; with none, dataLen_ is returned.
  for (std::int32_t i = std::max(start, 0); i < dataLen_; ++i)
    if (byteAt(i) == rd_) return i;
  return dataLen_;
}

std::int32_t TMWBuffer::fieldEnd(std::int32_t start) const {
  for (std::int32_t i = std::max(start, 0); i < dataLen_; ++i) {
    const std::uint8_t b = byteAt(i);
    if (b == fd_ || b == rd_) return i;
  }
  return dataLen_;
}

std::int32_t TMWBuffer::fieldStart(int n) const {
  std::int32_t p = cur_;
  if (p < 0) return -1;
  // Reading field after field walks on from the field read last instead of
  // from the start of the record, so reading a whole record is linear.
  int k = 0;
  // Example: a record 'a fd b fd rd' at offset 10. Field 1 walks from 10, meets the field
  // delimiter at 11 and returns 12, caching (10, 1, 12). Field 2 then starts at 12, steps to 14,
  // finds the record delimiter and returns -1, leaving the cache unchanged.
  if (fieldAtRecord_ == cur_ && fieldAtIndex_ <= n) {
    k = fieldAtIndex_;
    p = fieldAtPos_;
  }
  for (; k < n; ++k) {
    // A record delimiter where a field should begin, or one that ends a field before n is reached,
    // means the record has fewer fields.
    if (isRecordDelimiterAt(p)) return -1;
    const std::int32_t e = fieldEnd(p);
    if (isRecordDelimiterAt(e)) return -1;
    p = e + 1;
  }
  if (isRecordDelimiterAt(p)) return -1;
  fieldAtRecord_ = cur_;
  fieldAtIndex_ = n;
  fieldAtPos_ = p;
  return p;
}

void TMWBuffer::ensureCurrent() {
  if (cur_ < 0) First();
}

void TMWBuffer::First() {
  if (!hasData_) return;
  cur_ = firstRecord();
  forgetFields();
  bof_ = true;
  // With no records the first record position holds the end mark, so eof_ is set at once while the
  // cursor stays there.
  eof_ = isRecordDelimiterAt(cur_);
}

void TMWBuffer::Next() {
  if (!hasData_ || cur_ < 0) return;
  forgetFields();
  // On the end mark there is no record to move on from: what follows it is
  // never read.
  if (isRecordDelimiterAt(cur_)) {
    eof_ = true;
    bof_ = cur_ <= firstRecord();
    return;
  }
  eof_ = bof_ = false;
  // The cursor never moves onto the end mark: on the last record, or on an unclosed one, only eof_
  // is set. Last relies on this to stop on the last record.
  const std::int32_t e = recordEnd(cur_);
  if (e >= dataLen_) {
    eof_ = true;
    return;
  }
  if (isRecordDelimiterAt(e + 1)) {
    eof_ = true;
    if (isRecordDelimiterAt(firstRecord())) bof_ = true;
    return;
  }
  cur_ = e + 1;
}

void TMWBuffer::Prior() {
  if (!hasData_ || cur_ < 0) return;
  forgetFields();
  eof_ = false;
  if (cur_ <= firstRecord()) {
    bof_ = true;
    return;
  }
  // Starts two bytes back to pass over the delimiter that ends the previous record. Example: if
  // the first record 'a fd rd' starts at 3 and the cursor is at 6, the search starts at 4, runs
  // below 3, and the cursor goes to 3.
  std::int32_t i = std::min(cur_, dataLen_) - 2;
  while (i >= firstRecord() && byteAt(i) != rd_) --i;
  cur_ = std::max(i + 1, firstRecord());
  bof_ = false;
}

// Walks forward from the first record in one pass; bof_ ends true only when there are no records.
void TMWBuffer::Last() {
  if (!hasData_) return;
  First();
  while (!eof_) Next();
  bof_ = isRecordDelimiterAt(firstRecord());
  eof_ = true;
}

// A cursor outside the data or on a record delimiter is at the end whatever eof_ says, so an empty
// loaded buffer reads as ended.
bool TMWBuffer::GetEof() const {
  if (cur_ < 0 || cur_ >= dataLen_) return true;
  if (byteAt(cur_) == rd_) return true;
  return eof_;
}

// Counts by stepping with Next from the first record, then puts back the cursor, its flags and the
// field count, so counting does not move the reader.
int TMWBuffer::GetRecordCount() {
  if (!hasData_) return 0;
  if (recordCountCache_ >= 0) return recordCountCache_;
  const std::int32_t cur = cur_, fieldCache = fieldCountCache_;
  const bool eof = eof_, bof = bof_;
  int n = 0;
  First();
  while (!GetEof()) {
    ++n;
    Next();
  }
  cur_ = cur, eof_ = eof, bof_ = bof, fieldCountCache_ = fieldCache;
  recordCountCache_ = n;
  return n;
}

// A last field without its field delimiter still counts: 'a fd b rd' and 'a fd b fd rd' both give
// 2.
int TMWBuffer::GetFieldCount() {
  if (!hasData_) return 0;
  ensureCurrent();
  if (fieldCountCache_ >= 0) return fieldCountCache_;
  int n = 0;
  std::int32_t i = cur_;
  while (!isRecordDelimiterAt(i)) {
    const std::int32_t e = fieldEnd(i);
    ++n;
    if (isRecordDelimiterAt(e)) break;
    i = e + 1;
  }
  fieldCountCache_ = n;
  return n;
}

// Takes a raw byte offset, not a record number. Only its bounds are checked, and the cursor stands
// exactly there.
void TMWBuffer::Seek(std::int32_t offset) {
  if (offset < headerSize_ + 2) throw MWBufferAccessError("TMWBuffer.Seek before first record");
  if (offset >= dataLen_) throw MWBufferAccessError("TMWBuffer.Seek after last record");
  cur_ = offset;
  forgetFields();
  eof_ = bof_ = false;
}

// ---------------------------------------------------------------------------
// Reading fields

void TMWBuffer::checkReadable(int n) {
  // No data and a negative index throw here; an index past the record's fields is left to each
  // reader.
  const char* fault = !hasData_ ? "No data available" : n < 0 ? "Invalid field index" : nullptr;
  if (fault) {
    MWBufferException e(fault);
    errno = EINVAL;  // set last, so nothing on the way to the throw can change it
    throw e;
  }
  ensureCurrent();
}

// All three mark bytes must lie inside the field, so a field of two bytes is never typed.
bool TMWBuffer::isTypedAt(std::int32_t start, std::int32_t end) const {
  return start + 2 < end && byteAt(start) == esc_ && byteAt(start + 1) == 'T' && byteAt(start + 2) != 'S';
}

// Feeds each decoded byte in [start, end) to sink: escape then C gives 13, and a doubled escape
// gives the escape byte. Only GetFieldSize's truncation message gets a prefix; an unknown letter's
// message names who.
template <typename Sink>
void TMWBuffer::unescape(std::int32_t start, std::int32_t end, const char* who, Sink&& sink) const {
  for (std::int32_t i = start; i < end; ++i) {
    const std::uint8_t b = byteAt(i);
    if (b != esc_) {
      sink(b);
      continue;
    }
    if (i + 1 >= dataLen_) {
      const std::string prefix = std::strcmp(who, "GetUnEscapedLength") == 0 ? "GetUnEscapedLength: " : "";
      throw MWBufferException(prefix + "Escape sequence truncated");
    }
    const std::uint8_t c = byteAt(++i);
    if (c == esc_)
      sink(esc_);
    else if (c == 'F')
      sink(fd_);
    else if (c == 'R')
      sink(rd_);
    else if (c == 'C')
      sink(13);
    else if (c == 'L')
      sink(10);
    else if (c == 'N')
      sink(0);
    else
      throw MWBufferException(invalidEscape(who, c));
  }
}

// Gives an empty string for a field past the record's end, and kBlobText instead of a typed
// field's bytes, which GetStreamField and GetFieldBytes return.
std::string TMWBuffer::GetFields(int n) {
  checkReadable(n);
  const std::int32_t start = fieldStart(n);
  if (start < 0) return {};
  const std::int32_t end = fieldEnd(start);
  if (isTypedAt(start, end)) return std::string(kBlobText);
  std::string out;
  // Reserves at most 256 bytes up front; a larger field grows the string as it decodes.
  out.reserve(std::size_t(std::min<std::int32_t>(end - start, 256)));
  unescape(start, end, "GetFields", [&](std::uint8_t b) { out += char(b); });
  return out;
}

// Writes the decoded bytes in 1024-byte pieces and returns their count. The type mark is skipped
// and its digit returned through type, which stays mwString for an untyped or missing field (count
// 0).
std::int64_t TMWBuffer::GetStreamField(int n, std::ostream& stream, int& type) {
  checkReadable(n);
  type = mwString;
  std::int32_t start = fieldStart(n);
  if (start < 0) return 0;
  const std::int32_t end = fieldEnd(start);
  if (isTypedAt(start, end)) {
    type = int(byteAt(start + 2)) - '0';
    start += 3;
  }
  char piece[1024];
  std::size_t used = 0;
  std::int64_t total = 0;
  unescape(start, end, "GetStreamField", [&](std::uint8_t b) {
    piece[used++] = char(b);
    if (used == sizeof piece) {
      stream.write(piece, std::streamsize(used));
      total += std::int64_t(used);
      used = 0;
    }
  });
  stream.write(piece, std::streamsize(used));
  return total + std::int64_t(used);
}

std::string TMWBuffer::GetFieldBytes(int n) {
  std::ostringstream out;
  int type = 0;
  GetStreamField(n, out, type);
  return std::move(out).str();
}

// Unlike GetFields, a missing field throws here and in GetFieldSize.
int TMWBuffer::GetFieldType(int n) {
  checkReadable(n);
  const std::int32_t start = fieldStart(n);
  if (start < 0) throw MWBufferException("Invalid field index");
  const std::int32_t end = fieldEnd(start);
  return isTypedAt(start, end) ? int(byteAt(start + 2)) - '0' : int(mwString);
}

// Counts decoded bytes without keeping them, and without the type mark: 'a', escape, 'N' gives 2.
std::int64_t TMWBuffer::GetFieldSize(int n) {
  checkReadable(n);
  std::int32_t start = fieldStart(n);
  if (start < 0) throw MWBufferException("Invalid field index");
  const std::int32_t end = fieldEnd(start);
  if (isTypedAt(start, end)) start += 3;
  std::int64_t size = 0;
  unescape(start, end, "GetUnEscapedLength", [&](std::uint8_t) { ++size; });
  return size;
}

// No data, a negative index or a missing field give false here instead of an exception.
bool TMWBuffer::IsValidFields(int n) {
  if (!hasData_ || n < 0) return false;
  ensureCurrent();
  return fieldStart(n) >= 0;
}

// ---------------------------------------------------------------------------
// Records as a whole

void TMWBuffer::Delete() {
  // Removes the current record by moving everything after it, end mark included, down over it.
  if (!hasData_ || cur_ < 0 || isRecordDelimiterAt(cur_))
    throw MWBufferAccessError("No current record");
  // Loose data is closed first so the record has its own delimiter to be removed with it.
  closeRecords();
  const std::int32_t end = recordEnd(cur_);
  if (end >= dataLen_) throw MWBufferAccessError("No current record");
  const std::int32_t gone = end + 1 - cur_;
  std::memmove(block() + cur_, block() + end + 1, std::size_t(dataLen_ - end - 1));
  dataLen_ -= gone;
  putByte(dataLen_, 0);
  forgetFields();
  recordCountCache_ = -1;
  eof_ = bof_ = false;
  if (!isRecordDelimiterAt(cur_)) return;  // the next record took its place
  if (cur_ <= firstRecord()) {             // that was the only record
    Rewrite();
    return;
  }
  // The deleted record was the last of several, so the cursor steps back to the new last one.
  Prior();
}

// fieldNumbers holds one byte per value, each a field number counting from 1: a byte of value 3
// compares field index 2. On a match the cursor stays on that record; otherwise cursor and flags
// are put back. A field past a record's end reads as empty, so an empty value matches it.
bool TMWBuffer::Locate(std::string_view fieldNumbers, const std::vector<std::string>& values, int options) {
  if (fieldNumbers.size() != values.size()) throw MWBufferException("Locate: field and value counts differ");
  if (!hasData_) return false;
  const std::int32_t cur = cur_;
  const bool eof = eof_, bof = bof_;
  const bool caseless = options & mwLocateCaseInsensitive, partial = options & mwLocatePartialKey;
  for (First(); !GetEof(); Next()) {
    bool all = true;
    for (std::size_t k = 0; all && k < values.size(); ++k) {
      std::string field = GetFields(int(std::uint8_t(fieldNumbers[k])) - 1);
      // A partial key compares only the field's first values[k].size() bytes: value "abc" matches
      // field "abcdef", but never the shorter field "ab".
      if (partial && field.size() > values[k].size()) field.resize(values[k].size());
      all = sameText(field, values[k], caseless);
    }
    if (all) return true;
  }
  cur_ = cur, eof_ = eof, bof_ = bof;
  forgetFields();
  return false;
}

// Records are ordered by key, compared as std::string, and stable_sort keeps records with equal
// keys in order. They are gathered into one string and copied back over the same span of the same
// length, so nothing after them moves.
void TMWBuffer::Sort(const SortKey& key, bool ascending) {
  if (!hasData_) return;
  closeRecords();
  struct Entry {
    std::string key;
    std::int32_t start, end;  // the record's bytes, its record delimiter included
  };
  std::vector<Entry> list;
  for (First(); !GetEof(); Next()) {
    // Without key, field 0's text is used; a typed field 0 reads as kBlobText, so such records
    // share one key.
    std::string k = key ? key(*this) : GetFields(0);
    // Each entry spans its record through its record delimiter, which closeRecords has made every
    // record have.
    list.push_back({std::move(k), cur_, recordEnd(cur_) + 1});
  }
  std::stable_sort(list.begin(), list.end(), [ascending](const Entry& a, const Entry& b) {
    return ascending ? a.key < b.key : b.key < a.key;
  });
  std::string records;
  for (const Entry& e : list) records.append(block() + e.start, std::size_t(e.end - e.start));
  std::memcpy(block() + firstRecord(), records.data(), records.size());
  First();
}

// Fields a and it's give 'a','it''s': each field is quoted with inner quotes doubled, in the form
// StringToRecord reads back. A typed field appears as kBlobText.
std::string TMWBuffer::RecordToString() {
  std::string out;
  const int count = GetFieldCount();
  for (int i = 0; i < count; ++i) {
    if (i) out += ',';
    out += '\'';
    for (char c : GetFields(i)) {
      if (c == '\'') out += '\'';
      out += c;
    }
    out += '\'';
  }
  return out;
}

// Appends one record parsed from text at pos, leaving pos on the ';' that ends it or at the end. A
// value is quoted with ' or " (a doubled quote stands for one), or runs unquoted to the next , or
// ; with blanks trimmed from both sides.
void TMWBuffer::StringToRecord(std::string_view text, std::size_t& pos) {
  if (pos > text.size()) throw MWBufferAccessError("StringToRecord: invalid start position");
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::vector<MWValue> values;
  for (;;) {
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    std::string v;
    if (pos < text.size() && (text[pos] == '\'' || text[pos] == '"')) {
      const char quote = text[pos++];
      // An unclosed quote takes the rest of the text.
      while (pos < text.size()) {
        const char c = text[pos];
        if (c == quote) {
          if (pos + 1 < text.size() && text[pos + 1] == quote) {
            v += quote;
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        v += c;
        ++pos;
      }
      while (pos < text.size() && isBlank(text[pos])) ++pos;
    } else {
      while (pos < text.size() && text[pos] != ',' && text[pos] != ';') v += text[pos++];
      while (!v.empty() && isBlank(v.back())) v.pop_back();
    }
    // With pos already at the end, the record gets one empty field.
    values.emplace_back(v);
    // After a quoted value, anything but a comma ends the record: in 'a'x the record ends before
    // x, and StringToRecords then refuses x as a delimiter.
    if (pos < text.size() && text[pos] == ',') {
      ++pos;
      continue;
    }
    break;
  }
  WriteFields(true, values);
}

// Parsed records go into a copy that replaces this buffer only when all are written. Text a;b adds
// two records, a; only one, and empty text none.
void TMWBuffer::StringToRecords(std::string_view text) {
  TMWBuffer copy(*this);
  std::size_t pos = 0;
  while (pos < text.size()) {
    copy.StringToRecord(text, pos);
    if (pos >= text.size()) break;
    if (text[pos] != ';')
      throw MWBufferAccessError("TMWTable.StringToRecords: Invalid record delimiter '" + std::string(1, text[pos]) +
                                "' in '" + std::string(text) + "'");
    ++pos;
  }
  *this = std::move(copy);
}

// ---------------------------------------------------------------------------
// Streams and files

void TMWBuffer::SaveToStream(std::ostream& stream) const {
  // Writes the magic, the data length as eight zero-padded digits, the data with its header bytes,
  // and CR LF; dataLen_ 42 gives 00000042.
  char length[16];
  std::snprintf(length, sizeof length, "%8.8d", int(dataLen_));
  stream.write(kFileMagic.data(), std::streamsize(kFileMagic.size()));
  stream.write(length, 8);
  stream.write(block(), dataLen_);
  stream.write("\r\n", 2);
  if (!stream) throw MWBufferException("Cannot write the stream");
}

void TMWBuffer::LoadFromStream(std::istream& stream) {
  char head[17];
  stream.read(head, sizeof head);
  if (stream.gcount() != std::streamsize(sizeof head) || std::string_view(head, 9) != kFileMagic)
    throw MWBufferException("Invalid format");
  std::int64_t length = 0;
  // Exactly eight decimal digits, so the length is at most 99999999 and fits an std::int32_t.
  for (int i = 9; i < 17; ++i) {
    if (head[i] < '0' || head[i] > '9') throw MWBufferException("Invalid format");
    length = length * 10 + (head[i] - '0');
  }
  // The length is read, never trusted: the data is collected piece by piece
  // and must really be there.
  std::string data;
  char piece[65536];
  while (std::int64_t(data.size()) < length) {
    const auto want = std::min<std::int64_t>(sizeof piece, length - std::int64_t(data.size()));
    stream.read(piece, std::streamsize(want));
    const auto got = stream.gcount();
    if (got <= 0) throw MWBufferException("Data corrupted");
    data.append(piece, std::size_t(got));
  }
  char crlf[2];
  stream.read(crlf, 2);
  if (stream.gcount() != 2 || crlf[0] != '\r' || crlf[1] != '\n') throw MWBufferException("Data corrupted");

  // Loads into a copy that keeps this buffer's header size and settings, and replaces this buffer
  // only when every check has passed.
  TMWBuffer loaded(*this);
  // A zero length stands for an empty buffer, which gets its empty form written.
  if (length == 0) {
    loaded.Rewrite();
  } else {
    // The length counts the header bytes, since SaveToStream writes them, so the header comes from
    // the stream too.
    if (length < headerSize_) throw MWBufferException(corrupted("the buffer is shorter than its header"));
    loaded.owned_ = std::move(data);
    loaded.external_ = nullptr;
    loaded.externalCapacity_ = 0;
    loaded.hasBlock_ = true;
    loaded.bufferSize_ = std::int32_t(length);
    loaded.dataLen_ = std::int32_t(length);
    loaded.SetHasData(false);
    loaded.SetHasData(true);
  }
  *this = std::move(loaded);
}

// The whole image is built in memory and handed to os::writeFileAtomic in one call; its error text
// goes into the exception.
void TMWBuffer::SaveToFile(const std::string& path) const {
  std::ostringstream out;
  SaveToStream(out);
  std::string error;
  if (!os::writeFileAtomic(path, out.str(), &error)) throw MWBufferException("Cannot write the file: " + error);
}

// Opened in binary mode so CR LF and data bytes are read unchanged.
void TMWBuffer::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw MWBufferException("Cannot open the file");
  LoadFromStream(in);
}

}  // namespace exchange
