// Receiving a package over any bytes, as the operator does it in the receive
// windows: the input is a package image behind one control byte. The image
// is compressed as a package file, shown in the window of the kind the
// control byte picks ("数据接收", or the base or comprehensive direct-report
// receiver) and unpacked into a small installation (made once per process,
// copied afresh for every input). The operator answers the questions as
// the control byte says and may type another unit code.
//
// Either the package is refused and every file of the installation is
// byte for byte as it was, or every file holds exactly what the merge rules
// of the package's kind give (fuzz/receive_oracle.h): every received data
// file read back row by row and field by field against the package
// member's rows, the rows of every other unit as they were, one row added
// to a register or unit list where the operator said "是", and every other
// file byte for byte as it was.
//
// Control byte: bits 0-1 the window (0 standard, 1 base direct, 2
// comprehensive direct, 3 standard with "选择解包" and the first table of the
// list marked), bits 2-4 the answers to the first three questions (set:
// "是"), bit 5 the unit code typed over the package's: 100000001.
#include "data/system/system_info.h"
#include "exchange/lzhuf/lzhuf.h"
#include "exchange/package/package_build.h"
#include "exchange/package/package_kinds.h"
#include "exchange/package/package_writer.h"
#include "exchange/receive/receive_windows.h"
#include "exchange/receive/unpack_report_form.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/receive_oracle.h"
#include "fuzz/receive_seeds.h"
#include "fuzz/targets.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"

#include <QLineEdit>
#include <QRadioButton>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using fuzzing::TableField;
using Rows = std::vector<std::vector<std::string>>;

constexpr const char* kYear = "2002";
constexpr const char* kTable = "C10101";
constexpr const char* kTypedCode = "100000001";

const std::vector<TableField> mlistFields = {{"MA01", 'C', 9}, {"MA02", 'C', 40}, {"MA03", 'C', 40}};
const std::vector<TableField> slistFields = {{"SA01", 'C', 9}, {"SA02", 'C', 40}, {"SA03", 'C', 40}, {"SA04", 'C', 20}};
const std::vector<TableField> mdataFields = {{"MA01", 'C', 9}, {"LN", 'C', 3}, {"A1", 'N', 10, 2}, {"A2", 'N', 10, 2}};
const std::vector<TableField> sdataFields = {{"SA01", 'C', 9}, {"LN", 'C', 3}, {"A1", 'N', 10, 2}, {"A2", 'N', 10, 2}};
const std::vector<TableField> mdata1Fields = {{"MA01", 'C', 9}, {"RS", 'N', 6}};
const std::vector<TableField> sdata1Fields = {{"SA01", 'C', 9}, {"RS", 'N', 6}};
// The direct-report stores: PARENT, the register less its full name, the
// data file less its unit code; the twins PARENT and the item file.
const std::vector<TableField> sdcFields = {{"PARENT", 'C', 9}, {"SA01", 'C', 9}, {"SA02", 'C', 40}, {"SA04", 'C', 20},
                                           {"LN", 'C', 3},     {"A1", 'N', 10, 2}, {"A2", 'N', 10, 2}};
const std::vector<TableField> mdcFields = {{"PARENT", 'C', 9}, {"MA01", 'C', 9},   {"MA02", 'C', 40},
                                           {"LN", 'C', 3},     {"A1", 'N', 10, 2}, {"A2", 'N', 10, 2}};
const std::vector<TableField> sdc1Fields = {{"PARENT", 'C', 9}, {"SA01", 'C', 9}, {"RS", 'N', 6}};
const std::vector<TableField> mdc1Fields = {{"PARENT", 'C', 9}, {"MA01", 'C', 9}, {"RS", 'N', 6}};

void make(const std::string& path, const std::vector<TableField>& fields, const Rows& rows) {
  FUZZ_CHECK(fuzzing::makeTable(path, fields, rows));
}

