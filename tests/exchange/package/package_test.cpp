/*
 * Tests the package image end to end: PackageWriter lays members back to back from offset 0, then
 * one 76-byte directory entry per member, then a 423-byte trailer, and PackageReader and
 * parsePackageImage read that layout back. buildPackageImage is run on a demo installation to
 * check which source files become which members, how the unit register fills the trailer, and
 * where the 1023-entry directory limit stops the build. Damaged or hostile images must be refused
 * before anything is extracted, a directory rewrite must be whole even under injected faults, and
 * work files must vanish with their owner. Every fixture has its own temporary directory and a
 * scripted seam that records the messages and beeps the code under test produces.
 */
#include "exchange/lzhuf/lzh_code_file.h"
#include "exchange/package/pack_entry.h"
#include "exchange/package/package_build.h"
#include "exchange/package/package_kinds.h"
#include "exchange/package/package_reader.h"
#include "exchange/package/package_writer.h"
#include "exchange/package/work_file.h"
#include "platform/text/gb2312.h"
#include "support/dbf_peer_read.h"
#include "support/dbf_tables.h"
#include "support/fault_runs.h"
#include "support/demo/demo_installation.h"
#include "support/scripted_seam.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using package::Kind;
using package::PackageReader;
using package::TableListRow;
using testsupport::DbfField;
using testsupport::ScriptedSeam;
using testsupport::SeamEvent;

// Converts a UTF-8 literal to the GB2312 bytes that the package slots hold, so every Chinese text
// is compared in that encoding; value() takes the encoded result as given.
std::string gb(const char* utf8) { return text::encode(QString::fromUtf8(utf8)).value(); }

std::string readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void writeAll(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads a little-endian 32-bit value by walking from the highest byte down and shifting each one
// in; for example, bytes 2C 01 00 00 give 0x12C = 300.
std::uint32_t le32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

// A fixed-width slot is cut at its first zero byte; a slot with no zero byte is returned at its
// full width.
std::string field(const std::string& s, std::size_t at, std::size_t width) {
  const std::string raw = s.substr(at, width);
  return raw.substr(0, raw.find('\0'));
}

// Each test gets a fresh temporary directory, and scoped routes the code's messages, beeps and
// progress to seam for as long as the fixture lives.
class PackageTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return tmp.path().toStdString() + "/" + name; }
  QTemporaryDir tmp;
  ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
};

