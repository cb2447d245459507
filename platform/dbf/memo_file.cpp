/*
 * Reads memo texts from FoxPro FPT and dBASE III/IV DBT memo files, and writes them to FPT files
 * only. open caches the file size, the next-free block and the block size from the header
 * (big-endian for FPT, little-endian for DBT). read and write check every block position against
 * that cached size before reading. write reuses a memo's old blocks when the new text needs no
 * more of them, and otherwise appends at the file's end, then updates the cached size and the
 * header's next-free block. The descriptor belongs to the object and is closed by the destructor.
 */
#include "platform/dbf/memo_file.h"
#include "platform/os/file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/dbf/byte_order.h"
#include "platform/dbf/codes.h"
#include "platform/dbf/file_io.h"

namespace dbf {

namespace {
// With 64-byte blocks, the 512-byte header fills blocks 0 to 7, so the first memo can start at
// block 8.
constexpr std::uint32_t kFptHeader = 512;
constexpr std::uint32_t kFptBlock = 64;
constexpr std::uint32_t kFptText = 1;
}  // namespace

MemoFile::~MemoFile() {
  if (fd_ >= 0) ::close(fd_);
}

int MemoFile::open(const std::string& path, MemoKind kind, bool readOnly,
                   std::unique_ptr<MemoFile>& out, std::string& reason) {
  int fd = os::openFile(path, readOnly ? O_RDONLY : O_RDWR);
  // When a writable open fails, the file is retried read-only and readOnly is set, so writable()
  // later refuses writes.
  if (fd < 0 && !readOnly) {
    fd = os::openFile(path, O_RDONLY);
    readOnly = true;
  }
  if (fd < 0) {
    reason = "memo file cannot be opened";
    return kErrOpen;
  }
  std::unique_ptr<MemoFile> m(new MemoFile);
  m->fd_ = fd;
  m->kind_ = kind;
  m->readOnly_ = readOnly;
  m->fileSize_ = fileSizeOf(fd);
  unsigned char head[32] = {};
  if (m->fileSize_ < 32 || !readFully(fd, 0, head, sizeof head)) {
    reason = "memo file header cut short";
    return kErrData;
  }
  if (kind == MemoKind::Fpt) {
    m->nextFree_ = getBe32(head);
    m->blockSize_ = getBe16(head + 6);
    // A block size of 0 would put every pointer at byte 0.
    if (m->blockSize_ == 0 || m->fileSize_ < kFptHeader) {
      reason = "memo file header damaged";
      return kErrData;
    }
  } else if (kind == MemoKind::Dbt4) {
    m->nextFree_ = getLe32(head);
    m->blockSize_ = getLe16(head + 20);
    // A dBASE IV header keeps its block size at offset 20, and 0 there means 512. dBASE III always
    // uses 512.
    if (m->blockSize_ == 0) m->blockSize_ = 512;
  } else {
    m->nextFree_ = getLe32(head);
    m->blockSize_ = 512;
  }
  out = std::move(m);
  return 0;
}

bool MemoFile::writeEmptyFpt(int fd) {
  std::vector<unsigned char> head(kFptHeader, 0);
  putBe32(head.data(), kFptHeader / kFptBlock);
  putBe16(head.data() + 6, kFptBlock);
  return writeFully(fd, 0, head.data(), head.size());
}

int MemoFile::read(std::uint32_t block, std::string& text, std::string& reason) const {
  text.clear();
  if (block == 0) return 0;
  // The product is taken in 64 bits so that a large block number cannot overflow: block 8 × 64 =
  // byte 512.
  std::uint64_t pos = static_cast<std::uint64_t>(block) * blockSize_;
  if (kind_ == MemoKind::Fpt) {
    // An FPT block starts with 8 bytes: a type word, then the text length (big-endian) at offset
    // 4.
    if (pos < kFptHeader || pos + 8 > fileSize_) {
      reason = "memo pointer past the end of the memo file";
      return kErrData;
    }
    unsigned char bh[8];
    if (!readFully(fd_, pos, bh, 8)) {
      reason = "memo block cannot be read";
      return kErrRead;
    }
    std::uint64_t len = getBe32(bh + 4);
    if (pos + 8 + len > fileSize_) {
      reason = "memo length past the end of the memo file";
      return kErrData;
    }
    text.resize(static_cast<std::size_t>(len));
    if (len && !readFully(fd_, pos + 8, text.data(), text.size())) {
      text.clear();
      reason = "memo block cannot be read";
      return kErrRead;
    }
    return 0;
  }
  // Block 0 of a DBT file is its header, so positions below one block are refused.
  if (pos >= fileSize_ || pos < blockSize_) {
    reason = "memo pointer past the end of the memo file";
    return kErrData;
  }
  if (kind_ == MemoKind::Dbt4) {
    unsigned char bh[8];
    // A dBASE IV block starts with FF FF 08 00 and a length that includes those 8 bytes. Without
    // that mark, the block is read the dBASE III way below.
    if (pos + 8 <= fileSize_ && readFully(fd_, pos, bh, 8) && bh[0] == 0xFF && bh[1] == 0xFF &&
        bh[2] == 0x08 && bh[3] == 0x00) {
      std::uint64_t len = getLe32(bh + 4);
      if (len < 8 || pos + len > fileSize_) {
        reason = "memo length past the end of the memo file";
        return kErrData;
      }
      text.resize(static_cast<std::size_t>(len - 8));
      if (!text.empty() && !readFully(fd_, pos + 8, text.data(), text.size())) {
        text.clear();
        reason = "memo block cannot be read";
        return kErrRead;
      }
      return 0;
    }
  }
  // dBASE III: the text runs to the first end mark (0x1A) or the end of the file.
  std::vector<char> buf(512);
  while (pos < fileSize_) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), fileSize_ - pos));
    if (!readFully(fd_, pos, buf.data(), n)) {
      text.clear();
      reason = "memo block cannot be read";
      return kErrRead;
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (buf[i] == 0x1A) {
        text.append(buf.data(), i);
        return 0;
      }
    }
    text.append(buf.data(), n);
    pos += n;
  }
  return 0;
}

