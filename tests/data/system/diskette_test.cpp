// Split and join over drive letters mapped to temporary directories, with
// small free-space figures so that a file spans several pieces.
#include "data/system/diskette.h"
#include "data/system/file_helpers.h"

#include "platform/os/settings.h"
#include "support/scripted_seam.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using testsupport::ScriptedSeam;
using testsupport::SeamEvent;

namespace {

// A missing file gives an empty string, which the tests use as "no piece".
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen());
  return s;
}
// Builds a little-endian 32-bit value from the 4 bytes at pos; the piece heads store their counts
// this way.
std::int32_t le32(const std::string& s, std::size_t pos) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[pos + i])) << (8 * i);
  return static_cast<std::int32_t>(v);
}
// Sign-extends through `int16_t`, so a stored 99 reads as 99.
int le16(const std::string& s, std::size_t pos) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(s[pos]) | (static_cast<unsigned char>(s[pos + 1]) << 8));
}
// Rewrites a head field in place; used to damage pieces.
void putLe32(std::string& s, std::size_t pos, std::int32_t v) {
  for (int i = 0; i < 4; ++i) s[pos + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
}

// A seam that records like ScriptedSeam and lets a test act when a question
// comes (the operator changing the diskette). It counts the requests for a
// diskette and the questions put while a meter is open (and would cover them).
class DiskSeam final : public ui::MessageSeam {
 public:
  // Every call is passed on to this recorder, so events, answers and meter positions come from it.
  ScriptedSeam rec;
  // Runs before the recorded answer is taken, so a test can put a file on the "diskette" before
  // the code looks again.
  std::function<void(const QString&)> onQuestion;
  // Counts diskette requests and questions shown while `rec.progressOpen > 0`.
  int askedUnderMeter = 0;
  void beep() override { rec.beep(); }
  void information(const QString& c, const QString& t) override {
    // Only messages starting with the diskette-request text count; other information shown under
    // the meter does not.
    if (t.startsWith(QStringLiteral("请插入")) && rec.progressOpen > 0) ++askedUnderMeter;
    rec.information(c, t);
  }
  bool question(const QString& c, const QString& t, const QString& a, const QString& b) override {
    if (rec.progressOpen > 0) ++askedUnderMeter;
    if (onQuestion) onQuestion(t);
    return rec.question(c, t, a, b);
  }
  void systemError(const QString& c, const QString& t) override { rec.systemError(c, t); }
  std::unique_ptr<ui::Progress> openProgress(const QString& c, long long m) override {
    return rec.openProgress(c, m);
  }
};

class Diskettes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    base = tmp.path().toStdString();
    // Points `XDG_CONFIG_HOME` into the temporary directory for the test's duration; `TearDown`
    // puts the old value back.
    oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(base + "/config"));
    std::filesystem::create_directories(base + "/floppy");
    std::filesystem::create_directories(base + "/work");
    ASSERT_TRUE(os::setDriveDirectory('A', base + "/floppy"));
    // Any letter but A answers -1; for A, the values in `freeScript` are used once each in order,
    // then `freeBytes` for every later query.
    setDriveFreeSource([this](char letter) -> std::int64_t {
      if (letter != 'A') return -1;
      if (!freeScript.empty()) {
        auto f = freeScript.front();
        freeScript.erase(freeScript.begin());
        return f;
      }
      return freeBytes;
    });
  }
  void TearDown() override {
    setDriveFreeSource(nullptr);
    qputenv("XDG_CONFIG_HOME", oldConfig);
  }
  std::string floppy(const std::string& name) const { return base + "/floppy/" + name; }
  std::string work(const std::string& name) const { return base + "/work/" + name; }

  QTemporaryDir tmp;
  std::string base;
  QByteArray oldConfig;
  // Large enough that the test files fit on one piece.
  std::int64_t freeBytes = 1457664;
  std::vector<std::int64_t> freeScript;
  DiskSeam seam;
  ui::ScopedSeam scoped{seam};
};