// The layout of an image, byte for byte: members back to back from 0, the
// 76-byte entries, the 423-byte trailer at the end.
TEST_F(PackageTest, ImageLayoutFollowsTheMemberSizes) {
  // The sizes 300, 1000 and 500 put the members at offsets 0, 300 and 1300, so the directory
  // starts at 1800.
  writeAll(path("TL"), std::string(300, 'L'));
  writeAll(path("M"), std::string(1000, 'M'));
  writeAll(path("M1"), std::string(500, 'N'));
  PackageWriter w(path("LZ.TMP"));
  ASSERT_TRUE(w.create());
  packEntry list;
  list.memberName = "TABLIST.DBF";
  ASSERT_EQ(w.addMember(list, path("TL"), false), PackageWriter::Added::added);
  // The fields in order are table code, year, period, member name, offset, length and table name;
  // the writer supplies offset and length itself, as the checks at 726 and 727 show.
  packEntry e{"C10101", "2002", "03", "MDATA.DBF", 0, 0, gb("工业企业生产情况季报")};
  ASSERT_EQ(w.addMember(e, path("M")), PackageWriter::Added::added);
  e.memberName = "MDATA1.DBF";
  ASSERT_EQ(w.addMember(e, path("M1")), PackageWriter::Added::added);
  packTrailer t;
  t.kind = package::kindText(Kind::standard);
  t.unitCode = "110000000";
  t.unitName = gb("北京市统计局");
  ASSERT_TRUE(w.finish(t));

  const std::string img = readAll(path("LZ.TMP"));
  // 1800 bytes of members + 3 × 76 bytes of entries (228) = 2028 where the trailer starts, + 423 =
  // 2451.
  ASSERT_EQ(img.size(), 2451u);
  EXPECT_EQ(img.substr(0, 300), std::string(300, 'L'));
  EXPECT_EQ(img.substr(300, 1000), std::string(1000, 'M'));
  EXPECT_EQ(img.substr(1300, 500), std::string(500, 'N'));
  // Directory at 1800: entry fields at 0, 7, 12, 15, 27, 31, 35.
  const std::size_t e0 = 1800, e1 = 1876, e2 = 1952, tr = 2028;
  EXPECT_EQ(field(img, e0, 7), "");
  EXPECT_EQ(field(img, e0 + 15, 12), "TABLIST.DBF");
  EXPECT_EQ(le32(img, e0 + 27), 0u);
  EXPECT_EQ(le32(img, e0 + 31), 300u);
  EXPECT_EQ(field(img, e1, 7), "C10101");
  EXPECT_EQ(field(img, e1 + 7, 5), "2002");
  EXPECT_EQ(field(img, e1 + 12, 3), "03");
  EXPECT_EQ(field(img, e1 + 15, 12), "MDATA.DBF");
  EXPECT_EQ(le32(img, e1 + 27), 300u);
  EXPECT_EQ(le32(img, e1 + 31), 1000u);
  EXPECT_EQ(field(img, e1 + 35, 41), gb("工业企业生产情况季报"));
  EXPECT_EQ(field(img, e2 + 15, 12), "MDATA1.DBF");
  EXPECT_EQ(le32(img, e2 + 27), 1300u);
  EXPECT_EQ(le32(img, e2 + 31), 500u);
  // Unused bytes of a width are zero.
  EXPECT_EQ(img.substr(e1 + 15 + 9, 3), std::string(3, '\0'));
  // Trailer: kind 256, count 3, version 1, unit code at 260, name at 270.
  EXPECT_EQ(field(img, tr, 256), gb("标准数据包"));
  // The count is a 16-bit little-endian value at 256..257, so 3 entries give the bytes 3, 0; the
  // writer puts 1 in the version byte at 258 without being told to.
  EXPECT_EQ(static_cast<unsigned char>(img[tr + 256]), 3);
  EXPECT_EQ(img[tr + 257], 0);
  EXPECT_EQ(img[tr + 258], 1);
  EXPECT_EQ(field(img, tr + 260, 10), "110000000");
  EXPECT_EQ(field(img, tr + 270, 41), gb("北京市统计局"));
  // Everything after the 41-byte unit name (270..310) stays zero, because no other unit slot was
  // set.
  EXPECT_EQ(img.substr(tr + 311), std::string(423 - 311, '\0'));

  PackageReader r;
  ASSERT_TRUE(r.open(path("LZ.TMP")));
  ASSERT_EQ(r.entries().size(), 3u);
  // The reader reports the offsets exactly as the writer stored them.
  EXPECT_EQ(r.entries()[2].offset, 1300);
  EXPECT_EQ(r.trailer().kind, gb("标准数据包"));
}

// Texts longer than their slot are cut to the slot less one byte, never
// inside a double-byte character; the version is not looked at.
TEST_F(PackageTest, LongTextsAreCutAndTheVersionIsIgnored) {
  packTrailer t;
  t.kind = "X";
  t.count = 1;
  t.version = 7;
  // 23 characters of two bytes each make 46 bytes; the 41-byte slot keeps 40, which is 20 whole
  // characters.
  t.unitName = gb("一二三四五六七八九十一二三四五六七八九十一二三");  // 46 bytes
  // 16 letters come back as 12, so the contact slot is 13 bytes wide, with one byte kept for the
  // terminator.
  t.contact = "ABCDEFGHIJKLMNOP";
  std::uint8_t bytes[package::trailerSize];
  package::writeTrailer(t, bytes);
  // Version 7 comes back as written, which shows the reader does not check the version.
  const packTrailer back = package::readTrailer(bytes);
  EXPECT_EQ(back.unitName, gb("一二三四五六七八九十一二三四五六七八九十"));  // 40 bytes
  EXPECT_EQ(back.contact, "ABCDEFGHIJKL");
  EXPECT_EQ(back.version, 7);
  EXPECT_EQ(back.count, 1);
}

