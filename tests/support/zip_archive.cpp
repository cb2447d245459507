/*
 * Builds zip archives in memory with libzip, and gathers a directory tree's files as entries for
 * them. makeZip adds every entry to an archive over an empty buffer source, closes the archive so
 * libzip writes it into that source, then reads the finished bytes back out. treeEntries reads
 * each regular file whole and sorts the pairs.
 */
#include "support/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

std::string makeZip(const ZipEntries& entries) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
  if (!za) throw std::runtime_error("zip_open_from_source");
  // zip_close frees the archive's source, so this extra reference keeps src alive for reading the
  // written bytes afterwards.
  zip_source_keep(src);
  for (const auto& [name, bytes] : entries) {
    // A name ending in '/' becomes a directory entry and its bytes are ignored.
    if (!name.empty() && name.back() == '/') {
      zip_dir_add(za, name.c_str(), ZIP_FL_ENC_RAW);
      continue;
    }
    // At least one byte, so an empty entry still gets a buffer of its own; libzip frees it, since
    // freep is 1.
    void* copy = std::malloc(bytes.size() ? bytes.size() : 1);
    std::memcpy(copy, bytes.data(), bytes.size());
    zip_source_t* s = zip_source_buffer(za, copy, bytes.size(), 1);
    zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
  }
  zip_close(za);
  zip_source_open(src);
  zip_source_seek(src, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(src);
  zip_source_seek(src, 0, SEEK_SET);
  std::string out(static_cast<std::size_t>(size), '\0');
  zip_source_read(src, out.data(), static_cast<zip_uint64_t>(size));
  zip_source_close(src);
  zip_source_free(src);
  zip_error_fini(&err);
  return out;
}

ZipEntries treeEntries(const std::string& dir, const std::string& prefix) {
  namespace fs = std::filesystem;
  ZipEntries out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    out.emplace_back(prefix + fs::relative(e.path(), dir).generic_string(),
                     std::string(std::istreambuf_iterator<char>(in), {}));
  }
  // Pairs sort by name, then by bytes, because the directory iterator's order is unspecified.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace testsupport