TEST(DisketteNames, PieceExtensions) {
  // Piece 1 is PAK; piece n ≥ 2 is P plus n - 1 in two digits, so piece 11 is P10 and piece 99 is
  // P98.
  const std::pair<int, const char*> cases[] = {{1, "PAK"}, {2, "P01"}, {10, "P09"}, {11, "P10"}, {99, "P98"}};
  for (auto [n, ext] : cases) EXPECT_EQ(diskette::pieceExtension(n), ext) << n;
}

TEST_F(Diskettes, OnePieceWhenTheFileFits) {
  const std::string data = randomBytes(10000, 1);
  writeAll(work("PACK.ZIP"), data);
  EXPECT_EQ(splitToDisks(work("PACK.ZIP"), 'A'), 1);
  const std::string piece = readAll(floppy("PACK.PAK"));
  // 30 head bytes plus 10000 data bytes; the head is followed directly by the data at offset 30.
  ASSERT_EQ(piece.size(), 10030u);
  EXPECT_EQ(piece.substr(0, 16), std::string("TUVO4") + std::string(11, '\0'));
  // Piece number 99 marks the last piece; offset 18 holds this piece's data length, 22 the file's
  // total length, and 26 a number shared by the pieces of one split.
  EXPECT_EQ(le16(piece, 16), 99);
  EXPECT_EQ(le32(piece, 18), 10000);
  EXPECT_EQ(le32(piece, 22), 10000);
  EXPECT_GE(le32(piece, 26), 0);
  EXPECT_LE(le32(piece, 26), 32766);
  EXPECT_EQ(piece.substr(30), data);
  EXPECT_FALSE(std::filesystem::exists(floppy("PACK.P01")));
  EXPECT_EQ(seam.rec.events.front().text, QStringLiteral("请插入第1号软盘到A驱动器中"));
  EXPECT_EQ(seam.rec.lastText(), QStringLiteral("操作成功!"));
  EXPECT_EQ(seam.rec.lastProgressCaption, QStringLiteral("正在向软盘拷贝文件..."));
  EXPECT_EQ(seam.rec.positions.back(), 10000);
}

TEST_F(Diskettes, SplitAndJoinOverSeveralPieces) {
  const std::string data = randomBytes(20000, 2);
  writeAll(work("PACK.ZIP"), data);
  // 8000 - 34 = 7966 data bytes fit in a piece, so 20000 splits as 7966, 7966 and 4068, numbered
  // 1, 2 and 99.
  freeBytes = 8000;  // 7966 bytes of data a piece
  EXPECT_EQ(splitToDisks(work("PACK.ZIP"), 'A'), 1);
  const std::string p1 = readAll(floppy("PACK.PAK"));
  const std::string p2 = readAll(floppy("PACK.P01"));
  const std::string p3 = readAll(floppy("PACK.P02"));
  EXPECT_EQ(le16(p1, 16), 1);
  EXPECT_EQ(le16(p2, 16), 2);
  EXPECT_EQ(le16(p3, 16), 99);
  EXPECT_EQ(le32(p1, 18), 7966);
  EXPECT_EQ(le32(p2, 18), 7966);
  EXPECT_EQ(le32(p3, 18), 20000 - 2 * 7966);
  EXPECT_EQ(le32(p1, 26), le32(p3, 26));
  EXPECT_EQ(seam.rec.count(SeamEvent::Information), 4);  // three disks and the success
  // The meter opens again for every diskette, is set to what was copied
  // before and goes on from there.
  EXPECT_EQ(seam.rec.positions, (std::vector<long long>{0, 7966, 0, 7966, 2 * 7966, 0, 2 * 7966, 20000}));
  EXPECT_EQ(seam.askedUnderMeter, 0);

  seam.rec.events.clear();
  seam.rec.positions.clear();
  // The source is named with the original extension; joining looks for the PAK and Pnn pieces of
  // that name on A.
  EXPECT_EQ(joinFromDisks(work("BACK.ZIP"), "A:\\PACK.ZIP"), 1);
  EXPECT_EQ(readAll(work("BACK.ZIP")), data);
  EXPECT_EQ(seam.rec.lastProgressCaption, QStringLiteral("正在连接文件..."));
  EXPECT_EQ(seam.rec.lastProgressMaximum, 20000);
  EXPECT_EQ(seam.rec.count(SeamEvent::Question), 0);
  EXPECT_EQ(seam.rec.positions.back(), 20000);
  EXPECT_EQ(seam.askedUnderMeter, 0);
}