struct DemoPackage {
  std::string root;
  std::vector<TableListRow> rows;
};

// The demo installation with period data files: C10101 quarters 1 and 2 and
// A20101's year hold the upward report and the direct-report stores; the
// twin files are missing for C10101 quarter 2.
class DemoPackageTest : public PackageTest {
 protected:
  // Builds the demo installation, then fills period directories laid out as year/table code/period
  // beneath it.
  void SetUp() override {
    root = path("inst");
    ASSERT_TRUE(testsupport::writeDemoInstallation(root));
    const std::vector<DbfField> report = {{"H1", 'N', 12, 2}, {"H2", 'N', 12, 2}, {"H3", 'C', 20}};
    const std::vector<DbfField> store = {{"PARENT", 'C', 9}, {"MA01", 'C', 9}, {"H1", 'N', 12, 2}};
    // Writes the report file and the two store files; with twins set it also writes their copies
    // with the suffix 1. Each package kind takes its members from a different pair of these files.
    auto fill = [&](const std::string& dir, bool twins, int rows) {
      std::vector<std::vector<std::string>> data, supp;
      for (int i = 0; i < rows; ++i) {
        data.push_back({std::to_string(i * 3 + 1), std::to_string(i * 7), gb("合计")});
        supp.push_back({"110000000", "1100000" + std::to_string(10 + i), std::to_string(i)});
      }
      testsupport::writeDbf(dir + "REPORT.DBF", report, data);
      testsupport::writeDbf(dir + "SDC.DBF", store, supp);
      testsupport::writeDbf(dir + "MDC.DBF", store, supp);
      if (twins) {
        testsupport::writeDbf(dir + "REPORT1.DBF", report, data);
        testsupport::writeDbf(dir + "SDC1.DBF", store, supp);
        testsupport::writeDbf(dir + "MDC1.DBF", store, supp);
      }
    };
    // The row counts differ (40, 3 and 400), so the members differ in size and a wrong offset
    // would show.
    fill(root + "/2002/C10101/01/", true, 40);
    fill(root + "/2002/C10101/02/", false, 3);
    fill(root + "/2002/A20101/01/", true, 400);
    // The fields in order are table code, table name, period name, year and period. A20101's name
    // carries trailing blanks, which must not reach its directory entry (see 847).
    rows = {{"C10101", gb("工业企业生产情况季报"), gb("一季"), "2002", "01"},
            {"C10101", gb("工业企业生产情况季报"), gb("二季"), "2002", "02"},
            {"A20101", gb("统计单位基本情况年报  "), gb("全年"), "2002", "01"}};
  }
  std::string root;
  std::vector<TableListRow> rows;
};