// The installation: year 2002 with its registers and TEMP, table C10101
// with period 01 (direct-report stores present) and 02 (none yet).
const std::string& masterDir() {
  static const std::string dir = [] {
    const std::string d = fuzzing::scratchRoot() + "/receive-master";
    const std::string year = d + "/" + kYear;
    fs::create_directories(year + "/TEMP");
    make(year + "/MLIST.DBF", mlistFields, {{"100000001", "COMP ONE", "COMP ONE LTD"}, {"100000002", "COMP TWO", ""}});
    make(year + "/SLIST.DBF", slistFields, {{"200000001", "BASE ONE", "BASE ONE LTD", "ROAD 1"}});
    for (const char* period : {"01", "02"}) {
      const std::string p = year + "/" + kTable + "/" + period;
      fs::create_directories(p);
      make(p + "/MDATA.DBF", mdataFields,
           {{"100000001", "1", "1.5", "2"}, {"100000001", "2", "3", "4"}, {"100000002", "1", "5", "6"},
            {"100000002", "2", "7", "8"}});
      make(p + "/MDATA1.DBF", mdata1Fields, {{"100000001", "11"}, {"100000002", "12"}});
      make(p + "/MSELE.DBF", {{"MA01", 'C', 9}, {"MA02", 'C', 40}, {"HZ", 'C', 1}, {"STAT", 'C', 1}},
           {{"100000001", "COMP ONE", "1", "1"}, {"100000002", "COMP TWO", "1", "0"}});
      make(p + "/SDATA.DBF", sdataFields, {{"200000001", "1", "9", "10"}, {"200000001", "2", "11", "12"}});
      make(p + "/SDATA1.DBF", sdata1Fields, {{"200000001", "13"}});
      make(p + "/SSELE.DBF", {{"SA01", 'C', 9}, {"SA02", 'C', 40}, {"STAT", 'C', 1}}, {{"200000001", "BASE ONE", "1"}});
      if (std::string(period) == "01") {
        // Rows of the direct packages' senders, and of the unit whose code
        // the operator may type, to be replaced then in place of the sender's.
        make(p + "/SDC.DBF", sdcFields,
             {{"300000001", "300000101", "DIRECT", "", "1", "1", "2"},
              {kTypedCode, "100000101", "TYPED", "", "1", "7", "8"}});
        make(p + "/SDC1.DBF", sdc1Fields, {{"300000001", "300000101", "3"}, {kTypedCode, "100000101", "9"}});
        make(p + "/MDC.DBF", mdcFields,
             {{kTypedCode, "100000102", "TYPED", "1", "7", "8"}, {"300000002", "300000102", "DIRECT", "1", "4", "5"}});
        make(p + "/MDC1.DBF", mdc1Fields, {{kTypedCode, "100000102", "9"}, {"300000002", "300000102", "6"}});
      }
    }
    return d;
  }();
  return dir;
}

const std::map<std::string, std::string>& masterFiles() {
  static const std::map<std::string, std::string> files = fuzzing::snapshot(masterDir());
  return files;
}

// Answers questions by the control byte's bits; shows nothing.
class AnswerSeam final : public ui::MessageSeam {
 public:
  explicit AnswerSeam(unsigned answers) : answers_(answers) {}
  int boxes = 0;
  void beep() override {}
  void information(const QString&, const QString&) override { ++boxes; }
  bool question(const QString&, const QString&, const QString&, const QString&) override {
    ++boxes;
    return answer(questions_++);
  }
  // The answer to question k (from 0): "是" when its bit is set.
  bool answer(int k) const { return k < 3 && (answers_ >> k) & 1; }
  int questions() const { return questions_; }
  void systemError(const QString&, const QString&) override { ++boxes; }
  std::unique_ptr<ui::Progress> openProgress(const QString& caption, long long maximum) override {
    return quiet_.openProgress(caption, maximum);
  }

 private:
  unsigned answers_;
  int questions_ = 0;
  fuzzing::QuietSeam quiet_;
};

// Keeps the process's system record pointing at an installation.
class SysScope {
 public:
  explicit SysScope(const std::string& install) : old_(std::move(sysInfo)) {
    sysInfo = std::make_unique<SysInfo>();
    sysInfo->instPath = install;
    sysInfo->year = kYear;
  }
  ~SysScope() { sysInfo = std::move(old_); }

 private:
  std::unique_ptr<SysInfo> old_;
};

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The content list's rows as the unpack will read them.
std::vector<fuzzing::ContentRow> contentRows(Data4* list) {
  std::vector<fuzzing::ContentRow> rows;
  for (int rc = d4top(list); rc == 0; rc = d4skip(list, 1))
    rows.push_back({text::trim(d4fieldJ(list, 1)->str()), text::trim(d4fieldJ(list, 4)->str()),
                    text::trim(d4fieldJ(list, 5)->str()), d4deleted(list) != 0});
  return rows;
}

}  // namespace

