#pragma once
// A file holder: opens an existing file, creates one, reads, writes and
// seeks by byte counts. Every operation on a holder that is not open does
// nothing and returns 0. The destructor closes the file.
#include <cstdint>
#include <string>

class CFILE {
 public:
  CFILE() = default;
  ~CFILE();
  CFILE(const CFILE&) = delete;
  CFILE& operator=(const CFILE&) = delete;

  // Opens an existing file for reading and writing (found without regard to
  // case) and denies writing to others while it is open: it holds an
  // exclusive advisory lock (flock) on the file, which every other writer that
  // asks for a lock sees. 0, or -1 when the file does not exist, cannot be
  // opened so, or is held so by another. The flags callers pass are not used.
  int open(const std::string& path, int flags1 = 0, int flags2 = 0, int flags3 = 0);
  // Opens an existing file for reading only; 0 or -1.
  int openReadOnly(const std::string& path);
  // Creates the file, truncating an existing one; 0, or -1 when it cannot be
  // created.
  int create(const std::string& path);
  // Bytes read or written (fewer at the end of the file or on an error).
  std::int64_t read(void* buffer, std::int64_t count);
  std::int64_t write(const void* buffer, std::int64_t count);
  // origin 0 from the start, 1 from the current position, 2 from the end;
  // the new position, or -1 when it cannot be reached.
  std::int64_t seek(std::int64_t offset, int origin);
  std::int64_t size() const;
  // Closes the file; 1 (0 when it was not open).
  int close();

  int state = -1;  // 0 open, -1 not open

 private:
  int fd_ = -1;
};