TEST_F(DemoPackageTest, EveryBuiltKindReadsBackWithItsMembers) {
  // The three kinds that buildPackageImage produces, each built into the same image path in turn.
  const Kind kinds[] = {Kind::standard, Kind::baseDirect, Kind::compDirect};
  for (Kind kind : kinds) {
    const auto& info = package::kindInfo(kind);
    SCOPED_TRACE(info.text);
    const std::string image = path("LZ.TMP");
    ASSERT_EQ(package::buildPackageImage(kind, rows, root, path("TL.dbf"), image),
              package::BuildResult::built);
    EXPECT_EQ(seam.count(SeamEvent::Information), 0);

    PackageReader r;
    ASSERT_TRUE(r.open(image));
    EXPECT_EQ(package::kindOfText(r.trailer().kind), kind);
    EXPECT_EQ(r.trailer().unitCode, "110000000");
    EXPECT_EQ(r.trailer().level, "B");
    // The unit name is stored without surrounding blanks.
    EXPECT_EQ(r.trailer().unitName, text::trim(r.trailer().unitName));
    // Entry 0 the table list; then 2 + 1 + 2 data members.
    const auto& e = r.entries();
    // The list, then C10101 quarter 1 with its data and twin, quarter 2 with its data alone (its
    // twin files are missing), and A20101 with its data and twin.
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(r.trailer().count, 6);
    EXPECT_EQ(e[0].memberName, "TABLIST.DBF");
    EXPECT_EQ(e[0].tableCode, "");
    EXPECT_EQ(e[0].offset, 0);
    const char* names[] = {info.dataMember, info.twinMember, info.dataMember, info.dataMember,
                           info.twinMember};
    const char* sources[] = {"C10101/01/", "C10101/01/", "C10101/02/", "A20101/01/", "A20101/01/"};
    for (std::size_t i = 1; i < e.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(e[i].memberName, names[i - 1]);
      // Members follow one another with no gap: each offset is the previous offset plus the
      // previous length.
      EXPECT_EQ(e[i].offset, e[i - 1].offset + e[i - 1].length);
      EXPECT_EQ(e[i].year, "2002");
      // Entries 2 and 5 are the twin members, so their source is the kind's twin file.
      const std::string source = root + "/2002/" + sources[i - 1] +
                                 (i == 2 || i == 5 ? info.sourceTwin : info.sourceFile);
      ASSERT_TRUE(r.extract(i, path("FCOL.DBF")));
      EXPECT_TRUE(readAll(path("FCOL.DBF")) == readAll(source));
    }
    EXPECT_EQ(e[3].period, "02");
    EXPECT_EQ(e[4].tableCode, "A20101");
    EXPECT_EQ(e[4].tableName, gb("统计单位基本情况年报"));

    // The table list member is a DBF with the five fields and the rows.
    ASSERT_TRUE(r.extract(0, path("TLL.DBF")));
    const auto list = testsupport::readDbf(path("TLL.DBF"));
    ASSERT_EQ(list.size(), 3u);
    // The table name is padded with blanks to its 34-byte field width.
    EXPECT_EQ(list[1].values, (std::vector<std::string>{"C10101", text::padRight(gb("工业企业生产情况季报"), 34),
                                                        gb("二季"), "2002", "02"}));

    // The image survives compression and expansion unchanged.
    ASSERT_EQ(lzhCodeFile(image, path("OUT.PAK"), 'E'), 1);
    ASSERT_EQ(lzhCodeFile(path("OUT.PAK"), path("BACK.TMP"), 'D'), 1);
    EXPECT_TRUE(readAll(path("BACK.TMP")) == readAll(image));
  }
}

// Opens the list file with the DBF library directly, so the field names (in GB2312) and widths are
// checked as another program would see them.
TEST_F(DemoPackageTest, TableListFieldsAreTheChoiceListFields) {
  ASSERT_TRUE(package::writeTableList(path("TL.dbf"), rows));
  Code4 settings;
  Data4* d = d4open(settings, path("TL.dbf").c_str());
  ASSERT_NE(d, nullptr);
  const char* names[] = {"表号", "表名", "期别", "年份", "期"};
  const int widths[] = {6, 34, 4, 4, 2};
  ASSERT_EQ(d4numFields(d), 5);
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(std::string(f4name(d4fieldJ(d, j + 1))), gb(names[j]));
    EXPECT_EQ(d4fieldJ(d, j + 1)->len(), widths[j]);
  }
  d4close(d);
}

