#pragma once
// Memo files beside a data file: FoxPro FPT (read and written) and dBASE III /
// IV DBT (read only). Every memo pointer is checked against the file's size
// before anything is read, so a damaged pointer is refused, never followed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dbf/table_header.h"

namespace dbf {

class MemoFile {
 public:
  ~MemoFile();
  MemoFile(const MemoFile&) = delete;
  MemoFile& operator=(const MemoFile&) = delete;

  // Opens and checks the memo file. 0, or an error code with reason set.
  static int open(const std::string& path, MemoKind kind, bool readOnly,
                  std::unique_ptr<MemoFile>& out, std::string& reason);
  // Writes a new, empty FPT file (block size 64) to fd.
  static bool writeEmptyFpt(int fd);

  // The text of the memo starting at block (0: empty memo).
  int read(std::uint32_t block, std::string& text, std::string& reason) const;
  // Stores text, in place when it fits the blocks of oldBlock, else at the
  // end; newBlock receives the block to keep in the record (0 for an empty
  // text). Only FPT files are written.
  int write(std::uint32_t oldBlock, std::string_view text, std::uint32_t& newBlock);

  MemoKind kind() const { return kind_; }
  bool writable() const { return !readOnly_ && kind_ == MemoKind::Fpt; }

 private:
  MemoFile() = default;
  int fd_ = -1;
  MemoKind kind_ = MemoKind::Fpt;
  bool readOnly_ = false;
  std::uint32_t blockSize_ = 64;
  std::uint64_t fileSize_ = 0;
  std::uint32_t nextFree_ = 0;
};

}  // namespace dbf
