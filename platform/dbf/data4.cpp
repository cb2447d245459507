/*
 * Implements the table file. DataImpl::open reads the header, finds the memo file and builds the
 * field handles; create checks the field descriptions, writes a header (and an empty memo file),
 * then opens the result. Each open file has one record buffer: navigation loads records into it
 * through readRecord, which serves a read-ahead cache, and flush writes a changed buffer back,
 * memos first. Appends either write each record at once or, in bulk mode, gather records in a
 * pending block that writePending writes; reads, writes, packs and closes call it first.
 * Thread-local spares carry read-ahead and gathering memory from one closed file to the next.
 */
#include "platform/dbf/data4.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/dbf/byte_order.h"
#include "platform/dbf/codes.h"
#include "platform/dbf/data_impl.h"
#include "platform/dbf/file_io.h"
#include "platform/os/file_ops.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"

namespace dbf {

namespace {

// Cap on the bytes read ahead into the cache and on the chunk that rewrite and forEachRecordBytes
// read at a time. In records it is kCacheBytes / record length, at least 1: 10485 records of 100
// bytes.
constexpr std::size_t kCacheBytes = 1 << 20;
// The first read-ahead of a sequential run, one 4 KiB page: 40 records of 100 bytes.
constexpr std::size_t kFirstReadAhead = 1 << 12;
// Bulk appends gather records until the block holds at least this many bytes; writePending then
// writes it.
constexpr std::size_t kBulkBytes = 1 << 20;

// The memory of the records a file being built gathered, kept when it closes
// for the next file built on the same thread: fresh memory would be faulted
// in page by page as the first records are copied into it.
thread_local std::unique_ptr<char[]> sparePending;
// Size of sparePending; 0 when there is no spare.
thread_local std::size_t sparePendingRoom = 0;
// The same for the records a file read ahead: a scan's read-ahead grows to
// 1 MB, and each file scanned would otherwise fault in fresh memory for it.
thread_local std::unique_ptr<char[]> spareCache;
thread_local std::size_t spareCacheRoom = 0;

// A block of at least `room` bytes for records read ahead (the spare when it
// is big enough); its size goes to `got`.
std::unique_ptr<char[]> takeReadBlock(std::size_t room, std::size_t& got) {
  // The spare is handed over whole, however much larger than room it is, and no spare is left
  // behind.
  if (spareCacheRoom >= room) {
    got = spareCacheRoom;
    spareCacheRoom = 0;
    return std::move(spareCache);
  }
  got = room;
  return std::make_unique_for_overwrite<char[]>(room);  // read into before it is used
}

// Keeps the bigger of a block given back and the spare.
void giveBackReadBlock(std::unique_ptr<char[]> block, std::size_t room) {
  // A smaller block is freed here; a null block never replaces the spare.
  if (block && room > spareCacheRoom) {
    spareCache = std::move(block);
    spareCacheRoom = room;
  }
}

// Copies a record's n bytes. Records are mostly short, and a call to memcpy
// with a size known only at run time costs more than copying them: up to 64
// bytes are copied as two overlapping fixed-size pieces, read before either
// is written, so src may be dst itself.
inline void copyRecordBytes(char* dst, const char* src, std::size_t n) {
  // For 16 to 32 bytes the two pieces overlap by 32 - n bytes: n = 20 copies bytes 0-15 and 4-19.
  // Below 16 or above 64 bytes memmove does the copy, which also allows overlap.
  if (n >= 16 && n <= 32) {
    char head[16], tail[16];
    __builtin_memcpy(head, src, 16);
    __builtin_memcpy(tail, src + n - 16, 16);
    __builtin_memcpy(dst, head, 16);
    __builtin_memcpy(dst + n - 16, tail, 16);
  } else if (n > 32 && n <= 64) {
    char head[32], tail[32];
    __builtin_memcpy(head, src, 32);
    __builtin_memcpy(tail, src + n - 32, 32);
    __builtin_memcpy(dst, head, 32);
    __builtin_memcpy(dst + n - 32, tail, 32);
  } else {
    std::memmove(dst, src, n);
  }
}

// True only for a dot after the last slash with at least one character after it: 'a/b.dbf' yes,
// 'a.d/b' and 'b.' no.
bool hasExtension(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
         dot + 1 < path.size();
}

// Drops the directory and the last extension; a name whose only dot comes first, such as '.dbf',
// is kept whole.
std::string baseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// Any lowercase letter after the last dot counts: 'T.Dbf' gives lowercase memo extensions, while
// 'T.DBF' or a path without a dot gives uppercase ones.
bool extensionIsLower(const std::string& path) {
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  for (std::size_t i = dot + 1; i < path.size(); ++i)
    if (path[i] >= 'a' && path[i] <= 'z') return true;
  return false;
}

std::string memoPathFor(const std::string& dataPath, MemoKind kind) {
  std::string ext = kind == MemoKind::Fpt ? ".FPT" : ".DBT";
  if (extensionIsLower(dataPath)) ext = kind == MemoKind::Fpt ? ".fpt" : ".dbt";
  return replaceExtension(dataPath, ext);
}

}  // namespace

// A byte of 0x80 or more is skipped together with the byte after it, so the second byte of a
// two-byte character is never changed, even when it falls in 'a'..'z'.
std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 0x80) {
      ++i;
      continue;
    }
    if (c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Trailing blanks are ignored on both sides, so 'NAME  ' and 'name' match.
bool sameName(std::string_view a, std::string_view b) {
  while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
  while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
  return a.size() == b.size() && upperAscii(a) == upperAscii(b);
}

// Without d2 the file's path takes its place and d3 is dropped, so every report names the file.
int DataImpl::fail(int rc, const char* d1, const char* d2, const char* d3) {
  return code->error(rc, d1, d2 ? d2 : path.c_str(), d2 ? d3 : nullptr);
}

Data4* DataImpl::open(Code4& code, const char* pathIn) {
  if (!pathIn || !*pathIn) {
    code.openError(kErrOpen, "d4open()", "");
    return nullptr;
  }
  std::string want = os::slashPath(pathIn);
  // The name is looked up without regard to case; 'CUST' with no extension is also tried as
  // 'CUST.DBF'.
  std::string found = findFileNoCase(want);
  if (found.empty() && !hasExtension(want)) found = findFileNoCase(want + ".DBF");
  if (found.empty()) {
    code.openError(kErrOpen, "d4open()", pathIn);
    return nullptr;
  }
  bool readOnly = code.readOnly != 0;
  // While readOnly is clear a read-write open is tried first. If it fails, the file is opened for
  // reading only, with no error, and every later change is refused.
  int fd = readOnly ? -1 : os::openFile(found, O_RDWR);
  if (fd < 0) {
    fd = os::openFile(found, O_RDONLY);
    readOnly = true;
  }
  if (fd < 0) {
    code.openError(kErrOpen, "d4open()", found.c_str());
    return nullptr;
  }
  auto impl = std::make_unique<DataImpl>();
  std::string reason;
  // A header the reader refuses closes the descriptor and reports the reason; nothing has been
  // attached to the settings object yet.
  int rc = readTableHeader(fd, fileSizeOf(fd), impl->header, reason);
  if (rc < 0) {
    ::close(fd);
    code.error(rc, "d4open()", found.c_str(), reason.c_str());
    return nullptr;
  }
  if (impl->header.memo != MemoKind::None) {
    std::string memoPath = findFileNoCase(memoPathFor(found, impl->header.memo));
    // When no memo file of the declared kind exists, an FPT file of the same name is tried
    // instead.
    if (memoPath.empty() && impl->header.memo != MemoKind::Fpt)
      memoPath = findFileNoCase(memoPathFor(found, MemoKind::Fpt));
    if (memoPath.empty()) {
      ::close(fd);
      // The error names the path expected for the declared kind, not the FPT fallback.
      code.error(kErrOpen, "d4open()", memoPathFor(found, impl->header.memo).c_str(),
                 "memo file missing");
      return nullptr;
    }
    rc = MemoFile::open(memoPath, impl->header.memo, readOnly, impl->memo, reason);
    if (rc < 0) {
      ::close(fd);
      code.error(rc, "d4open()", memoPath.c_str(), reason.c_str());
      return nullptr;
    }
  }
  impl->code = &code;
  impl->fd = fd;
  impl->readOnly = readOnly;
  impl->path = found;
  // The alias is the base name cut to 10 characters and uppercased, the form Code4::data compares
  // with.
  impl->alias = upperAscii(text::cut(baseName(found), 10));
  // Hidden fields are left out of visible; field numbers, memo slots and handles all count visible
  // fields only.
  for (std::size_t i = 0; i < impl->header.fields.size(); ++i)
    if (!impl->header.fields[i].hidden) impl->visible.push_back(static_cast<int>(i));
  impl->record.assign(impl->header.recordLength, ' ');
  std::vector<RecordNumbers::Field> numeric;
  for (std::size_t j = 0; j < impl->visible.size(); ++j) {
    const FieldDesc& f = impl->header.fields[static_cast<std::size_t>(impl->visible[j])];
    // Numeric fields are described by visible index, record offset, length and decimals, for the
    // numbers kept from the record buffer.
    if (f.type == 'N' || f.type == 'F') numeric.push_back({static_cast<int>(j), f.offset, f.len, f.dec});
  }
  impl->numbers.describe(numeric, static_cast<int>(impl->visible.size()), static_cast<int>(impl->header.recordLength));
  impl->memos.resize(impl->visible.size());
  impl->blankBuffer();
  // The raw pointer stays valid after impl moves into Data4, so self and the handles can be set
  // afterwards.
  DataImpl* raw = impl.get();
  Data4* data = new Data4(std::move(impl));
  raw->self = data;
  // Handles are numbered from 1. fields_ points into this vector, so the vector must not grow
  // afterwards.
  for (std::size_t j = 0; j < raw->visible.size(); ++j)
    raw->handles.emplace_back(*data, static_cast<int>(j + 1));
  data->fields_ = raw->handles.data();
  data->fieldCount_ = static_cast<int>(raw->handles.size());
  // Only a fully built file is attached; every failure above returns before this and leaves the
  // list unchanged.
  code.attach(data);
  return data;
}

Data4* DataImpl::create(Code4& code, const char* pathIn, const FIELD4INFO* info, const TAG4INFO* tags) {
  if (!pathIn || !*pathIn || !info) {
    code.error(kErrCreate, "d4create()", pathIn ? pathIn : "");
    return nullptr;
  }
  std::vector<FieldDesc> fields;
  // Byte 0 of each record holds the deletion mark, so the first field starts at offset 1.
  int offset = 1;
  for (const FIELD4INFO* f = info; f->name; ++f) {
    FieldDesc d;
    d.name = upperAscii(f->name);
    while (!d.name.empty() && d.name.back() == ' ') d.name.pop_back();
    d.type = f->type >= 'a' && f->type <= 'z' ? static_cast<char>(f->type - 'a' + 'A') : f->type;
    d.len = f->len;
    d.dec = f->dec;
    // A name must be 1 to 10 characters after uppercasing and dropping trailing blanks, with no
    // nul inside.
    bool ok = !d.name.empty() && d.name.size() <= 10 && d.name.find('\0') == std::string::npos;
    switch (d.type) {
      case 'C': ok = ok && d.len >= 1 && d.len <= 254; d.dec = 0; break;
      case 'N':
      // With decimals, the length must leave room for them plus two: N(5,3) is accepted and N(5,4)
      // refused.
      case 'F': ok = ok && d.len >= 1 && d.len <= 20 && d.dec >= 0 && d.dec <= 15 &&
                     (d.dec == 0 || d.dec <= d.len - 2); break;
      // Date, logical and memo lengths are fixed at 8, 1 and 10, whatever the caller gave.
      case 'D': d.len = 8; d.dec = 0; break;
      case 'L': d.len = 1; d.dec = 0; break;
      case 'M': d.len = 10; d.dec = 0; break;
      default:
        code.error(kErrFieldType, "d4create()", pathIn, f->name);
        return nullptr;
    }
    // Duplicates are found with sameName, so 'Name' and 'NAME ' clash.
    for (const FieldDesc& other : fields)
      if (sameName(other.name, d.name)) ok = false;
    if (!ok) {
      code.error(kErrParameter, "d4create()", pathIn, f->name);
      return nullptr;
    }
    d.offset = offset;
    offset += d.len;
    fields.push_back(std::move(d));
  }
  if (fields.empty()) {
    code.error(kErrParameter, "d4create()", pathIn, "no fields");
    return nullptr;
  }
  // offset is now the record length (mark plus all fields), which must fit in 65535.
  if (offset > 65535) {
    code.error(kErrRecordLength, "d4create()", pathIn);
    return nullptr;
  }
  std::string target = os::slashPath(pathIn);
  if (!hasExtension(target)) target += ".DBF";
  std::string existing = findFileNoCase(target);
  // A new file takes the directory as it is spelled on disk; an existing file is replaced under
  // its own spelling.
  if (existing.empty()) target = os::resolveCase(target);  // the directory as it is spelled on disk
  if (!existing.empty()) {
    if (code.safety) {
      code.error(kErrCreate, "d4create()", existing.c_str(), "file exists");
      return nullptr;
    }
    target = existing;
    // An existing file that is still open through this settings object is never replaced.
    for (Data4* d : code.openFiles()) {
      if (d->impl().path == target) {
        code.error(kErrCreate, "d4create()", target.c_str(), "file is open");
        return nullptr;
      }
    }
  }
  bool memo = std::any_of(fields.begin(), fields.end(), [](const FieldDesc& f) { return f.type == 'M'; });
  if (memo) {
    // Memo fields always get an FPT file. One already present under another case is replaced under
    // that name.
    std::string memoTarget = memoPathFor(target, MemoKind::Fpt);
    std::string oldMemo = findFileNoCase(memoTarget);
    if (!oldMemo.empty()) memoTarget = oldMemo;
    std::string tmp;
    int mfd = createTempBeside(memoTarget, tmp);
    if (mfd < 0) {
      code.error(kErrCreate, "d4create()", memoTarget.c_str());
      return nullptr;
    }
    // The empty memo file is written to a temporary beside the target and committed by commitTemp;
    // on failure the temporary is removed.
    bool ok = MemoFile::writeEmptyFpt(mfd) && commitTemp(mfd, tmp, memoTarget);
    ::close(mfd);
    if (!ok) {
      ::unlink(tmp.c_str());
      code.error(kErrCreate, "d4create()", memoTarget.c_str());
      return nullptr;
    }
  }
  std::vector<unsigned char> head = buildTableHeader(fields, 0);
  // The table has no records yet, so the end mark follows the header directly.
  head.push_back(0x1A);
  if (code.durableCreate) {
    // Written beside the target and renamed in once flushed: a crash leaves
    // the old file or the new one.
    std::string tmp;
    int tfd = createTempBeside(target, tmp);
    if (tfd < 0) {
      code.error(kErrCreate, "d4create()", target.c_str());
      return nullptr;
    }
    bool ok = writeFully(tfd, 0, head.data(), head.size()) && commitTemp(tfd, tmp, target);
    ::close(tfd);
    if (!ok) {
      ::unlink(tmp.c_str());
      code.error(kErrCreate, "d4create()", target.c_str());
      return nullptr;
    }
  } else {
    // Nobody relies on the file before it is flushed later: written in place.
    const int tfd = os::openFile(target, O_WRONLY | O_CREAT | O_TRUNC);
    const bool ok = tfd >= 0 && writeFully(tfd, 0, head.data(), head.size());
    if (tfd >= 0) ::close(tfd);
    // A failed write in place removes the partly written target.
    if (!ok) {
      ::unlink(target.c_str());
      code.error(kErrCreate, "d4create()", target.c_str());
      return nullptr;
    }
  }
  int savedOpen = code.errOpen;
  // errOpen is forced on so that a failure to open the file just made is reported, whatever the
  // caller's switch says.
  code.errOpen = 1;
  Data4* data = open(code, target.c_str());
  code.errOpen = savedOpen;
  if (data && tags && tags->name) {
    // If the tags cannot be built, the new file is closed and null is returned; the file stays on
    // disk.
    if (!i4create(data, nullptr, tags)) {
      d4close(data);
      return nullptr;
    }
  }
  return data;
}

int DataImpl::close() {
  // The current record is flushed, then any gathered appends are written. The first error is the
  // one returned, and closing goes on regardless.
  int rc = flush();
  if (!writePending() && rc == 0) rc = fail(kErrWrite, "d4close()");
  // After changes, the first 8 header bytes are read and rewritten with a fresh date stamp from
  // byte 1 and the record count at byte 4. If they cannot be read, this step is skipped.
  if (modified && !readOnly) {
    unsigned char head[8];
    if (readFully(fd, 0, head, 8)) {
      stampHeaderDate(head + 1);
      putLe32(head + 4, header.recordCount);
      if (!writeFully(fd, 0, head, 8) && rc == 0) rc = fail(kErrWrite, "d4close()");
    }
  }
  // The gathering block becomes the thread's spare when it is bigger than the spare; otherwise it
  // is freed with the object.
  if (pending && pendingRoom > sparePendingRoom) {
    sparePending = std::move(pending);
    sparePendingRoom = pendingRoom;
  }
  pendingRoom = 0;
  numbers.forget();  // nothing may be read from the cache once it is handed on
  giveBackReadBlock(std::move(cache), cacheRoom);
  cacheRoom = 0;
  cacheFirst = cacheCount = 0;
  selected = nullptr;
  indexes.clear();
  memo.reset();
  if (fd >= 0) ::close(fd);
  fd = -1;
  // Leaving the settings object's list comes last; Code4::closeAll relies on it to end its loop.
  code->detach(self);
  return rc;
}

// ---- record buffer and file -------------------------------------------------

void DataImpl::blankBuffer() {
  numbers.forget();
  // The blank template is rebuilt only when the record length differs. It is blanks everywhere
  // except hidden fields and 4-byte binary memo pointers, which are zero bytes.
  if (blankRecord.size() != record.size()) {
    blankRecord.assign(record.size(), ' ');
    for (const FieldDesc& f : header.fields) {
      if (f.hidden || (f.type == 'M' && f.len == 4))
        std::fill(blankRecord.begin() + f.offset, blankRecord.begin() + f.offset + f.len, '\0');
    }
  }
  copyRecordBytes(record.data(), blankRecord.data(), record.size());
}

void DataImpl::takePendingRoom(std::size_t room) {
  // The spare is taken when it is big enough; otherwise a fresh block replaces pending and the
  // spare is kept for later.
  if (sparePendingRoom >= room) {
    pending = std::move(sparePending);
    pendingRoom = sparePendingRoom;
    sparePendingRoom = 0;
  } else {
    pending.reset(new char[room]);
    pendingRoom = room;
  }
}

bool DataImpl::writePending() {
  if (pendingBytes == 0) return true;
  // The end mark goes after the last gathered record, in the byte that the room reserved for it.
  pending[pendingBytes++] = 0x1A;
  // Example: a 97-byte header, 20-byte records and first gathered record 3 put the block at 97 + 2
  // * 20 = 137; the count goes to byte 4 after it.
  const std::uint64_t off = header.headerLength + std::uint64_t(pendingFirst - 1) * header.recordLength;
  unsigned char cnt[4];
  putLe32(cnt, header.recordCount);
  const bool ok = writeFully(fd, off, pending.get(), pendingBytes) && writeFully(fd, 4, cnt, 4);
  pendingBytes = 0;
  return ok;
}

int DataImpl::readRecord(long n, char* dst) {
  // Gathered appends are written first (a failure gives kErrWrite), so every record read from the
  // file has already been written there.
  if (!writePending()) return kErrWrite;
  const std::size_t rl = header.recordLength;
  if (n >= cacheFirst && n < cacheFirst + cacheCount) {
    const char* bytes = cache.get() + std::size_t(n - cacheFirst) * rl;
    std::memcpy(dst, bytes, rl);
    // The numbers kept from the record buffer follow the bytes only when the record buffer itself
    // is the destination.
    if (dst == record.data()) numbers.loaded(bytes);
    lastLoaded = n;
    return 0;
  }
  if (dst == record.data()) numbers.forget();
  numbers.sourceGone();  // the cache is read anew
  // A miss next to the record loaded last reads ahead in that direction,
  // starting with a page and doubling while the misses stay sequential, so
  // that a long scan reads big blocks while a few steps back and forth
  // between distant records (a screen drawn row by row, each time returning
  // to the current record) never read the whole cache for one record.
  const long cap = static_cast<long>(std::max<std::size_t>(1, kCacheBytes / rl));
  const long firstAhead = static_cast<long>(std::max<std::size_t>(1, kFirstReadAhead / rl));
  long first = n, cnt = 1;
  const bool forward = n == lastLoaded + 1, backward = n == lastLoaded - 1;
  // A miss next to lastLoaded doubles readAhead, starting from firstAhead and stopping at cap. Any
  // other miss resets it to 0 and reads only record n. With 100-byte records, sequential misses
  // read 40, 80, 160 ... records, up to 10485.
  readAhead = forward || backward ? std::min(cap, std::max(firstAhead, readAhead * 2)) : 0;
  if (forward) {
    // Forward reads n and the records after it, stopping at the last one; backward reads the
    // records ending at n, never before record 1.
    cnt = std::min(readAhead, count() - n + 1);
  } else if (backward) {
    cnt = std::min(readAhead, n);
    first = n - cnt + 1;
  }
  if (cacheRoom < std::size_t(cnt) * rl) {
    // Past its first pieces a scan's read-ahead soon reaches the cap: room
    // for that is made at once (or the spare taken), not at every doubling.
    const std::size_t need = std::size_t(cnt) * rl;
    // A need above 64 KiB (16 pages) makes room for the full cap at once, or takes the thread's
    // spare block.
    const bool big = need > 16 * kFirstReadAhead;
    const std::size_t room = big ? std::max(need, std::size_t(cap) * rl) : need;
    cache.reset();
    if (big) {
      cache = takeReadBlock(room, cacheRoom);
    } else {
      cache = std::make_unique_for_overwrite<char[]>(room);  // read into before it is used
      cacheRoom = room;
    }
  }
  std::uint64_t off = header.headerLength + std::uint64_t(first - 1) * rl;
  if (!readFully(fd, off, cache.get(), std::size_t(cnt) * rl)) {
    // A failed read leaves no cache, so partly read bytes are never served later.
    dropCache();
    return kErrRead;
  }
  cacheFirst = first;
  cacheCount = cnt;
  const char* bytes = cache.get() + std::size_t(n - first) * rl;
  std::memcpy(dst, bytes, rl);
  if (dst == record.data()) numbers.loaded(bytes);
  lastLoaded = n;
  return 0;
}

int DataImpl::writeRecord(long n, const char* src) {
  // Records are written straight to the file. A cached copy of the record is updated too, so later
  // reads from the cache agree with the file.
  if (readOnly) return kErrWrite;
  if (!writePending()) return kErrWrite;
  ++changes;
  const std::size_t rl = header.recordLength;
  std::uint64_t off = header.headerLength + std::uint64_t(n - 1) * rl;
  if (!writeFully(fd, off, src, rl)) return kErrWrite;
  if (n >= cacheFirst && n < cacheFirst + cacheCount) {
    numbers.sourceGone();
    std::memcpy(cache.get() + std::size_t(n - cacheFirst) * rl, src, rl);
  }
  return 0;
}

int DataImpl::flush() {
  // A record being appended is written by d4append, not here.
  if (!changed || appending) return 0;
  // A change with no record of the file behind it (at end of file, or with no current record) is
  // dropped without being written.
  if (eof || recNo < 1 || recNo > count()) {
    changed = false;
    return 0;
  }
  if (readOnly) return fail(kErrWrite, "d4flush()", path.c_str(), "file is read only");
  // Memos are written first, so the block numbers they get are in the record before it is written.
  int rc = writeMemos(false);
  if (rc < 0) return rc;
  rc = writeRecord(recNo, record.data());
  if (rc < 0) return fail(rc, "d4flush()");
  changed = false;
  modified = true;
  // Once the record is written, the tags are told of it and their result is returned.
  return tagsRecordWritten(recNo);
}

int DataImpl::load(long n) {
  int rc = readRecord(n, record.data());
  if (rc < 0) return fail(rc, "d4go()");
  recNo = n;
  eof = bof = false;
  appending = false;
  changed = false;
  resetMemos();
  return 0;
}

int DataImpl::setEof() {
  recNo = count() + 1;
  eof = true;
  bof = false;
  appending = false;
  changed = false;
  blankBuffer();
  resetMemos();
  return r4eof;
}

int DataImpl::rewrite(const std::function<bool(long, const char*)>& keep) {
  // Every record that keep accepts is copied, chunk by chunk, to a temporary beside the file,
  // which is then renamed in. The open file is left as it was until commitTemp succeeds.
  if (readOnly) return fail(kErrWrite, "d4pack()", path.c_str(), "file is read only");
  if (!writePending()) return fail(kErrWrite, "d4pack()");
  const std::size_t rl = header.recordLength;
  std::vector<unsigned char> head(header.headerLength);
  if (!readFully(fd, 0, head.data(), head.size())) return fail(kErrRead, "d4pack()");
  std::string tmp;
  int tfd = createTempBeside(path, tmp);
  if (tfd < 0) return fail(kErrCreate, "d4pack()", tmp.c_str());
  // Once the temporary exists, every failure closes and removes it and reports rc.
  auto abandon = [&](int rc) {
    ::close(tfd);
    ::unlink(tmp.c_str());
    return fail(rc, "d4pack()");
  };
  long cap = static_cast<long>(std::max<std::size_t>(1, kCacheBytes / rl));
  std::vector<char> in(std::size_t(cap) * rl);
  std::vector<char> out;
  out.reserve(in.size());
  std::uint64_t outPos = head.size();
  std::uint32_t kept = 0;
  for (long first = 1; first <= count(); first += cap) {
    long cnt = std::min(cap, count() - first + 1);
    if (!readFully(fd, header.headerLength + std::uint64_t(first - 1) * rl, in.data(), std::size_t(cnt) * rl))
      return abandon(kErrRead);
    out.clear();
    for (long i = 0; i < cnt; ++i) {
      const char* rec = in.data() + std::size_t(i) * rl;
      if (keep(first + i, rec)) {
        out.insert(out.end(), rec, rec + rl);
        ++kept;
      }
    }
    if (!out.empty() && !writeFully(tfd, outPos, out.data(), out.size())) return abandon(kErrWrite);
    outPos += out.size();
  }
  const char eofMark = 0x1A;
  stampHeaderDate(head.data() + 1);
  // The header copied from the old file gets a fresh date stamp and the count of kept records.
  putLe32(head.data() + 4, kept);
  if (!writeFully(tfd, outPos, &eofMark, 1) || !writeFully(tfd, 0, head.data(), head.size()))
    return abandon(kErrWrite);
  // If the commit fails, work continues on the old descriptor; only the temporary's descriptor is
  // closed.
  if (!commitTemp(tfd, tmp, path)) {
    ::close(tfd);
    return fail(kErrRename, "d4pack()");
  }
  ::close(fd);
  // The new file's descriptor replaces the old one. The cache, which holds old positions, is
  // dropped below.
  fd = tfd;
  ++changes;
  header.recordCount = kept;
  // The header was just written with the new count, so close has nothing left to update.
  modified = false;
  dropCache();
  // There is no current record until the caller moves; d4pack and d4zap move with top.
  recNo = -1;
  eof = bof = false;
  changed = false;
  resetMemos();
  return 0;
}

// ---- navigation --------------------------------------------------------------

long DataImpl::currentOrderPosition() const {
  // Gives -1 without a selected tag or a current record. Otherwise the stored orderPos is used
  // while it still holds recNo, and the tag is searched when it does not.
  if (!selected || recNo < 1) return -1;
  if (orderPos >= 0 && static_cast<std::size_t>(orderPos) < selected->order.size() &&
      selected->order[static_cast<std::size_t>(orderPos)] == static_cast<std::uint32_t>(recNo))
    return orderPos;
  return selected->find(static_cast<std::uint32_t>(recNo));
}

int DataImpl::top() {
  int rc = flush();
  if (rc < 0) return rc;
  if (selected) {
    // With a tag selected, its order decides the first record; an empty order is end of file even
    // when the file has records.
    if (selected->order.empty()) return setEof();
    orderPos = 0;
    return load(selected->order.front());
  }
  if (count() == 0) return setEof();
  return load(1);
}

int DataImpl::bottom() {
  int rc = flush();
  if (rc < 0) return rc;
  if (selected) {
    if (selected->order.empty()) return setEof();
    orderPos = static_cast<long>(selected->order.size()) - 1;
    return load(selected->order.back());
  }
  if (count() == 0) return setEof();
  return load(count());
}

int DataImpl::go(long n) {
  int rc = flush();
  if (rc < 0) return rc;
  // Numbers out of range, 0 included, are a parameter error; the current record, already flushed,
  // stays as it was.
  if (n < 1 || n > count()) {
    std::string num = std::to_string(n);
    return fail(kErrParameter, "d4go()", path.c_str(), num.c_str());
  }
  return load(n);
}

int DataImpl::skip(long n) {
  // The step of a scan in record order: to the next record, unchanged
  // current record, next record already read. Does what the general path
  // below does in that case (nothing to flush, load from the cache).
  if (n == 1 && !changed && !appending && !eof && recNo >= 1) {
    // In record order the next record; in a tag's order the next entry,
    // when the current record is known to stand at orderPos.
    long next = 0, nextPos = -1;
    if (!selected) {
      if (recNo < count()) next = recNo + 1;
    } else if (orderPos >= 0 && static_cast<std::size_t>(orderPos) + 1 < selected->order.size() &&
               selected->order[static_cast<std::size_t>(orderPos)] == static_cast<std::uint32_t>(recNo)) {
      nextPos = orderPos + 1;
      next = static_cast<long>(selected->order[static_cast<std::size_t>(nextPos)]);
    }
    // The fast path needs the next record to be in the cache. Otherwise, and at the last record or
    // entry, control falls through to the general path below.
    if (next >= 1 && next >= cacheFirst && next < cacheFirst + cacheCount) [[likely]] {
      const std::size_t rl = header.recordLength;
      const char* bytes = cache.get() + std::size_t(next - cacheFirst) * rl;
      std::memcpy(record.data(), bytes, rl);
      numbers.loaded(bytes);
      lastLoaded = recNo = next;
      if (nextPos >= 0) orderPos = nextPos;
      bof = false;
      // Memo slots are cleared only when the file has a memo file; eof, changed and appending are
      // already as the general path would leave them.
      if (memo) resetMemos();
      return 0;
    }
  }
  if (appending) return fail(kErrParameter, "d4skip()", path.c_str(), "record being appended");
  // After a pack or zap, recNo is -1 until the caller moves.
  if (recNo < 0) return fail(kErrParameter, "d4skip()", path.c_str(), "no current record");
  int rc = flush();
  if (rc < 0) return rc;
  // A zero step only flushes and reports whether the file is at its end.
  if (n == 0) return eof ? r4eof : 0;
  long size, target;
  if (selected) {
    size = static_cast<long>(selected->order.size());
    if (eof) {
      // From end of file, a negative step counts back from the end: 10 entries and n = -1 give
      // position 9, the last entry.
      target = size + n;
    } else {
      long pos = currentOrderPosition();
      if (pos >= 0) {
        target = pos + n;
      } else {
        // A current record that the tag order does not hold is placed by lowerBound: n = 1 goes to
        // the entry at lb, and n = -1 to the one before it.
        long lb = static_cast<long>(selected->lowerBound(static_cast<std::uint32_t>(recNo)));
        target = n > 0 ? lb + n - 1 : lb + n;
      }
    }
  } else {
    size = count();
    // Example: recNo 5 and n = 1 give position 5, which is record 6. At end of a 10-record file, n
    // = -1 gives position 9, which is record 10.
    target = (eof ? count() + 1 : recNo) + n - 1;  // as a position from 0
  }
  // Stepping past the end lands at end of file. Stepping before the start loads the first record
  // and reports r4bof; on an empty file it sets both end and start.
  if (target >= size) return setEof();
  if (target < 0) {
    if (size == 0) {
      setEof();
      bof = true;
      return r4bof;
    }
    if (selected) orderPos = 0;
    rc = load(selected ? static_cast<long>(selected->order.front()) : 1);
    if (rc < 0) return rc;
    bof = true;
    return r4bof;
  }
  if (selected) orderPos = target;
  return load(selected ? static_cast<long>(selected->order[std::size_t(target)]) : target + 1);
}

// ---- memos -----------------------------------------------------------------

std::uint32_t DataImpl::memoBlock(int index) const {
  const FieldDesc& f = field(index);
  const char* p = record.data() + f.offset;
  // A 4-byte memo field holds the block as a little-endian number; longer fields hold it as
  // decimal digits.
  if (f.len == 4) return getLe32(reinterpret_cast<const unsigned char*>(p));
  std::uint64_t v = 0;
  // Blanks and nul bytes are ignored wherever they stand, so '      42' reads 42 and an all-blank
  // field reads 0 (no memo). Any other byte, or a value beyond 32 bits, gives 0xFFFFFFFF, which
  // callers treat as a damaged pointer.
  for (int i = 0; i < f.len; ++i) {
    char c = p[i];
    if (c >= '0' && c <= '9') v = v * 10 + std::uint64_t(c - '0');
    else if (c != ' ' && c != '\0') return 0xFFFFFFFFu;  // not a pointer
    if (v > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  }
  return static_cast<std::uint32_t>(v);
}

void DataImpl::setMemoBlock(int index, std::uint32_t block) {
  const FieldDesc& f = field(index);
  char* p = record.data() + f.offset;
  if (f.len == 4) {
    putLe32(reinterpret_cast<unsigned char*>(p), block);
    return;
  }
  // Block 0 is written as all blanks; other blocks are right-aligned: 42 in a 10-byte field is
  // eight blanks followed by '42'.
  std::string text = block == 0 ? std::string() : std::to_string(block);
  std::string padded(static_cast<std::size_t>(f.len) - text.size(), ' ');
  padded += text;
  std::memcpy(p, padded.data(), static_cast<std::size_t>(f.len));
}

int DataImpl::memoText(int index, std::string& out) {
  MemoSlot& slot = memos[static_cast<std::size_t>(index)];
  // A slot loaded once is served from memory until resetMemos clears it, which happens on every
  // move to another record.
  if (slot.loaded) {
    out = slot.text;
    return 0;
  }
  out.clear();
  if (!memo) return fail(kErrData, "memo", path.c_str(), "no memo file");
  std::uint32_t block = memoBlock(index);
  std::string reason;
  // A damaged pointer is reported as kErrData without reading the memo file; errors name the field
  // and the record number.
  int rc = block == 0xFFFFFFFFu ? kErrData : memo->read(block, slot.text, reason);
  if (block == 0xFFFFFFFFu) reason = "bad memo pointer";
  if (rc < 0) {
    slot.text.clear();
    std::string where = field(index).name + " #" + std::to_string(recNo);
    return fail(rc, reason.c_str(), path.c_str(), where.c_str());
  }
  slot.loaded = true;
  out = slot.text;
  return 0;
}

// The text is only kept in the slot; writeMemos carries it to the memo file when the record is
// flushed or appended.
int DataImpl::setMemoText(int index, std::string_view text) {
  if (!memo || !memo->writable())
    return fail(kErrWrite, "memo", path.c_str(), "memo file cannot be written");
  MemoSlot& slot = memos[static_cast<std::size_t>(index)];
  slot.text.assign(text);
  slot.loaded = true;
  slot.changed = true;
  changed = true;
  ++changes;
  return 0;
}

int DataImpl::writeMemos(bool fresh) {
  for (std::size_t i = 0; i < memos.size(); ++i) {
    MemoSlot& slot = memos[i];
    if (!slot.changed) continue;
    // For an appended record (fresh), 0 is passed as the old block, so a pointer copied from the
    // current record is never handed to memo->write; a damaged pointer is treated the same way.
    std::uint32_t old = fresh ? 0 : memoBlock(static_cast<int>(i));
    if (old == 0xFFFFFFFFu) old = 0;
    std::uint32_t block = 0;
    int rc = memo ? memo->write(old, slot.text, block) : kErrWrite;
    if (rc < 0) return fail(rc, "memo", path.c_str(), field(static_cast<int>(i)).name.c_str());
    setMemoBlock(static_cast<int>(i), block);
    slot.changed = false;
  }
  return 0;
}

void DataImpl::resetMemos() {
  // Without a memo file the slots are left as they are.
  if (!memo) return;
  for (MemoSlot& s : memos) {
    s.loaded = false;
    s.changed = false;
    s.text.clear();
  }
}

int DataImpl::forEachRecord(const std::function<int(long)>& fn) {
  // The record buffer, memo slots and position are saved, and each record is loaded into the
  // buffer for fn. Everything is restored afterwards, also when fn or a read fails. fn stops the
  // loop by returning a negative code.
  std::vector<char> saved = record;
  std::vector<MemoSlot> savedMemos = memos;
  long savedRec = recNo;
  bool savedEof = eof, savedBof = bof, savedChanged = changed, savedAppending = appending;
  int rc = 0;
  for (long n = 1; n <= count() && rc >= 0; ++n) {
    rc = readRecord(n, record.data());
    if (rc < 0) {
      rc = fail(rc, "index");
      break;
    }
    recNo = n;
    resetMemos();
    rc = fn(n);
  }
  record = saved;
  // The restored bytes are not the ones the kept numbers came from.
  numbers.forget();
  memos = savedMemos;
  recNo = savedRec;
  eof = savedEof;
  bof = savedBof;
  changed = savedChanged;
  appending = savedAppending;
  return rc;
}

int DataImpl::forEachRecordBytes(const std::function<void(long, const char*)>& fn) {
  // Reads straight from the file into a borrowed block, so neither the record buffer nor the cache
  // changes. The pointer fn receives is valid only during its call, since the next chunk
  // overwrites the block.
  if (!writePending()) return fail(kErrWrite, "index");
  const std::size_t rl = header.recordLength;
  const long cap = static_cast<long>(std::max<std::size_t>(1, kCacheBytes / rl));
  std::size_t room = 0;
  // The block holds one chunk: at most cap records and at least one.
  std::unique_ptr<char[]> block = takeReadBlock(std::size_t(std::min(cap, std::max(count(), 1L))) * rl, room);
  int rc = 0;
  for (long first = 1; first <= count(); first += cap) {
    const long cnt = std::min(cap, count() - first + 1);
    if (!readFully(fd, header.headerLength + std::uint64_t(first - 1) * rl, block.get(), std::size_t(cnt) * rl)) {
      rc = fail(kErrRead, "index");
      break;
    }
    for (long i = 0; i < cnt; ++i) fn(first + i, block.get() + std::size_t(i) * rl);
  }
  giveBackReadBlock(std::move(block), room);
  return rc;
}

}  // namespace dbf

// ---- public operations ---------------------------------------------------------

using dbf::DataImpl;

Data4::Data4(std::unique_ptr<DataImpl> impl) : impl_(std::move(impl)) {}

Data4::~Data4() {
  // A file still open (fd not -1) is closed here. d4close closes before it deletes, so the file is
  // not closed twice.
  if (impl_ && impl_->fd >= 0) impl_->close();
}

Code4& Data4::code() const { return *impl_->code; }

Data4* d4open(Code4& c, const char* path) { return DataImpl::open(c, path); }
Data4* d4open(Code4* c, const char* path) { return c ? DataImpl::open(*c, path) : nullptr; }
Data4* d4create(Code4& c, const char* path, const FIELD4INFO* f, const TAG4INFO* t) {
  return DataImpl::create(c, path, f, t);
}
Data4* d4create(Code4* c, const char* path, const FIELD4INFO* f, const TAG4INFO* t) {
  return c ? DataImpl::create(*c, path, f, t) : nullptr;
}
Data4* d4create(Code4& c, const char* path, const Field4info& f, const TAG4INFO* t) {
  return DataImpl::create(c, path, f.fields(), t);
}
Data4* d4create(Code4* c, const char* path, const Field4info& f, const TAG4INFO* t) {
  return c ? DataImpl::create(*c, path, f.fields(), t) : nullptr;
}

// Closing a null file is not an error; the object is deleted even when close reports one.
int d4close(Data4* d) {
  if (!d) return 0;
  int rc = d->impl().close();
  delete d;
  return rc;
}

int d4flush(Data4* d) {
  if (!d) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  const int rc = m.flush();
  if (rc < 0) return rc;
  // Besides the current record, gathered appends are written, so after d4flush the file holds
  // every append.
  return m.writePending() ? 0 : m.fail(dbf::kErrWrite, "d4flush()");
}

int d4reload(Data4* d) {
  if (!d) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  // Unsaved changes to the current record and gathered appends are discarded. The count is read
  // again from byte 4 of the file and the tags are rebuilt before moving to the top.
  m.changed = m.appending = m.modified = false;
  m.pendingBytes = 0;  // records waiting to be written are gone with the rest
  m.dropCache();
  m.resetMemos();
  unsigned char cnt[4];
  if (!dbf::readFully(m.fd, 4, cnt, 4)) return m.fail(dbf::kErrRead, "d4reload()");
  m.header.recordCount = dbf::getLe32(cnt);
  int rc = m.rebuildTags();
  if (rc < 0) return rc;
  ++m.changes;
  return m.top();
}
const char* d4fileName(const Data4* d) { return d ? d->impl().path.c_str() : ""; }
const char* d4alias(const Data4* d) { return d ? d->impl().alias.c_str() : ""; }
Code4* d4code(const Data4* d) { return d ? d->impl().code : nullptr; }

int d4top(Data4* d) { return d ? d->impl().top() : dbf::kErrParameter; }
int d4bottom(Data4* d) { return d ? d->impl().bottom() : dbf::kErrParameter; }
int d4skip(Data4* d, long n) { return d ? d->impl().skip(n) : dbf::kErrParameter; }
int d4go(Data4* d, long n) { return d ? d->impl().go(n) : dbf::kErrParameter; }
long d4recNo(const Data4* d) { return d ? d->impl().recNo : -1; }
long d4recCount(const Data4* d) { return d ? d->impl().count() : 0; }
int d4eof(const Data4* d) { return d && d->impl().eof ? 1 : 0; }
int d4bof(const Data4* d) { return d && d->impl().bof ? 1 : 0; }

// Byte 0 of the record buffer holds '*' for a deleted record.
int d4deleted(const Data4* d) { return d && d->impl().record[0] == '*' ? 1 : 0; }

static int setDeletionMark(Data4* d, char mark, const char* op) {
  if (!d) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  if (!m.hasRecord()) return m.fail(dbf::kErrParameter, op, m.path.c_str(), "no current record");
  if (m.readOnly) return m.fail(dbf::kErrWrite, op, m.path.c_str(), "file is read only");
  // Setting the mark a record already has changes nothing and counts no change.
  if (m.record[0] != mark) {
    m.record[0] = mark;
    m.changed = true;
    ++m.changes;
  }
  return 0;
}

int d4delete(Data4* d) { return setDeletionMark(d, '*', "d4delete()"); }
int d4recall(Data4* d) { return setDeletionMark(d, ' ', "d4recall()"); }

namespace {

// The memo fields of a record being started: empty, or (useMemo) the texts
// of the current record's memos, written anew when it is appended. Out of
// line: most files have no memo fields.
[[gnu::noinline]] void startMemos(DataImpl& m, int useMemo) {
  for (std::size_t i = 0; i < m.memos.size(); ++i) {
    if (m.field(static_cast<int>(i)).type != 'M') continue;
    std::string text;
    if (useMemo && m.hasRecord()) {
      // A memo that cannot be read starts empty instead of failing the append.
      if (m.memoText(static_cast<int>(i), text) < 0) text.clear();
    }
    // The new record has no block of its own yet. A non-empty text is marked changed, so
    // writeMemos stores it in a fresh block on append.
    m.setMemoBlock(static_cast<int>(i), 0);
    m.memos[i].text = text;
    m.memos[i].loaded = true;
    m.memos[i].changed = !text.empty();
  }
}

}  // namespace

int d4appendStart(Data4* d, int useMemo) {
  if (!d) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  if (m.readOnly) return m.fail(dbf::kErrWrite, "d4appendStart()", m.path.c_str(), "file is read only");
  // Changes to the current record are flushed first. The buffer itself is kept, so the new record
  // starts as a copy of the current one unless d4blank or an assignment follows.
  if (m.changed) [[unlikely]] {
    const int rc = m.flush();
    if (rc < 0) return rc;
  }
  // A file with memo fields always has its memo file open.
  if (m.memo) [[unlikely]]
    startMemos(m, useMemo);
  m.appending = true;
  m.eof = m.bof = false;
  // The record being appended already has the number it will get.
  m.recNo = m.count() + 1;
  return 0;
}

int d4blank(Data4* d) {
  if (!d) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  if (m.readOnly) return m.fail(dbf::kErrWrite, "d4blank()", m.path.c_str(), "file is read only");
  // Memo slots become empty, loaded and unchanged, so an appended blank record stores no memo
  // blocks.
  m.blankBuffer();
  ++m.changes;
  if (m.memo) [[unlikely]]
    for (dbf::MemoSlot& s : m.memos) {
      s.text.clear();
      s.loaded = true;
      s.changed = false;
    }
  m.changed = true;
  return 0;
}

namespace {

// Every append but the common one of a file being built; see gathersAtOnce.
[[gnu::noinline]] int appendTheGeneralWay(DataImpl& m) {
  if (!m.appending) return m.fail(dbf::kErrParameter, "d4append()", m.path.c_str(), "no d4appendStart");
  // The record count stops at 0x7FFFFFFF.
  if (m.count() >= 0x7FFFFFFFL) return m.fail(dbf::kErrParameter, "d4append()", m.path.c_str(), "too many records");
  if (m.memo) [[unlikely]] {
    // Memos of the new record are written to fresh blocks before the record that points to them.
    const int rc = m.writeMemos(true);
    if (rc < 0) return rc;
  }
  const std::size_t rl = m.header.recordLength;
  long n = m.count() + 1;
  if (m.bulk) [[likely]] {
    if (m.pendingBytes == 0) [[unlikely]] {
      m.pendingFirst = n;
      // Room for the records up to the write, the one passing it and the end
      // mark; left unfilled, as only the bytes copied in are ever written.
      if (m.pendingRoom < dbf::kBulkBytes + rl + 1) m.takePendingRoom(dbf::kBulkBytes + rl + 1);
    }
    dbf::copyRecordBytes(m.pending.get() + m.pendingBytes, m.record.data(), rl);
    m.pendingBytes += rl;
    // In bulk mode the count in memory runs ahead of the file's; writePending brings the file's
    // count up to date.
    m.header.recordCount = static_cast<std::uint32_t>(n);
    // A block that has reached kBulkBytes is written at once. The record that crossed the limit
    // fits because of the room reserved above.
    if (m.pendingBytes >= dbf::kBulkBytes && !m.writePending()) [[unlikely]]
      return m.fail(dbf::kErrWrite, "d4append()");
  } else {
    std::vector<char>& out = m.appendBuffer;
    // Without bulk mode, each record is written with the end mark after it, then the count at byte
    // 4, so the file is complete after every append.
    out.assign(m.record.begin(), m.record.end());
    out.push_back(0x1A);
    std::uint64_t off = m.header.headerLength + std::uint64_t(n - 1) * rl;
    if (!dbf::writeFully(m.fd, off, out.data(), out.size()))
      return m.fail(dbf::kErrWrite, "d4append()");
    unsigned char cnt[4];
    dbf::putLe32(cnt, static_cast<std::uint32_t>(n));
    if (!dbf::writeFully(m.fd, 4, cnt, 4)) return m.fail(dbf::kErrWrite, "d4append()");
    m.header.recordCount = static_cast<std::uint32_t>(n);
  }
  ++m.changes;
  m.appending = false;
  m.changed = false;
  m.modified = true;
  m.recNo = n;
  m.eof = m.bof = false;
  // Tags hear of the new record only when some are open.
  return m.indexes.empty() ? 0 : m.tagsRecordWritten(n);
}

// A file being built appends most of its records into a block already begun
// that they do not fill, with no memo or tag to keep: whether the next one
// is such a record, which is then copied in a call small enough to save no
// registers; every other goes the general way, which does the same for it.
bool gathersAtOnce(const DataImpl& m) {
  // The sum must stay below kBulkBytes, so a record copied in here never makes the block due for
  // writing; the general way handles that record.
  return m.bulk && m.pendingBytes != 0 && m.pendingBytes + m.record.size() < dbf::kBulkBytes && !m.memo &&
         m.indexes.empty() && m.header.recordCount < 0x7FFFFFFFu;
}

// The record just copied into the gathered block is appended and current.
// `changes`: the changes it counts for (the append, and an assignment).
int gathered(DataImpl& m, int changes) {
  m.pendingBytes += m.record.size();
  // The count is raised in memory only; the file's count is written with the block.
  const long n = static_cast<long>(++m.header.recordCount);
  m.changes += static_cast<std::uint64_t>(changes);
  m.appending = false;
  m.changed = false;
  m.modified = true;
  m.recNo = n;
  m.eof = m.bof = false;
  return 0;
}

}  // namespace

int d4append(Data4* d) {
  if (!d) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  if (m.appending && gathersAtOnce(m)) [[likely]] {
    dbf::copyRecordBytes(m.pending.get() + m.pendingBytes, m.record.data(), m.record.size());
    return gathered(m, 1);
  }
  return appendTheGeneralWay(m);
}

// The bytes go straight into the gathered block (and the record buffer) when
// d4append would put them there at once; otherwise the three calls do it.
int d4appendRecord(Data4* d, const char* bytes) {
  if (!d || !bytes) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  // The fast path also needs no unsaved change to the current record, which d4appendStart would
  // have flushed. The bytes go to both the block and the record buffer, so the appended record
  // becomes current; two changes are counted, as for append plus assignment.
  if (!m.changed && !m.readOnly && gathersAtOnce(m)) [[likely]] {
    dbf::copyRecordBytes(m.pending.get() + m.pendingBytes, bytes, m.record.size());
    dbf::copyRecordBytes(m.record.data(), bytes, m.record.size());
    m.numbers.forget();
    return gathered(m, 2);
  }
  int rc = d4appendStart(d, 0);
  if (rc == 0) rc = d4assignRecord(d, bytes);
  // Each of the three calls checks and reports its own errors.
  return rc == 0 ? d4append(d) : rc;
}

namespace {
// A process-wide switch: while it is false, d4bulkAppend can only turn bulk mode off.
bool bulkAllowed = true;
}

void d4allowBulkAppend(bool allow) { bulkAllowed = allow; }

int d4bulkAppend(Data4* d, int on) {
  if (!d) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  m.bulk = on != 0 && bulkAllowed;
  // Turning bulk mode off writes whatever is gathered at once.
  if (!m.bulk && !m.writePending()) return m.fail(dbf::kErrWrite, "d4bulkAppend()");
  return 0;
}

int d4appendBlank(Data4* d) {
  int rc = d4appendStart(d, 0);
  if (rc < 0) return rc;
  // The result of d4blank is not checked: its one failure, a read-only file, has already been
  // refused by d4appendStart.
  d4blank(d);
  return d4append(d);
}

int d4pack(Data4* d) {
  if (!d) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  int rc = m.flush();
  if (rc < 0) return rc;
  // Keeps the records whose byte 0 is not '*'. The tags are rebuilt over the new file and the
  // first record is loaded; r4eof on an empty result still counts as success.
  rc = m.rewrite([](long, const char* rec) { return rec[0] != '*'; });
  if (rc < 0) return rc;
  rc = m.rebuildTags();
  if (rc < 0) return rc;
  rc = m.top();
  return rc < 0 ? rc : 0;
}

int d4zap(Data4* d, long first, long last) {
  if (!d) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  int rc = m.flush();
  if (rc < 0) return rc;
  // The range is clamped to the file: 0..100 on 50 records removes records 1 to 50. An empty range
  // returns 0 after the flush and does not move.
  first = std::max(first, 1L);
  last = std::min(last, m.count());
  if (first > last) return 0;
  rc = m.rewrite([first, last](long n, const char*) { return n < first || n > last; });
  if (rc < 0) return rc;
  rc = m.rebuildTags();
  if (rc < 0) return rc;
  rc = m.top();
  return rc < 0 ? rc : 0;
}

int d4changed(Data4* d, int flag) {
  if (!d) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  int old = m.changed ? 1 : 0;
  // A negative flag only asks. 0 clears the flag, while any positive value sets it and counts a
  // change; the old value is returned.
  if (flag >= 0) m.changed = flag != 0;
  if (flag > 0) ++m.changes;
  return old;
}

// The caller may change the buffer through the pointer, now or later: that
// counts as a change, and the file keeps no numbers read from the buffer
// from then on.
char* d4record(Data4* d) {
  if (!d) return nullptr;
  ++d->impl().changes;
  d->impl().numbers.disable();
  return d->impl().record.data();
}

const char* d4record(const Data4* d) { return d ? d->impl().record.data() : nullptr; }

int d4assignRecord(Data4* d, const char* bytes) {
  if (!d || !bytes) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  if (m.readOnly) return m.fail(dbf::kErrWrite, "d4assignRecord()", m.path.c_str(), "file is read only");
  if (!m.hasRecord()) return m.fail(dbf::kErrParameter, "d4assignRecord()", m.path.c_str(), "no current record");
  std::memmove(m.record.data(), bytes, m.record.size());  // bytes may be the buffer's own
  // Numbers kept from the old bytes no longer hold.
  m.numbers.forget();
  m.changed = true;
  ++m.changes;
  return 0;
}

int d4forEachRecord(Data4* d, const std::function<void(long rec, const char* bytes)>& fn) {
  if (!d) return dbf::kErrParameter;
  DataImpl& m = d->impl();
  // Changes to the current record are flushed first, so the scan sees them.
  const int rc = m.flush();
  if (rc < 0) return rc;
  return m.forEachRecordBytes(fn);
}

std::uint64_t d4changeCount(const Data4* d) { return d ? d->impl().changes : 0; }
int d4recWidth(const Data4* d) { return d ? static_cast<int>(d->impl().header.recordLength) : 0; }

std::uint64_t d4recOffset(const Data4* d, long rec) {
  if (!d) return 0;
  const DataImpl& m = d->impl();
  // Record 0 or below gives the offset of record 1. Example: a 97-byte header, 20-byte records and
  // rec 3 give 97 + 40 = 137.
  return m.header.headerLength + std::uint64_t(rec > 0 ? rec - 1 : 0) * m.header.recordLength;
}

int d4numFields(const Data4* d) { return d ? static_cast<int>(d->impl().visible.size()) : 0; }

// Field numbers count visible fields from 1. A name not found, or a null name, gives kErrFieldName
// with no report.
int d4fieldNumber(Data4* d, const char* name) {
  if (!d || !name) return dbf::kErrFieldName;
  DataImpl& m = d->impl();
  for (std::size_t j = 0; j < m.visible.size(); ++j)
    if (dbf::sameName(m.field(static_cast<int>(j)).name, name)) return static_cast<int>(j + 1);
  return dbf::kErrFieldName;
}

Field4* d4field(Data4* d, const char* name) {
  if (!d) return nullptr;
  int j = d4fieldNumber(d, name);
  if (j > 0) return d4fieldJ(d, j);
  DataImpl& m = d->impl();
  // The report depends on errFieldName; lookupField in the expression engine clears that switch so
  // it can report by itself.
  if (m.code->errFieldName) m.fail(dbf::kErrFieldName, name ? name : "", m.path.c_str());
  return nullptr;
}
