/*
 * Splits a file into piece files across disks in one drive and joins such pieces back. Each piece
 * holds a fixed-size head (marker, piece number, data length, whole length and a random set id,
 * little-endian) followed by its share of the data. The last piece's number is the last-piece
 * value whatever disk it is on. fileToDisk::open must succeed before split, and diskToFile::open
 * before join; splitToDisks and joinFromDisks pair these calls. Output goes through os::AtomicFile
 * and is committed only after a piece, or the whole join, succeeds.
 */
#include "data/system/diskette.h"

#include "data/system/file_helpers.h"
#include "data/system/messages.h"
#include "data/system/meter.h"
#include "platform/os/atomic_file.h"
#include "platform/os/name_checks.h"
#include "platform/os/paths.h"
#include "platform/os/settings.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr char marker[] = "TUVO4";
constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
// A piece needs its head and at least one byte of data; free space below
// this is too little for a piece.
constexpr std::int64_t smallestPieceDisk = 35;

struct Head {
  int pieceNo = 0;
  std::int64_t dataLength = 0;
  std::int64_t totalLength = 0;
  int setId = 0;
};

void putLe(unsigned char* p, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t getLe(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return v;
}

std::array<unsigned char, diskette::headSize> packHead(const Head& h) {
  // The array starts zeroed, so the byte after the five-byte marker is the NUL that isPieceHead
  // compares, and the bytes up to offset 16 stay zero.
  std::array<unsigned char, diskette::headSize> b{};
  std::memcpy(b.data(), marker, sizeof marker - 1);
  // Fields sit at fixed offsets: the piece number in 2 bytes at 16, then data length at 18, total
  // length at 22 and set id at 26, 4 bytes each.
  putLe(b.data() + 16, static_cast<std::uint16_t>(h.pieceNo), 2);
  putLe(b.data() + 18, static_cast<std::uint32_t>(h.dataLength), 4);
  putLe(b.data() + 22, static_cast<std::uint32_t>(h.totalLength), 4);
  putLe(b.data() + 26, static_cast<std::uint32_t>(h.setId), 4);
  return b;
}

bool isPieceHead(const unsigned char* b) {
  return std::memcmp(b, marker, sizeof marker) == 0;  // "TUVO4" and its NUL
}

Head unpackHead(const unsigned char* b) {
  Head h;
  // The casts sign-extend, so a stored length above the int32 range reads back negative, which
  // join rejects.
  h.pieceNo = static_cast<std::int16_t>(getLe(b + 16, 2));
  h.dataLength = static_cast<std::int32_t>(getLe(b + 18, 4));
  h.totalLength = static_cast<std::int32_t>(getLe(b + 22, 4));
  h.setId = static_cast<std::int32_t>(getLe(b + 26, 4));
  return h;
}

// The piece file of a disk: "<letter>:<name>.<ext>" through the drive map.
std::optional<std::string> piecePath(char drive, const std::string& name, int diskNo) {
  std::string spelt = std::string(1, drive) + ":" + name + "." + diskette::pieceExtension(diskNo);
  auto p = os::nativePath(spelt);
  if (!p) return std::nullopt;
  return os::resolveCase(*p);
}

// The name of a path without directory and extension.
std::string baseName(const std::string& path) {
  std::string p = os::slashPath(path);
  // A drive prefix is dropped before the directory and the last extension: "A:/dir/report.dbf"
  // gives "report".
  if (p.size() >= 2 && p[1] == ':') p = p.substr(2);
  auto slash = p.find_last_of('/');
  if (slash != std::string::npos) p = p.substr(slash + 1);
  auto dot = p.find_last_of('.');
  if (dot != std::string::npos) p = p.substr(0, dot);
  return p;
}

QString insertDiskText(int diskNo, char drive) {
  return QStringLiteral("请插入第%1号软盘到%2驱动器中").arg(diskNo).arg(QChar(drive));
}
QString notThatDiskText(int diskNo) { return QStringLiteral("不是第%1号软盘").arg(diskNo); }

void tooManyDisks() {
  ui::errorBeep();
  showInfo(QStringLiteral("不能超过100片盘!"));
}

void failed(const QString& text) {
  ui::errorBeep();
  showInfo(text);
}

}  // namespace

std::string diskette::pieceExtension(int diskNo) {
  // Disk 1 gets PAK; later disks get P and two digits of (diskNo - 1) modulo 100, e.g. disk 2
  // gives P01 and disk 12 gives P11.
  if (diskNo <= 1) return "PAK";
  char buf[8];
  std::snprintf(buf, sizeof buf, "P%02d", (diskNo - 1) % 100);
  return buf;
}