TEST_F(Diskettes, FreeSpaceOfExactlyRemainingPlusHeadIsNotEnough) {
  const std::string data = randomBytes(1000, 3);
  writeAll(work("F.DAT"), data);
  // 1030 is exactly 1000 data plus the 30-byte head, but a piece takes only 1030 - 34 = 996 bytes,
  // so 4 bytes go to a second piece.
  freeScript = {1030};  // then plenty
  EXPECT_EQ(splitToDisks(work("F.DAT"), 'A'), 1);
  const std::string p1 = readAll(floppy("F.PAK"));
  EXPECT_EQ(le16(p1, 16), 1);
  EXPECT_EQ(le32(p1, 18), 1030 - 34);
  const std::string p2 = readAll(floppy("F.P01"));
  EXPECT_EQ(le16(p2, 16), 99);
  EXPECT_EQ(le32(p2, 18), 1000 - (1030 - 34));
  EXPECT_EQ(joinFromDisks(work("G.DAT"), "A:F.DAT"), 1);
  EXPECT_EQ(readAll(work("G.DAT")), data);
}

TEST_F(Diskettes, SplitStopsOnFullOrMissingDisks) {
  writeAll(work("F.DAT"), randomBytes(500, 4));
  // A full disk, then one too small for a piece head: each asks to change
  // the disk; the operator changes once and then stops.
  freeScript = {0, 20};
  seam.rec.answers = {true, false};
  EXPECT_EQ(splitToDisks(work("F.DAT"), 'A'), 0);
  EXPECT_EQ(seam.rec.count(SeamEvent::Question), 2);
  EXPECT_EQ(seam.rec.events.back().text, QStringLiteral("磁盘空间不够,换另外的磁盘吗?"));
  EXPECT_FALSE(std::filesystem::exists(floppy("F.PAK")));

  // Changing the disk goes on with the next one.
  seam.rec.events.clear();
  freeScript = {0};
  seam.rec.answers = {true};
  EXPECT_EQ(splitToDisks(work("F.DAT"), 'A'), 1);
  // After one disk change, plenty of space is left: 500 data plus a 30-byte head.
  EXPECT_EQ(readAll(floppy("F.PAK")).size(), 530u);

  // A drive that does not exist stops without a message.
  seam.rec.events.clear();
  // The free-space source gives -1 for B, and the split stops without asking.
  EXPECT_EQ(splitToDisks(work("F.DAT"), 'B'), 0);
  EXPECT_EQ(seam.rec.count(SeamEvent::Question), 0);
  EXPECT_NE(seam.rec.lastText(), QStringLiteral("操作成功!"));
  // A missing source does nothing.
  EXPECT_EQ(splitToDisks(work("NONE.DAT"), 'A'), 0);
}

TEST_F(Diskettes, SplitNeedingMoreThanNinetyNinePiecesIsRefused) {
  writeAll(work("BIG.DAT"), randomBytes(2000, 5));
  // 40 - 34 = 6 data bytes a piece; 2000 / 6 rounds up to 334.
  freeBytes = 40;  // 6 bytes a piece: 334 pieces would be needed
  EXPECT_EQ(splitToDisks(work("BIG.DAT"), 'A'), 0);
  EXPECT_EQ(seam.rec.lastText(), QStringLiteral("不能超过100片盘!"));
  // Pieces 1-98 are written, and the split stops before writing a piece numbered 99.
  EXPECT_TRUE(std::filesystem::exists(floppy("BIG.P97")));  // piece 98
  EXPECT_FALSE(std::filesystem::exists(floppy("BIG.P98")));  // no piece claims to be the last
  for (int n = 0; n < 3; ++n) EXPECT_NE(seam.rec.events[seam.rec.events.size() - 1 - n].text,
                                        QStringLiteral("操作成功!"));
}

TEST_F(Diskettes, FirstFileWithoutMarkerIsTheWholeFile) {
  // A first piece without the marker is copied as it stands.
  writeAll(floppy("PLAIN.PAK"), "no head here, just data");
  EXPECT_EQ(joinFromDisks(work("OUT.DAT"), "A:PLAIN.ZIP"), 1);
  EXPECT_EQ(readAll(work("OUT.DAT")), "no head here, just data");
}