// The demo's unit record, as another reader sees it, lands in the unit
// slots of the trailer: address in the address, postcode in the postcode.
TEST_F(DemoPackageTest, TheDemoRegisterFillsTheUnitSlotsItIsMeantFor) {
  // The register is read by an independent reader, which gives nine fields whose fifth and sixth
  // are ADDRESS and POSTCODE.
  const testsupport::PeerTable reg = testsupport::peerRead(root + "/BIN/REG.DBF");
  ASSERT_EQ(reg.fields.size(), 9u);
  EXPECT_EQ(reg.fields[4], "ADDRESS");
  EXPECT_EQ(reg.fields[5], "POSTCODE");
  ASSERT_EQ(reg.records.size(), 1u);
  const auto& unit = reg.records[0];
  ASSERT_EQ(package::buildPackageImage(Kind::standard, rows, root, path("TL.dbf"), path("LZ.TMP")),
            package::BuildResult::built);
  PackageReader r;
  ASSERT_TRUE(r.open(path("LZ.TMP")));
  const packTrailer& t = r.trailer();
  // The j-th trailer slot must match the j-th register field, once decoded and trimmed, so any
  // shift in the order shows up as a mismatch.
  const std::pair<const char*, const std::string*> unitSlots[] = {
      {"unit code", &t.unitCode}, {"unit name", &t.unitName}, {"level", &t.level},
      {"field 4", &t.field4},     {"address", &t.address},    {"postcode", &t.postcode},
      {"phone", &t.phone},        {"fax", &t.fax},            {"contact", &t.contact}};
  for (std::size_t j = 0; j < 9; ++j)
    EXPECT_EQ(text::decode(text::trim(*unitSlots[j].second)).toStdString(), unit[j]) << unitSlots[j].first;
  EXPECT_EQ(t.postcode.substr(0, 6), "100001");
  EXPECT_EQ(text::decode(text::trim(t.address)), QStringLiteral("示范市人民路1号"));
}

TEST_F(DemoPackageTest, RegistrationWithFewerOrMoreFieldsThanNine) {
  // With only three fields, the first fills the unit code, the second the unit name ("  天津  " is
  // trimmed to 天津) and the third the level, which lands at trailer byte 311.
  testsupport::writeDbf(root + "/BIN/REG.DBF", {{"A", 'C', 9}, {"B", 'C', 30}, {"C", 'C', 1}},
                        {{"120000000", gb("  天津  "), "C"}});
  ASSERT_EQ(package::buildPackageImage(Kind::standard, rows, root, path("TL.dbf"), path("LZ.TMP")),
            package::BuildResult::built);
  std::string img = readAll(path("LZ.TMP"));
  const std::size_t tr = img.size() - 423;
  EXPECT_EQ(field(img, tr + 270, 41), gb("天津"));
  // Byte 311 holds the level 'C'; from 313 on everything is zero, because the register has no
  // fourth field.
  EXPECT_EQ(img.substr(tr + 313), std::string(423 - 313, '\0'));

  std::vector<DbfField> ten;
  std::vector<std::string> values;
  for (int i = 1; i <= 10; ++i) {
    ten.push_back({"F" + std::to_string(i), 'C', 5});
    values.push_back("V" + std::to_string(i));
  }
  // With ten fields, the unit code and the contact keep the blanks of their 5-byte fields, while
  // the unit name is trimmed.
  testsupport::writeDbf(root + "/BIN/REG.DBF", ten, {values});
  ASSERT_EQ(package::buildPackageImage(Kind::standard, rows, root, path("TL.dbf"), path("LZ.TMP")),
            package::BuildResult::built);
  PackageReader r;
  ASSERT_TRUE(r.open(path("LZ.TMP")));
  EXPECT_EQ(r.trailer().unitCode, "V1   ");  // full width with its blanks
  EXPECT_EQ(r.trailer().unitName, "V2");     // trimmed
  EXPECT_EQ(r.trailer().contact, "V9   ");

  // Without REG.DBF the build stops before it creates the image file.
  fs::remove(root + "/BIN/REG.DBF");
  EXPECT_EQ(package::buildPackageImage(Kind::standard, rows, root, path("TL.dbf"), path("NEW.TMP")),
            package::BuildResult::noRegistration);
  EXPECT_EQ(seam.lastText(), QString::fromUtf8("单位注册信息还没有填好,不能打包!"));
  EXPECT_FALSE(fs::exists(path("NEW.TMP")));
}