int fuzzReceive(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const unsigned control = data[0];
  AnswerSeam seam((control >> 2) & 7);
  ui::ScopedSeam scoped(seam);
  fuzzing::NoFlushScope noFlush;

  const std::string root = fuzzing::freshDirectory("receive");
  const std::string install = root + "/install";
  fuzzing::copyTree(masterDir(), install);
  const auto compressed = lzh::compressBuffer(data + 1, size - 1);
  const std::string packagePath = root + "/IN.PAK";
  FUZZ_CHECK(fuzzing::writeFile(packagePath, fuzzing::bytesOf(compressed.data(), compressed.size())));

  SysScope system(install);
  const int kind = (control & 3) == 3 ? 0 : static_cast<int>(control & 3);
  fuzzing::Receipt receipt;
  receipt.masterDir = masterDir();
  receipt.installDir = install;
  receipt.year = kYear;
  receipt.window = kind;
  receipt.answer = [&seam](int k) { return seam.answer(k); };
  int done = 0;
  {
    auto window = receive::makeReceiveWindow(kind);
    FUZZ_CHECK(window && window->Init(kind) == 1);
    window->inputPath->setText(QString::fromStdString(packagePath));
    if (window->ShowPackage() == 1) {
      if (control & 32) {
        window->unitCode->setText(QString::fromLatin1(kTypedCode));
        receipt.typedCode = kTypedCode;
      }
      if ((control & 3) == 3 && d4recCount(window->contentList()) > 0) {
        window->unpackChosenItem->setChecked(true);
        receipt.chosenOnly = true;
        d4top(window->contentList());
        d4delete(window->contentList());
        d4flush(window->contentList());
      }
      // Nothing is typed into the name: it is filed as the package's bytes.
      receipt.name = window->trailer.unitName;
      receipt.contents = contentRows(window->contentList());
      window->UnpackButtonClick();
      done = window->unpackDone;
    }
  }
  if (done) {
    receipt.image = std::string(fuzzing::bytesOf(data + 1, size - 1));
    receipt.questionsAsked = seam.questions();
    fuzzing::checkAccepted(receipt);
  } else {
    FUZZ_CHECK(seam.boxes > 0);
    auto now = fuzzing::snapshot(install);
    auto before = masterFiles();
    std::erase_if(now, [](const auto& f) { return f.first.rfind(std::string(kYear) + "/TEMP/", 0) == 0; });
    std::erase_if(before, [](const auto& f) { return f.first.rfind(std::string(kYear) + "/TEMP/", 0) == 0; });
    FUZZ_CHECK(now == before);
  }
  // The window's work files are gone with it; only its table list stays.
  for (const auto& e : fs::directory_iterator(install + "/" + kYear + "/TEMP"))
    FUZZ_CHECK(upper(e.path().filename().string()) == "TL.DBF");
  return 0;
}

