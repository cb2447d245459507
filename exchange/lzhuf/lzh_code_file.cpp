/*
 * Compresses or expands one file: opens the input and an atomic output, feeds both to the LZHUF
 * codec through reader and writer callbacks, then commits the output or discards it and removes
 * any file of that name. Each failure shows one message and gives 0; success gives 1.
 */
#include "exchange/lzhuf/lzh_code_file.h"

#include "data/system/cfile.h"
#include "data/system/messages.h"
#include "data/system/meter.h"
#include "exchange/lzhuf/lzhuf.h"
#include "platform/os/atomic_file.h"
#include "platform/os/file_ops.h"
#include "platform/os/paths.h"
#include "platform/ui/message_seam.h"

#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

namespace {

void beepAndShow(const char* text) {
  ui::errorBeep();
  showInfo(QString::fromUtf8(text));
}

// Removes whatever the path names now, so no stale output outlives a failed run.
void removeOutput(const std::string& path) {
  // Nothing is removed when findExisting finds no file at the path.
  if (auto existing = os::findExisting(path)) os::removeFile(*existing);
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  auto pa = os::findExisting(a);
  auto pb = os::findExisting(b);
  // Both paths must exist; an equivalence test that fails sets ec and counts as different files.
  return pa && pb && std::filesystem::equivalent(*pa, *pb, ec);
}

}  // namespace

void lzhError(const char* text) { showInfo(QString::fromUtf8(text)); }

int lzhCodeFile(const std::string& inputPath, const std::string& outputPath, char mode) {
  // Any other mode gives 0 with no message and leaves the output untouched.
  if (mode != 'E' && mode != 'D') return 0;
  CFILE input;
  if (input.openReadOnly(inputPath) != 0) {
    beepAndShow("文件打开错!");
    removeOutput(outputPath);
    return 0;
  }
  os::AtomicFile output(outputPath);
  // The same file as input and output cannot be rewritten while it is read.
  if (sameFile(inputPath, outputPath) || !output.open()) {
    beepAndShow("文件创建错!");
    // When both paths name one file, that file is the input and must not be removed.
    if (!sameFile(inputPath, outputPath)) removeOutput(outputPath);
    return 0;
  }

  const lzh::Reader reader = [&input](std::uint8_t* buffer, std::size_t size) -> long long {
    const std::int64_t n = input.read(buffer, static_cast<std::int64_t>(size));
    // Any negative read count becomes -1, which the codec takes as a read error.
    return n < 0 ? -1 : n;
  };
  const lzh::Writer writer = [&output](const std::uint8_t* data, std::size_t size) {
    return output.write(std::string_view(reinterpret_cast<const char*>(data), size));
  };

  lzh::Result result;
  if (mode == 'E') {
    const std::int64_t length = input.size();
    auto progress = std::make_unique<meter>(0, 0, 0, 0, QString::fromUtf8("正在压缩文件..."),
                                            static_cast<double>(length));
    // A negative size is passed as length 0, for which the codec writes only the head and
    // succeeds.
    result = lzh::compress(reader, length < 0 ? 0 : static_cast<std::uint64_t>(length), writer,
                           [&progress](std::uint64_t count) { progress->setPos(static_cast<double>(count)); });
    // The meter is closed before the output is committed, whether or not compression succeeded.
    progress.reset();
  } else {
    result = lzh::expand(reader, writer);
  }
  input.close();

  // A failed commit after a good run is reported like any write failure.
  if (result == lzh::Result::ok && !output.commit()) result = lzh::Result::writeFailed;
  if (result == lzh::Result::ok) return 1;

  output.discard();
  removeOutput(outputPath);
  switch (result) {
    case lzh::Result::writeFailed:
      lzhError("Unable to write");
      break;
    case lzh::Result::readFailed:
    case lzh::Result::headMissing:
      lzhError("Unable to read");
      break;
    case lzh::Result::tooLong:
      beepAndShow("文件太大,不能压缩!");
      break;
    case lzh::Result::notOurs:
      beepAndShow("不是本系统的压缩包,不能解包!");
      break;
    case lzh::Result::damaged:
      beepAndShow("压缩包已损坏,不能解包!");
      break;
    case lzh::Result::ok:
      break;
  }
  return 0;
}