// The directory holds 1023 entries: 1022 data members are taken, the next
// existing data file stops the build and no image is left.
TEST_F(PackageTest, TheDirectoryLimitStopsTheBuild) {
  // 512 tables each hold REPORT.DBF and REPORT1.DBF: 1024 data members plus the list make 1025
  // entries, two more than the 1023 the directory holds.
  const std::string root = path("inst");
  fs::create_directories(root + "/BIN");
  testsupport::writeDbf(root + "/BIN/REG.DBF", {{"A", 'C', 9}}, {{"110000000"}});
  std::vector<TableListRow> rows;
  for (int i = 0; i < 512; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "C%05d", i);
    const std::string dir = root + "/2002/" + code + "/01/";
    writeAll(dir + "REPORT.DBF", "r" + std::to_string(i));
    writeAll(dir + "REPORT1.DBF", "s" + std::to_string(i));
    rows.push_back({code, "T", "Q1", "2002", "01"});
  }
  EXPECT_EQ(package::buildPackageImage(Kind::standard, rows, root, path("TL.dbf"), path("LZ.TMP")),
            package::BuildResult::limit);
  // The limit is reported to the user as 512 reports.
  EXPECT_EQ(seam.lastText(), QString::fromUtf8("不能超过512个报表,打包失败!"));
  EXPECT_EQ(seam.beeps, 1);
  EXPECT_FALSE(fs::exists(path("LZ.TMP")));

  // Two files less fit exactly: 1 + 1022 entries.
  fs::remove(root + "/2002/C00510/01/REPORT1.DBF");
  fs::remove(root + "/2002/C00511/01/REPORT1.DBF");
  seam.events.clear();
  ASSERT_EQ(package::buildPackageImage(Kind::standard, rows, root, path("TL.dbf"), path("LZ.TMP")),
            package::BuildResult::built);
  PackageReader r;
  ASSERT_TRUE(r.open(path("LZ.TMP")));
  EXPECT_EQ(r.entries().size(), 1023u);
  EXPECT_EQ(r.entries().back().memberName, "MDATA.DBF");
  ASSERT_TRUE(r.extract(1022, path("LAST")));
  EXPECT_EQ(readAll(path("LAST")), "r511");
}

// The two collection kinds are only read here; a base unit's one carries the
// sender's unit register as entry 1.
TEST_F(PackageTest, CollectionPackagesReadWithTheirFirstDataEntry) {
  // A collection kind is written by hand here, because buildPackageImage is only tested for the
  // three kinds above.
  writeAll(path("TL"), "list");
  writeAll(path("UNITA"), "units");
  writeAll(path("SD"), "data");
  PackageWriter w(path("LZ.TMP"));
  ASSERT_TRUE(w.create());
  packEntry e;
  e.memberName = "TABLIST.DBF";
  w.addMember(e, path("TL"), false);
  e.memberName = "UNITA.DBF";
  w.addMember(e, path("UNITA"));
  e = {"C10101", "2002", "01", "SDATA.DBF", 0, 0, "T"};
  w.addMember(e, path("SD"));
  e.memberName = "SDATA1.DBF";
  // The member after "list" (4), "units" (5) and "data" (4) sits at offset 13 with length 0.
  w.addMember(e, path("MISSING"));  // cannot be opened: entry with length 0
  packTrailer t;
  t.kind = package::kindText(Kind::baseCollect);
  ASSERT_TRUE(w.finish(t));
  PackageReader r;
  ASSERT_TRUE(r.open(path("LZ.TMP")));
  const auto kind = package::kindOfText(r.trailer().kind);
  ASSERT_EQ(kind, Kind::baseCollect);
  // A base collection's data starts at entry 2, because entry 1 is the UNITA.DBF register.
  EXPECT_EQ(package::kindInfo(*kind).firstDataEntry, 2);
  EXPECT_EQ(r.entries()[3].length, 0);
  EXPECT_EQ(r.entries()[3].offset, 4 + 5 + 4);
  ASSERT_TRUE(r.extract(1, path("UNITA.DBF")));
  EXPECT_EQ(readAll(path("UNITA.DBF")), "units");
  EXPECT_EQ(package::kindOfText(gb("综合采集数据包")), Kind::compCollect);
  // A kind text that no kind uses gives no kind at all.
  EXPECT_EQ(package::kindOfText(gb("别的包")), std::nullopt);
}