TEST_F(Diskettes, ChangingToTheRightDiskGoesOn) {
  const std::string data = randomBytes(3000, 6);
  writeAll(work("PACK.ZIP"), data);
  freeBytes = 1100;
  ASSERT_EQ(splitToDisks(work("PACK.ZIP"), 'A'), 1);
  // Piece 2 is missing until the operator "changes the disk".
  std::filesystem::rename(floppy("PACK.P01"), base + "/P01");
  seam.onQuestion = [this](const QString&) { std::filesystem::rename(base + "/P01", floppy("PACK.P01")); };
  seam.rec.events.clear();
  EXPECT_EQ(joinFromDisks(work("OUT.ZIP"), "A:PACK.ZIP"), 1);
  EXPECT_EQ(readAll(work("OUT.ZIP")), data);
  EXPECT_EQ(seam.rec.count(SeamEvent::Question), 1);
  EXPECT_EQ(seam.askedUnderMeter, 0);
}

// A wrong or missing piece is refused and the target keeps its old content.
TEST_F(Diskettes, WrongPiecesLeaveTheTargetUntouched) {
  const std::string data = randomBytes(3000, 7);
  writeAll(work("PACK.ZIP"), data);
  freeBytes = 1100;  // pieces PAK, P01 (1066 bytes each) and P02 (868, last)
  ASSERT_EQ(splitToDisks(work("PACK.ZIP"), 'A'), 1);
  const std::string good[] = {readAll(floppy("PACK.PAK")), readAll(floppy("PACK.P01")),
                              readAll(floppy("PACK.P02"))};
  const char* names[] = {"PACK.PAK", "PACK.P01", "PACK.P02"};

  struct Case {
    const char* name;
    std::function<void(std::string (&)[3])> damage;
    bool questionAsked;
  };
  // Each case damages one piece set: the id XOR 1 imitates another split, 2999 contradicts the
  // total, and byte 16 set to 3 gives the wrong piece number.
  const Case cases[] = {
      {"piece 2 missing", [](std::string (&p)[3]) { p[1].clear(); }, true},
      {"piece 2 from another split", [](std::string (&p)[3]) { putLe32(p[1], 26, le32(p[1], 26) ^ 1); }, true},
      {"piece 2 carries another total",
       [](std::string (&p)[3]) { putLe32(p[1], 22, 2999); }, true},
      {"piece 3 where piece 2 belongs", [](std::string (&p)[3]) { p[1] = p[2]; p[1][16] = 3; }, true},
      {"last piece in place of piece 2",
       [](std::string (&p)[3]) { p[1] = p[2]; }, false},  // joined length falls short of the total
      {"piece 2 cut short", [](std::string (&p)[3]) { p[1].resize(p[1].size() - 10); }, true},
      {"piece 2 shorter than a head", [](std::string (&p)[3]) { p[1].resize(12); }, true},
      {"piece 1 claims more than the total",
       [](std::string (&p)[3]) { putLe32(p[0], 18, 5000); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pieces[3] = {good[0], good[1], good[2]};
    c.damage(pieces);
    for (int i = 0; i < 3; ++i) {
      std::filesystem::remove(floppy(names[i]));
      if (!pieces[i].empty()) writeAll(floppy(names[i]), pieces[i]);
    }
    // Prefilled so that a refused join can be checked not to change the target.
    writeAll(work("OUT.ZIP"), "OLD");
    seam.rec.events.clear();
    seam.rec.answers = {false};  // 终止 at any question
    EXPECT_EQ(joinFromDisks(work("OUT.ZIP"), "A:PACK.ZIP"), 0);
    EXPECT_EQ(readAll(work("OUT.ZIP")), "OLD");
    EXPECT_EQ(seam.rec.count(SeamEvent::Question) > 0, c.questionAsked);
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(base + "/work")) files += e.is_regular_file();
    // Only PACK.ZIP and OUT.ZIP may remain in the work directory.
    EXPECT_EQ(files, 2);  // no temporary file left beside the target
  }
}

}  // namespace