int MemoFile::write(std::uint32_t oldBlock, std::string_view text, std::uint32_t& newBlock) {
  // DBT files and read-only files fail here.
  if (!writable()) return kErrWrite;
  if (text.empty()) {
    newBlock = 0;
    return 0;
  }
  const std::uint64_t bs = blockSize_;
  // Blocks are rounded up: a 100-byte text with 64-byte blocks needs (8 + 100 + 63) / 64 = 2
  // blocks, with the tail zero-filled.
  const std::uint64_t need = (8 + text.size() + bs - 1) / bs;
  std::vector<unsigned char> data(static_cast<std::size_t>(need * bs), 0);
  putBe32(data.data(), kFptText);
  putBe32(data.data() + 4, static_cast<std::uint32_t>(text.size()));
  std::copy(text.begin(), text.end(), data.begin() + 8);

  if (oldBlock != 0) {
    std::uint64_t pos = oldBlock * bs;
    unsigned char bh[8];
    if (pos >= kFptHeader && pos + 8 <= fileSize_ && readFully(fd_, pos, bh, 8)) {
      std::uint64_t oldLen = getBe32(bh + 4);
      std::uint64_t oldNeed = (8 + oldLen + bs - 1) / bs;
      // For example, an old 100-byte text held 2 blocks, so a new 120-byte text (also 2 blocks) is
      // written over it.
      if (pos + 8 + oldLen <= fileSize_ && need <= oldNeed) {
        // Fits where the old text was: write only the used bytes.
        std::size_t used = 8 + text.size();
        if (!writeFully(fd_, pos, data.data(), used)) return kErrWrite;
        newBlock = oldBlock;
        return 0;
      }
    }
  }
  // At the end of the file: never below what it already holds, and never
  // past it either, whatever the header's next-free block says (a damaged
  // one could send the text gigabytes out).
  std::uint64_t endBlock = (fileSize_ + bs - 1) / bs;
  // Even when the file ends inside the header, the text starts after it, at block 8 for 64-byte
  // blocks.
  std::uint64_t at = std::max<std::uint64_t>(endBlock, (kFptHeader + bs - 1) / bs);
  // Block numbers are kept in 32 bits, so a text ending past that range is refused.
  if (at + need > 0xFFFFFFFFull) return kErrWrite;
  if (!writeFully(fd_, at * bs, data.data(), data.size())) return kErrWrite;
  fileSize_ = std::max<std::uint64_t>(fileSize_, (at + need) * bs);
  nextFree_ = static_cast<std::uint32_t>(at + need);
  unsigned char nf[4];
  putBe32(nf, nextFree_);
  // Only the header's first 4 bytes, which hold the next-free block, are rewritten.
  if (!writeFully(fd_, 0, nf, 4)) return kErrWrite;
  newBlock = static_cast<std::uint32_t>(at);
  return 0;
}

}  // namespace dbf