namespace fuzzing {

namespace {

// A package image of the kind with the members (name, fields, rows) for
// table C10101 of 2002, the period given, from the sending unit.
std::vector<std::uint8_t> image(package::Kind kind, const char* period, const std::string& unit,
                                const std::vector<std::tuple<std::string, std::vector<TableField>, Rows>>& members) {
  const std::string dir = freshDirectory("receive-seed");
  const std::string list = dir + "/TABLIST.DBF";
  FUZZ_CHECK(package::writeTableList(list, {{kTable, "TABLE", "MON", kYear, period}}));
  PackageWriter writer(dir + "/seed.pak");
  FUZZ_CHECK(writer.create());
  packEntry first;
  first.memberName = package::tableListMember;
  writer.addMember(first, list, false);
  for (const auto& [name, fields, rows] : members) {
    make(dir + "/" + name, fields, rows);
    packEntry e;
    e.tableCode = kTable;
    e.year = kYear;
    e.period = period;
    e.memberName = name;
    e.tableName = "TABLE";
    writer.addMember(e, dir + "/" + name, name != package::unitListMember);
  }
  packTrailer t;
  t.kind = package::kindText(kind);
  t.unitCode = unit;
  t.unitName = "SENDER";
  FUZZ_CHECK(writer.finish(t));
  const std::string bytes = readFile(dir + "/seed.pak");
  return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> behind(std::uint8_t control, std::vector<std::uint8_t> bytes) {
  bytes.insert(bytes.begin(), control);
  return bytes;
}

}  // namespace

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> receiveSeeds() {
  using package::Kind;
  const auto mdata = [](const std::string& unit) {
    return std::vector<std::tuple<std::string, std::vector<TableField>, Rows>>{
        {"MDATA.DBF", mdataFields, {{unit, "1", "100", "200"}, {unit, "2", "300", "400"}}},
        {"MDATA1.DBF", mdata1Fields, {{unit, "21"}}}};
  };
  // As a standard package carries them: the upward report, whose fields
  // start at LN, and its items; one with other widths of its numbers.
  const auto report = [](const std::vector<TableField>& fields, const Rows& rows) {
    return std::vector<std::tuple<std::string, std::vector<TableField>, Rows>>{
        {"MDATA.DBF", fields, rows}, {"MDATA1.DBF", {{"RS", 'N', 6}}, {{"31"}}}};
  };
  const std::vector<TableField> reportFields = {{"LN", 'C', 3}, {"A1", 'N', 10, 2}, {"A2", 'N', 10, 2}};
  const std::vector<TableField> widerFields = {{"LN", 'C', 3}, {"A1", 'N', 12, 3}, {"A2", 'N', 8, 0}};
  const auto reportNew = image(Kind::standard, "02", "110100000",
                               report(reportFields, {{"1", "100", "200"}, {"2", "300", "400"}, {"3", "5", "6"}}));
  const auto reportKnown = image(Kind::standard, "02", "100000002", report(reportFields, {{"1", "150", "250"}}));
  const auto reportWider =
      image(Kind::standard, "01", "100000001", report(widerFields, {{"1", "1.234", "7"}, {"2", "-2.5", "9999"}}));
  const auto standardNew = image(Kind::standard, "01", "110100000", mdata("110100000"));
  const auto standardKnown = image(Kind::standard, "02", "100000001", mdata("100000001"));
  const auto compCollect = image(Kind::compCollect, "01", "110100000", mdata("110100000"));
  const auto baseCollect = image(
      Kind::baseCollect, "01", "200000009",
      {{package::unitListMember, slistFields, {{"200000009", "BASE NINE", "BASE NINE LTD", "ROAD 9"}}},
       {"SDATA.DBF", sdataFields, {{"200000009", "1", "5", "6"}, {"200000009", "2", "7", "8"}}},
       {"SDATA1.DBF", sdata1Fields, {{"200000009", "9"}}}});
  const auto baseDirect =
      image(Kind::baseDirect, "01", "300000001",
            {{"SDC.DBF", sdcFields, {{"x", "300000111", "UNIT A", "", "1", "10", "20"}}},
             {"SDC1.DBF", sdc1Fields, {{"x", "300000111", "30"}}}});
  const auto baseDirectNew = image(Kind::baseDirect, "02", "300000001",
                                   {{"SDC.DBF", sdcFields, {{"x", "300000111", "UNIT A", "", "1", "10", "20"}}}});
  const auto compDirect =
      image(Kind::compDirect, "01", "300000002",
            {{"MDC.DBF", mdcFields, {{"x", "300000112", "UNIT B", "1", "40", "50"}}},
             {"MDC1.DBF", mdc1Fields, {{"x", "300000112", "60"}}}});
  return {{"standard-report-new-unit", behind(0x1C, reportNew)},
          {"standard-report-known-unit", behind(0x1C, reportKnown)},
          {"standard-report-other-widths", behind(0x1C, reportWider)},
          {"standard-new-unit-yes", behind(0x1C, standardNew)},
          {"standard-new-unit-no", behind(0x00, standardNew)},
          {"standard-known-unit", behind(0x00, standardKnown)},
          {"standard-typed-code", behind(0x3C, standardNew)},
          {"standard-chosen", behind(0x1F, standardNew)},
          {"comp-collect", behind(0x1C, compCollect)},
          {"base-collect", behind(0x1C, baseCollect)},
          {"base-direct", behind(0x01, baseDirect)},
          {"base-direct-new-store", behind(0x01, baseDirectNew)},
          {"base-direct-typed-code", behind(0x21, baseDirect)},
          {"comp-direct", behind(0x02, compDirect)},
          {"comp-direct-typed-code", behind(0x22, compDirect)},
          {"comp-direct-in-base-window", behind(0x01, compDirect)}};
}

}  // namespace fuzzing