int fileToDisk::open(const std::string& path, char drive) {
  // The random set id goes into every piece's head; join takes it from disk 1 and refuses later
  // pieces carrying another.
  setId = randomBelow(32767);
  driveLetter = drive;
  srcName = baseName(path);
  if (!os::isPlainName(srcName)) return 0;
  if (source.openReadOnly(path) != 0) return 0;
  totalLength = remaining = source.size();
  // The head stores lengths in four signed bytes, so a larger file could not be described.
  if (totalLength > int32Max) {
    failed(QStringLiteral("文件太大,不能拷贝到软盘!"));
    source.close();
    return 0;
  }
  return 1;
}

int fileToDisk::split() {
  std::unique_ptr<meter> progress;
  std::vector<char> block(diskette::blockSize);
  std::int64_t copied = 0;
  // Each turn fills one disk: asks for it, sizes the piece from its free space, writes head and
  // data, then moves to the next disk number.
  while (remaining != 0) {
    if (diskNo > diskette::lastPiece) {
      tooManyDisks();
      return 0;
    }
    std::int64_t free = 0;
    // The copy meter is closed while the operator is asked for a diskette,
    // so that it never covers the request; it comes back where it was.
    progress.reset();
    for (;;) {
      showInfo(insertDiskText(diskNo, driveLetter));
      // -1 from driveFree ends the split; space too small for a piece lets the operator try
      // another disk or stop.
      free = driveFree(driveLetter);
      if (free == -1) return 0;
      if (free >= smallestPieceDisk) break;
      ui::errorBeep();
      if (!askConfirm(QStringLiteral("磁盘空间不够,换另外的磁盘吗?"), QStringLiteral("换盘"),
                      QStringLiteral("终止")))
        return 0;
    }
    progress = std::make_unique<meter>(100, 120, 540, 300, QStringLiteral("正在向软盘拷贝文件..."),
                                       static_cast<double>(totalLength));
    // copied counts bytes of the whole file, so the new meter resumes where the one closed for the
    // prompt stood.
    if (copied > 0) progress->setPos(static_cast<double>(copied));
    bool last = false;
    pieceLength = free - 34;
    // When the rest plus a head fits in the free space this piece is the last. Otherwise, with
    // 1200 bytes free and 5000 remaining, the piece takes 1166 bytes (1200 - 34) and 3834 are left
    // for the next disk.
    if (remaining + diskette::headSize < free) {
      pieceLength = remaining;
      last = true;
    }
    pieceLength = std::min(pieceLength, remaining);
    if (!last && diskNo == diskette::lastPiece) {
      // Piece number 99 marks the last piece: a 99th piece that is not the
      // last would make a join stop with part of the file.
      tooManyDisks();
      return 0;
    }
    auto path = piecePath(driveLetter, srcName, diskNo);
    if (!path) return 0;
    os::AtomicFile piece(*path);
    if (!piece.open()) {
      failed(QStringLiteral("不能建立文件%1").arg(QString::fromStdString(*path)));
      return 0;
    }
    // The last piece is numbered lastPiece whatever disk it sits on; that number, not a count,
    // tells join to stop.
    Head h{last ? diskette::lastPiece : diskNo, pieceLength, totalLength, setId};
    auto head = packHead(h);
    bool ok = piece.write(std::string_view(reinterpret_cast<const char*>(head.data()), head.size()));
    std::int64_t left = pieceLength;
    while (ok && left > 0) {
      const std::int64_t n = std::min<std::int64_t>(left, diskette::blockSize);
      // A short read of the source fails the piece, which is then not committed.
      if (source.read(block.data(), n) != n) {
        ok = false;
        break;
      }
      ok = piece.write(std::string_view(block.data(), static_cast<std::size_t>(n)));
      left -= n;
      copied += n;
      progress->setPos(static_cast<double>(copied));
    }
    if (!ok || !piece.commit()) {
      failed(QStringLiteral("写软盘文件%1出错!").arg(QString::fromStdString(*path)));
      return 0;
    }
    ++diskNo;
    remaining -= pieceLength;
  }
  progress.reset();
  ui::errorBeep();
  showInfo(QStringLiteral("操作成功!"));
  return 1;
}

int diskToFile::open(const std::string& targetPath, const std::string& sourcePath) {
  const std::string src = os::slashPath(sourcePath);
  // The source must begin with a drive letter and colon; that letter is the drive asked for on
  // every disk, and the name without its extension names every piece file.
  if (src.size() < 3 || src[1] != ':') return 0;
  driveLetter = src[0];
  srcName = baseName(src);
  if (!os::isPlainName(srcName)) return 0;
  target = os::resolveCase(targetPath);
  // The target's directory must take a new file; the file itself is only
  // replaced once the join succeeds.
  os::AtomicFile probe(target);
  if (!probe.open()) return 0;
  probe.discard();
  return 1;
}