// The members "LIST" (4), "DATA1" (5) and "DATA2" (5) fill bytes 0..13; the three entries follow
// at 14 and the trailer at 242, for 665 bytes in all.
std::string validImage() {
  std::string img = "LISTDATA1DATA2";
  auto entry = [&](packEntry e) {
    std::string b(package::entrySize, '\0');
    package::writeEntry(e, reinterpret_cast<std::uint8_t*>(b.data()));
    img += b;
  };
  entry({"", "", "", "TABLIST.DBF", 0, 4, ""});
  entry({"C10101", "2002", "01", "MDATA.DBF", 4, 5, "T"});
  entry({"C10101", "2002", "01", "MDATA1.DBF", 9, 5, "T"});
  packTrailer t;
  t.kind = package::kindText(Kind::standard);
  t.count = 3;
  std::string b(package::trailerSize, '\0');
  package::writeTrailer(t, reinterpret_cast<std::uint8_t*>(b.data()));
  return img + b;
}

// Every damaged or hostile image is refused whole, with a message, before
// anything is written.
TEST_F(PackageTest, DamagedAndHostileImagesAreRefused) {
  const std::string good = validImage();
  const std::size_t dir = 14, tr = good.size() - 423;
  auto withEntryField = [&](int entry, std::size_t at, const std::string& bytes) {
    std::string img = good;
    std::string padded = bytes;
    // replace overwrites the same number of bytes, so the image keeps its size and only the named
    // field changes.
    img.replace(dir + entry * 76 + at, padded.size(), padded);
    return img;
  };
  auto withInt = [&](int entry, std::size_t at, std::int32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
    return withEntryField(entry, at, b);
  };
  // Writes the 16-bit little-endian count at trailer bytes 256..257.
  auto withCount = [&](std::int16_t n) {
    std::string img = good;
    img[tr + 256] = static_cast<char>(n & 0xFF);
    img[tr + 257] = static_cast<char>((n >> 8) & 0xFF);
    return img;
  };
  // Pads a name with zeros to the 12-byte slot; the case without a terminator fills all 12 bytes
  // instead.
  auto name = [](const char* n) { return std::string(n) + std::string(12 - std::strlen(n), '\0'); };
  struct Case {
    const char* what;
    std::string image;
  };
  // Example for "member past the directory": entry 2 at offset 9 with length 6 ends at 15, past
  // the directory at 14. With "count 4", four entries (304 bytes) need more than the 242 bytes in
  // front of the trailer.
  const Case cases[] = {
      {"shorter than a trailer", good.substr(good.size() - 422)},
      {"count 0", withCount(0)},
      {"count negative", withCount(-3)},
      {"count larger than the image holds", withCount(200)},
      {"count reaching into the members", withCount(4)},
      {"offset negative", withInt(1, 27, -1)},
      {"length negative", withInt(1, 31, -5)},
      {"member past the directory", withInt(2, 31, 6)},
      {"offset beyond the image", withInt(2, 27, 0x7FFFFFF0)},
      {"parent directory", withEntryField(1, 15, name("../MDATA.DBF"))},
      {"dot dot", withEntryField(1, 15, name(".."))},
      {"directory part", withEntryField(1, 15, name("a/MDATA.DBF"))},
      {"backslash", withEntryField(1, 15, name("..\\x.DBF"))},
      {"drive", withEntryField(1, 15, name("C:X.DBF"))},
      {"absolute", withEntryField(1, 15, name("/etc/passwd"))},
      {"empty name", withEntryField(1, 15, name(""))},
      {"name without terminator", withEntryField(1, 15, "ABCDEFGHIJKL")},
      {"table code with a path", withEntryField(1, 0, std::string("../..\0", 6))},
      {"year not digits", withEntryField(1, 7, std::string("20x2\0", 5))},
      {"period too long", withEntryField(1, 12, std::string("1/\0", 3))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    package::PackageDirectory d;
    std::string why;
    // The in-memory parser must reject each image and give a non-empty reason.
    EXPECT_FALSE(package::parsePackageImage(reinterpret_cast<const std::uint8_t*>(c.image.data()),
                                            c.image.size(), d, why));
    EXPECT_FALSE(why.empty());
    writeAll(path("BAD.TMP"), c.image);
    seam.events.clear();
    seam.beeps = 0;
    PackageReader r;
    // Opening the same bytes from disk shows the one damage message and beeps once; the reader
    // then keeps no entries, refuses to extract and creates no output file.
    EXPECT_FALSE(r.open(path("BAD.TMP")));
    EXPECT_EQ(seam.lastText(), QString::fromUtf8("数据包已损坏,不能解包!"));
    EXPECT_EQ(seam.beeps, 1);
    EXPECT_TRUE(r.entries().empty());
    EXPECT_FALSE(r.extract(1, path("FCOL.DBF")));
    EXPECT_FALSE(fs::exists(path("FCOL.DBF")));
  }
  package::PackageDirectory d;
  std::string why;
  // The unchanged image parses, so each failure above comes from the one field the case altered.
  EXPECT_TRUE(package::parsePackageImage(reinterpret_cast<const std::uint8_t*>(good.data()), good.size(), d, why))
      << why;
  EXPECT_EQ(d.entries.size(), 3u);
}

TEST_F(PackageTest, DirectoryIsRewrittenInPlace) {
  writeAll(path("LZ.TMP"), validImage());
  PackageReader r;
  ASSERT_TRUE(r.open(path("LZ.TMP")));
  auto entries = r.entries();
  entries[1].year = "2003";
  entries[2].period = "02";
  // Only the year of entry 1 and the period of entry 2 change.
  ASSERT_TRUE(r.rewriteDirectory(entries));
  auto hostile = entries;
  hostile[1].memberName = "../X";
  // A rewrite with a member name holding a path is refused, and the directory written just before
  // stays as it was.
  EXPECT_FALSE(r.rewriteDirectory(hostile));

  PackageReader again;
  ASSERT_TRUE(again.open(path("LZ.TMP")));
  EXPECT_EQ(again.entries()[1].year, "2003");
  EXPECT_EQ(again.entries()[2].period, "02");
  EXPECT_EQ(again.entries()[1].memberName, "MDATA.DBF");
  const std::string img = readAll(path("LZ.TMP"));
  // The member bytes in front of the directory are not touched by the rewrite.
  EXPECT_EQ(img.substr(0, 14), "LISTDATA1DATA2");
  // The trailer bytes are identical to those of a freshly built valid image.
  EXPECT_EQ(img.substr(img.size() - 423), validImage().substr(img.size() - 423));
}

// A disk that fails or a process that ends at any file operation of the
// rewrite leaves the image with its old directory or its new one, whole.
TEST_F(PackageTest, DirectoryRewriteIsAllOrNothing) {
  const std::string root = path("sweep");
  fs::create_directories(root);
  writeAll(root + "/LZ.TMP", validImage());
  testsupport::FaultRun run;
  run.name = "package directory rewritten";
  run.root = root;
  run.operation = [&root] {
    PackageReader r;
    if (!r.open(root + "/LZ.TMP", true)) return false;
    auto entries = r.entries();
    entries[1].year = "2003";
    return r.rewriteDirectory(entries);
  };
  testsupport::expectWhole(testsupport::runFaultSweeps(run));
  // After all the sweeps the image opens and carries the new year.
  PackageReader again;
  ASSERT_TRUE(again.open(root + "/LZ.TMP"));
  EXPECT_EQ(again.entries()[1].year, "2003");
}

TEST_F(PackageTest, WorkFilesAreOwnedByOneRun) {
  std::string first, second;
  {
    // Two work files made with the same prefix and suffix get distinct paths; each exists as soon
    // as it is made and keeps the suffix as its extension.
    auto a = package::WorkFile::create(tmp.path().toStdString(), "LZ", ".TMP");
    auto b = package::WorkFile::create(tmp.path().toStdString(), "LZ", ".TMP");
    ASSERT_TRUE(a && b);
    first = a->path();
    second = b->path();
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::exists(first));
    EXPECT_EQ(fs::path(first).extension(), ".TMP");
  }
  // Both files are removed once their owners go out of scope.
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
  // A directory that does not exist gives no work file.
  EXPECT_EQ(package::WorkFile::create(path("no/such/dir"), "LZ", ".TMP"), nullptr);
}

}  // namespace