int diskToFile::join() {
  std::unique_ptr<meter> progress;
  os::AtomicFile out(target);
  if (!out.open()) return 0;
  std::vector<char> block(diskette::blockSize);
  joined = 0;
  // copy moves exactly length bytes from a piece into the output, counting them in joined, which
  // all pieces share.
  auto copy = [&](CFILE& from, std::int64_t length) {
    std::int64_t left = length;
    while (left > 0) {
      const std::int64_t n = std::min<std::int64_t>(left, diskette::blockSize);
      if (from.read(block.data(), n) != n) return false;  // a short read is an error
      if (!out.write(std::string_view(block.data(), static_cast<std::size_t>(n)))) return false;
      left -= n;
      joined += n;
      if (progress) progress->setPos(static_cast<double>(joined));
    }
    return true;
  };
  auto askAgain = [&](const QString& why) {
    return askConfirm(why, QStringLiteral("换盘"), QStringLiteral("终止")) == 1;
  };

  // diskNo only advances after a piece is fully copied; each rejected disk repeats the same number
  // once the operator agrees to try again.
  for (diskNo = 1;;) {
    if (diskNo > diskette::lastPiece) {
      tooManyDisks();
      return 0;
    }
    // As in the split: no meter over the request for the next diskette.
    progress.reset();
    showInfo(insertDiskText(diskNo, driveLetter));
    auto path = piecePath(driveLetter, srcName, diskNo);
    CFILE piece;
    // A missing piece file counts as the wrong disk.
    if (!path || piece.openReadOnly(*path) != 0) {
      if (!askAgain(notThatDiskText(diskNo))) return 0;
      continue;
    }
    const std::int64_t fileSize = piece.size();
    std::array<unsigned char, diskette::headSize> raw{};
    // fileSize is taken before the head read; the whole-file case below seeks back and copies all
    // of it from offset 0.
    const bool haveHead = piece.read(raw.data(), diskette::headSize) == diskette::headSize;
    if (!haveHead || !isPieceHead(raw.data())) {
      if (diskNo != 1) {
        // Pieces after the first always carry a head.
        if (!askAgain(notThatDiskText(diskNo))) return 0;
        continue;
      }
      // A first file without the marker is the whole file.
      piece.seek(0, 0);
      progress = std::make_unique<meter>(100, 120, 540, 300, QStringLiteral("正在连接文件..."),
                                         static_cast<double>(fileSize));
      if (!copy(piece, fileSize) || !out.commit()) {
        failed(QStringLiteral("读软盘文件出错!"));
        return 0;
      }
      return 1;
    }
    const Head h = unpackHead(raw.data());
    // A piece must bear this disk's number or the last-piece number; from disk 2 on it must also
    // carry disk 1's set id and total length.
    const bool numberFits = h.pieceNo == diskNo || h.pieceNo == diskette::lastPiece;
    const bool sameSet = diskNo == 1 || (h.setId == setId && h.totalLength == totalLength);
    if (!numberFits || !sameSet) {
      if (!askAgain(notThatDiskText(diskNo))) return 0;
      continue;
    }
    // Lengths must not be negative, the data must fit in the piece file after its head, and the
    // bytes joined so far plus this piece may not exceed the whole length.
    if (h.totalLength < 0 || h.dataLength < 0 || h.dataLength > fileSize - diskette::headSize ||
        joined + h.dataLength > h.totalLength) {
      failed(QStringLiteral("第%1号软盘上的文件已损坏!").arg(diskNo));
      // After the damage is reported the operator may insert another disk for the same number.
      if (!askAgain(notThatDiskText(diskNo))) return 0;
      continue;
    }
    // Disk 1 fixes the set id and whole length that later pieces are checked against.
    if (diskNo == 1) {
      setId = h.setId;
      totalLength = h.totalLength;
    }
    progress = std::make_unique<meter>(100, 120, 540, 300, QStringLiteral("正在连接文件..."),
                                       static_cast<double>(totalLength));
    if (joined > 0) progress->setPos(static_cast<double>(joined));
    if (!copy(piece, h.dataLength)) {
      failed(QStringLiteral("读软盘文件出错!"));
      return 0;
    }
    if (h.pieceNo == diskette::lastPiece) {
      // The last piece must bring the count to exactly the whole length; otherwise the output is
      // never committed.
      if (joined != totalLength) {
        failed(QStringLiteral("软盘上的文件不全,连接的长度与原文件不符!"));
        return 0;
      }
      if (!out.commit()) {
        failed(QStringLiteral("不能写文件%1").arg(QString::fromStdString(target)));
        return 0;
      }
      return 1;
    }
    ++diskNo;
  }
}

int splitToDisks(const std::string& path, char drive) {
  fileToDisk f;
  // A failed open returns here before any disk is asked for.
  if (!f.open(path, drive)) return 0;
  return f.split();
}

int joinFromDisks(const std::string& targetPath, const std::string& sourcePath) {
  diskToFile d;
  // join runs only once open has checked the source name and that the target's directory can take
  // a new file.
  if (!d.open(targetPath, sourcePath)) return 0;
  return d.join();
}
