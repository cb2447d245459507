/*
 * Builds the starting inputs for each fuzz target, and seedsFor picks the set by the target's
 * name. Some inputs are built on the spot with the test-support writers inside temporary
 * directories that are removed once the bytes are read. Others are the small files of a demo
 * installation that is written once per process and shared by every set that reads it. Several
 * harnesses read control bytes before the data, and local lambdas prepend those bytes in the order
 * each harness expects. A target name it does not know gets an empty list.
 */
#include "fuzz_seeds.h"

#include "support/dbf_tables.h"
#include "support/demo/demo_installation.h"
#include "support/rep_writer.h"
#include "support/zip_archive.h"
#include "support/tables/layout_builders.h"

#include "exchange/buffer/mw_buffer.h"
#include "exchange/lzhuf/lzhuf.h"
#include "exchange/package/package_writer.h"
#include "fuzz/receive_seeds.h"

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fuzzseeds {

namespace {

namespace fs = std::filesystem;

// Seeds stay small: the fuzzer mutates them byte by byte.
constexpr std::uintmax_t seedLimit = 8192;

// Reads the whole file as bytes. If the file cannot be opened, the stream reaches its end at once
// and the result is empty.
std::vector<std::uint8_t> readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

std::string upper(std::string s) {
  // Each char is cast to unsigned char first, because std::toupper is undefined for the negative
  // values that GB2312 bytes take as plain char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The demo installation, written once per process.
const fs::path& demoRoot() {
  // The directory is a function-local static, so it lives until the process ends and the demo
  // files stay readable. The root's initialiser runs once and writes the demo the first time it is
  // needed.
  static QTemporaryDir dir;
  static const fs::path root = [] {
    const fs::path r = fs::path(dir.path().toStdString()) / "demo";
    testsupport::writeDemoInstallation(r.string());
    return r;
  }();
  return root;
}

// Files of the demo with one of the extensions (compared in upper case),
// small ones only, in name order.
std::vector<fs::path> demoFiles(std::initializer_list<const char*> extensions) {
  std::vector<fs::path> out;
  // The walk is recursive, so files in nested folders count. Files over seedLimit are skipped, and
  // extensions are compared in upper case, so ".dbf" also matches "FOO.DBF".
  for (const auto& e : fs::recursive_directory_iterator(demoRoot())) {
    if (!e.is_regular_file() || e.file_size() > seedLimit) continue;
    const std::string ext = upper(e.path().extension().string());
    for (const char* x : extensions)
      if (ext == upper(x)) out.push_back(e.path());
  }
  // Sorting removes any dependence on the directory's listing order, so the seed names and their
  // order stay the same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

// The relative path becomes part of the name, so files with the same name in different demo
// folders get different seed names.
std::string demoName(const fs::path& p) { return "demo-" + fs::relative(p, demoRoot()).string(); }

// A DBF file followed by its memo file, as the DBF harness takes them.
std::vector<std::uint8_t> tableWithMemo(const fs::path& dbf) {
  auto bytes = readFile(dbf);
  // Only the first memo file found is appended, because the loop breaks after it. A table with no
  // memo file is passed alone.
  for (const char* ext : {".FPT", ".fpt", ".DBT", ".dbt"}) {
    fs::path memo = dbf;
    memo.replace_extension(ext);
    if (fs::exists(memo)) {
      auto m = readFile(memo);
      bytes.insert(bytes.end(), m.begin(), m.end());
      break;
    }
  }
  return bytes;
}

std::vector<Seed> dbfSeeds() {
  std::vector<Seed> seeds;
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/S.DBF";
  // The table has one field of each of the types C, N, D, L and M. The 20-digit value fills BIG to
  // its full width, the second row passes an extra true flag, and the third row leaves most fields
  // empty.
  testsupport::writeDbf(path,
                        {{"CODE", 'C', 6}, {"NAME", 'C', 12}, {"QTY", 'N', 10, 2}, {"BIG", 'N', 20, 0},
                         {"DAY", 'D', 8}, {"OK", 'L', 1}, {"NOTE", 'M', 10}},
                        {{{"A01", "one", "12.50", "99999999999999999999", "20020101", "T", "memo one"}},
                         {{"B02", "two", "-3", "-5", "", "F", ""}, true},
                         {{"A01", "", "", "", "19991231", "", "a longer memo text"}}});
  seeds.push_back({"every-type", tableWithMemo(path)});
  // The built table comes first as "every-type". Every small demo DBF follows, each with its memo.
  for (const fs::path& p : demoFiles({".DBF"})) seeds.push_back({demoName(p), tableWithMemo(p)});
  return seeds;
}

std::vector<Seed> layoutSeeds() {
  testsupport::StandardLayoutSpec plan;
  plan.captions = {"产量", "产值"};
  plan.units = {"吨"};
  plan.rowNames = {"总计", "工业"};
  plan.fixedTexts = {{1, 2, "无"}};
  auto standard = testsupport::standardLayout(plan);
  testsupport::SketchTextBox box;
  box.rect = {10, 10, 90, 40};
  box.text = "box";
  standard.textBoxes = {box};
  others item;
  item.name = "n";
  item.unit = "u";
  standard.items = {item};
  std::vector<Seed> seeds = {{"standard", testsupport::layoutImage(standard)},
                             {"block", testsupport::layoutImage(testsupport::blockLayout(3, 4, 2, true))}};
  // The demo's layout files are added under both extensions the filter accepts, after the two
  // layouts built here.
  for (const fs::path& p : demoFiles({".TAB", "._AB"})) seeds.push_back({demoName(p), readFile(p)});
  return seeds;
}

std::vector<Seed> definitionSeeds() {
  testsupport::RepDefinition d;
  testsupport::RepColumnDef a1;
  a1.code = "A1";
  a1.name = "col";
  d.columns = {a1};
  d.rows = {{"total", "", 1, 2, 'A', 0}, {"part", "A(01)", 3, 4, 'B', 0}};
  d.upNote = "up";
  d.downNote = "down";
  d.headText = "head";
  d.calcFormulas = {"H1=H2+H3", "L2=STR(L1,10,2)"};
  d.checkFormulas = {"H1>=H2"};
  testsupport::RepItemDef item;
  item.caption = "item";
  item.field = "BZ1";
  d.items = {item};
  // Behind the control byte giving the table-list row (see fuzz/definition.cpp).
  auto behind = [](std::uint8_t control, std::vector<std::uint8_t> bytes) {
    bytes.insert(bytes.begin(), control);
    return bytes;
  };
  const auto sample = bytesOf(testsupport::buildRepImage(d));
  // The same definition image is used three times, each behind a different control byte, so the
  // harness takes each of its paths on known-good data.
  std::vector<Seed> seeds = {{"sample", behind(0x02, sample)},
                             {"sample-base-one-level-b-code-b", behind(0x55, sample)},
                             {"sample-no-base-level-c-code-d", behind(0xE8, sample)}};
  for (const fs::path& p : demoFiles({".rep", "._ep"})) seeds.push_back({demoName(p), behind(0x02, readFile(p))});
  return seeds;
}

// A piece as the split writes it: the 30-byte head, then the data.
std::string piece(int number, const std::string& data, std::int32_t total, std::int32_t set) {
  // The head is "TUVO4", zero-padded to 30 bytes. The fields sit at offsets 16 (2 bytes), 18, 22
  // and 26 (4 bytes each), little-endian, and the last ends exactly at 30.
  std::string p = std::string("TUVO4") + std::string(11, '\0');
  p.resize(30);
  testsupport::putLe16(p, 16, static_cast<std::int16_t>(number));
  testsupport::putLe32(p, 18, static_cast<std::int32_t>(data.size()));
  testsupport::putLe32(p, 22, total);
  testsupport::putLe32(p, 26, set);
  return p + data;
}

std::vector<Seed> disketteSeeds() {
  const std::string a(300, 'a'), b(200, 'b'), c(50, 'c');
  // In the three-piece seed, the data sizes 300, 200 and 50 add up to the total field, 550. The
  // pieces share set 9, and, as in the one-piece seed, the last piece carries number 99.
  return {{"one-piece", bytesOf(piece(99, a, 300, 7))},
          {"three-pieces", bytesOf(piece(1, a, 550, 9) + piece(2, b, 550, 9) + piece(99, c, 550, 9))},
          {"headless", bytesOf("a whole file without a head")}};
}

std::vector<Seed> textSeeds(const std::vector<std::string>& texts) {
  std::vector<Seed> seeds;
  // The names count from text-1, so they stay stable as long as the order of the texts does not
  // change.
  for (std::size_t i = 0; i < texts.size(); ++i) seeds.push_back({"text-" + std::to_string(i + 1), bytesOf(texts[i])});
  return seeds;
}

std::vector<Seed> formulaSeeds() {
  // The texts cover each function the list names, a division by zero, a record pointer,
  // cross-table and cell references, and a lone two-byte character. The demo's own formulas are
  // appended after them.
  std::vector<std::string> texts = {
      "NF*2+NEG",          "STR(NF,10,2)",        "SUBSTR(CF,2,3)+CG",      "LEFT(CF,3)",
      "IIF(LF,CF,'ZZZZZZ')", "DTOS(DF)",          "DTOC(DF)+TIME()",        "YEAR(DF)+MONTH(DF)+DAY(DF)",
      "UPPER(CG)+TRIM(CF)", "LTRIM(CF)",          "VAL(CF)>=1.5 .AND. .NOT. LF", "STOD('20020101')",
      "CTOD('01/02/02')",  "RECNO()+RECCOUNT()", "DELETED() .OR. DEL()='*'", "H1L1='cell'",
      "L3=L1+L2",          "L5==L1+L2+L3",        "H1=H2+H3",               "H2L1->H3L4",
      "PTOTAL(L1)",        "MF+CF",               "(NF-NEG)/0",             "月"};
  // The calculation and check formulas of the demo's tables.
  for (const auto& t : testsupport::demoInstallationSpec().tables) {
    for (const auto& f : t.rep.calcFormulas) texts.push_back(f);
    for (const auto& f : t.rep.checkFormulas) texts.push_back(f);
  }
  return textSeeds(texts);
}

std::vector<Seed> formulaCellSeeds() {
  return textSeeds({"L3 = L1 + L2", "H1L4 = H2L2 / H2L1", "H1L4 = H2L2 / H1L5 * 0 + H1L1 / H3L4", "H2 = 1.5",
                    "L5 == L1 + L2", "L1 + L2 + L3 + L4 + L5 <> 0", "L1@2 == L1 * 100", "L1@3 > 0",
                    "PTOTAL(L1)", "PTOTAL(H2L1@2) + PTOTAL(H2)", "PTOTAL(L1 + L2)",
                    "'TAB001'->L1 == L1 + 4 .AND. PTOTAL('TAB001'->L1) == 18", "H1L3 == 0",
                    "L3 = STR(L1,10,2)", "H3 = H1 - H2"});
}

std::vector<Seed> tagExpressionSeeds() {
  return textSeeds({"CF", "CF+CG", "UPPER(CG)+DTOS(DF)", "NF", "DF", "LF", "STR(NF,10,2)+CF",
                    "NF>0", "CF='ABC' .AND. .NOT. LF", "DELETED()", "IIF(LF,CG,'   ')", "VAL(CF)+NEG"});
}

std::vector<Seed> lzhufSeeds() {
  std::vector<Seed> seeds;
  // Every seed is the compressed form of a known plain input, so the decoder starts from valid
  // streams, including that of an empty input.
  auto add = [&](const std::string& name, const std::vector<std::uint8_t>& plain) {
    seeds.push_back({name, lzh::compressBuffer(plain.data(), plain.size())});
  };
  add("empty", {});
  add("one-byte", {0x41});
  add("run", std::vector<std::uint8_t>(300, 'a'));
  add("text", bytesOf("L3=L1+L2 报表处理 abcXabcYabcZ abcXabcYabcZ"));
  for (const auto& p : demoFiles({".dbf"})) {
    add("demo-" + p.filename().string(), readFile(p));
    // There are four fixed seeds, so the loop stops after at most two demo tables, once the list
    // reaches six.
    if (seeds.size() >= 6) break;
  }
  return seeds;
}

std::vector<Seed> packageSeeds() {
  QTemporaryDir dir;
  const fs::path base(dir.path().toStdString());
  std::vector<Seed> seeds;
  const auto dbfs = demoFiles({".dbf"});
  // Packages of one, two and three members are built, fewer if the demo has fewer DBFs. A writer
  // that cannot create the file skips that size, and a failed finish drops the seed.
  for (std::size_t members = 1; members <= 3 && members <= dbfs.size(); ++members) {
    const fs::path image = base / ("seed" + std::to_string(members) + ".pak");
    PackageWriter writer(image.string());
    if (!writer.create()) continue;
    for (std::size_t i = 0; i < members; ++i) {
      packEntry e;
      e.tableCode = "C10101";
      e.year = "2002";
      e.period = "01";
      e.memberName = dbfs[i].filename().string();
      // The third argument is false for the first member and true for each one after it.
      writer.addMember(e, dbfs[i].string(), i > 0);
    }
    packTrailer t;
    t.kind = "标准数据包";
    t.unitCode = "000000001";
    if (writer.finish(t)) seeds.push_back({"image-" + std::to_string(members), readFile(image)});
  }
  return seeds;
}

std::vector<Seed> mwBufferSeeds() {
  exchange::TMWBuffer b;
  b.Rewrite();
  // This is the data right after Rewrite, before any record is written, and it becomes the "empty"
  // seed.
  const std::string empty(b.Data());
  b.WriteRecord({std::string("000000001"), std::string("基层单位"), 12, 3.5});
  // The second record holds the separator bytes, CR and LF, so the seeds contain their escaped
  // forms.
  b.WriteRecord({std::string("a\x7f\x12\x14\r\n"), 0});
  b.AppendFields({std::string("more")});
  std::ostringstream saved;
  b.SaveToStream(saved);
  const std::string records(b.Data());
  // Answers a reader takes as they come: no end mark, bytes behind it.
  const std::string open = records.substr(0, records.size() - 1);
  const std::string trailing = records + "\x7FZ";
  // Edit scripts behind an answer, their length last (see fuzz/mw_buffer.cpp):
  // one byte an operation (its value modulo 8), then its arguments.
  auto edited = [](const std::string& answer, const std::string& script) {
    // The script's length goes in the last byte, so the harness can find where the answer ends.
    // The script here is 30 bytes long, so that byte is 30.
    return bytesOf(answer + script + char(script.size()));
  };
  // An operation is its byte modulo 8, so 23 gives 7 and is an AppendRecord, like the 7 on the
  // line above it.
  const std::string edits = {
      1, 4, 1, 3, 'n', 'e', 'w',         // Next; SetFields(1, "new")
      6, 1, 0, 1, 1,                     // Locate field 1 as in record 2, case-insensitive
      7, 1, 15,                          // AppendRecord of the answer's record 2, of the current one
      23, 1, 1, 2, 'a', 'b', 0, 1, 'c',  // AppendRecord of typed fields: type 1 "ab", type 0 "c"
      3, 5, 0, 5, 2, 5};                 // Last; Delete; First; Delete; Prior; Delete
  return {{"empty", bytesOf(empty)},
          {"records", bytesOf(records)},
          {"saved", bytesOf(saved.str())},
          {"no-end-mark", bytesOf(open)},
          {"trailing", bytesOf(trailing)},
          {"edits", edited(records, edits)},
          {"edits-no-end-mark", edited(open, edits)},
          {"edits-empty", edited(empty, edits)}};
}

// Server lines behind the byte that cuts them into pieces (see
// fuzz/server_lines.cpp): a banner, an answer, lines after it.
std::vector<Seed> serverLineSeeds() {
  exchange::TMWBuffer b;
  b.Rewrite();
  b.WriteRecord({std::string("1"), std::string("ok")});
  b.WriteRecord({std::string("a\x7f\x12\x14"), 3});
  const std::string answer(b.Payload());
  // The control byte goes first and is kept apart from the text lines that follow it.
  auto cut = [](char control, const std::string& lines) { return bytesOf(std::string(1, control) + lines); };
  // The seeds vary the line ends (CR LF and bare LF), add lines after the answer, send a damaged
  // record, cut the answer to its first six bytes, and leave the banner without a line end.
  return {{"banner-answer", cut(0, "TUVO4 ready\r\n1 " + answer + "\r\n")},
          {"pieces", cut(7, "TUVO4 ready\r\n1   " + answer + "\r\nlate line\r\n")},
          {"no-data", cut(3, "WELCOME\n0\n")},
          {"damaged", cut(1, "WELCOME\r\n1 \x7f\x12\x14\x7f\r\n")},
          {"no-answer", cut(5, "WELCOME\r\n1 " + answer.substr(0, 6))},
          {"no-banner", cut(2, "WELCOME")}};
}

// The bytes the harness builds Quelvora's tables from, in the seeds.
std::vector<std::uint8_t> builtPattern() {
  std::vector<std::uint8_t> pattern(256);
  // The value is truncated to a byte: 0 gives 11, and 7 gives 270, which wraps to 14. Because 37
  // is odd, all 256 bytes come out different.
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return pattern;
}

// Quelvora's answers behind the control byte and the rows-per-page byte
// (see fuzz/quelvora_answer.cpp): a result of one column item and a
// transcription pair, as files and as answer buffers.
std::vector<Seed> quelvoraAnswerSeeds() {
  QTemporaryDir dir;
  const std::string d = dir.path().toStdString();
  // The result table's last row is all blank, and so is the last of the rows table. This gives the
  // reader empty keys and numbers inside otherwise valid files.
  testsupport::writeDbf(d + "/T.DBF", {{"SA01", 'C', 9}, {"SA02", 'C', 20}, {"LN", 'N', 4}, {"ISDETAIL", 'C', 1}, {"A1", 'N', 12, 2}},
                        std::vector<std::vector<std::string>>{{"", "total", "1", "0", "10"}, {"", "one", "2", "1", "4"},
                                                              {"", "two", "3", "1", "6"}, {"", "", "", "", ""}});
  testsupport::writeDbf(d + "/P.DBF", {{"MA01", 'C', 9}, {"MA02", 'C', 40}},
                        std::vector<std::vector<std::string>>{{"100000001", "P1"}, {"100000002", "P2"}});
  testsupport::writeDbf(d + "/R.DBF", {{"MA01", 'C', 9}, {"MA02", 'C', 40}, {"LN", 'N', 6}, {"UNIT", 'C', 9}, {"A1", 'N', 10}, {"A2", 'N', 10}},
                        std::vector<std::vector<std::string>>{{"100000001", "U1", "1", "", "5", "1"},
                                                              {"100000001", "U2", "2", "", "7", "2"},
                                                              {"100000002", "U3", "1", "", "-1", "3"},
                                                              {"100000002", "", "", "", "", ""}});
  const auto total = readFile(d + "/T.DBF"), rows = readFile(d + "/R.DBF"), pages = readFile(d + "/P.DBF");
  // The answer holds a status field of "1", then each file as a binary blob field of the same
  // record.
  auto answer = [](const std::vector<std::vector<std::uint8_t>>& files) {
    exchange::TMWBuffer b;
    b.Rewrite();
    b.WriteFields(true, std::vector<exchange::MWValue>{exchange::MWValue(std::string("1"))});
    for (const auto& f : files) b.AppendBinaryField(exchange::mwBlob, std::string(f.begin(), f.end()));
    return std::string(b.Payload());
  };
  // The control byte goes first and the rows-per-page byte second, both in front of the rest.
  auto seed = [](std::uint8_t control, std::uint8_t rowsByte, std::vector<std::uint8_t> rest) {
    rest.insert(rest.begin(), {control, rowsByte});
    return rest;
  };
  std::vector<std::uint8_t> pair = rows;
  pair.insert(pair.end(), pages.begin(), pages.end());
  std::vector<Seed> seeds = {{"result", seed(0, 1, total)},
          {"result-answer", seed(2, 2, bytesOf(answer({total})))},
          {"result-one-row-pages", seed(0, 0, total)},
          {"result-refused", seed(2, 3, bytesOf(answer({pages})))},
          {"transcription", seed(1, 1, pair)},
          {"transcription-answer", seed(3, 1, bytesOf(answer({rows, pages})))},
          {"transcription-refused", seed(1, 2, pair)},
          {"server-refused", seed(2, 1, bytesOf([] {
             exchange::TMWBuffer b;
             b.Rewrite();
             b.WriteRecord({std::string("0"), std::string("no such table")});
             return std::string(b.Payload());
           }()))}};
  // Tables the harness builds from the bytes after the header, in each of
  // its forms (bits 5-7 of the control byte): a result of two column items
  // and a transcription pair.
  const std::vector<std::uint8_t> pattern = builtPattern();
  // There are eight forms, one for each value of the control byte's top three bits. The loop
  // builds the first seven. The seventh, no-table, is paired below with an explicit count of
  // tables.
  static const char* const forms[] = {"whole",     "extra-fields", "bad-key", "no-ln",
                                      "bad-shape", "cut-short",    "refused", "no-table"};
  constexpr int noTable = 7;
  for (int form = 0; form < noTable; ++form) {
    // The form is shifted into bits 5 to 7 while the low bits stay 0x14 or 0x11. Form 3, for
    // example, gives 0x74 for a result.
    seeds.push_back({std::string("built-result-") + forms[form], seed(static_cast<std::uint8_t>(0x14 | form << 5), 4, pattern)});
    seeds.push_back(
        {std::string("built-transcription-") + forms[form], seed(static_cast<std::uint8_t>(0x11 | form << 5), 2, pattern)});
  }
  // The answer without (all) its tables, in every count it can send: the
  // first byte after the header is that count (none; the first of the two
  // tables of a transcription).
  auto sending = [&pattern](std::uint8_t tables) {
    // Only the first pattern byte is replaced, by the count of tables sent. The rest stays the
    // shared pattern.
    std::vector<std::uint8_t> rest = pattern;
    rest[0] = tables;
    return rest;
  };
  seeds.push_back({"built-result-no-table", seed(0x14 | noTable << 5, 4, sending(0))});
  seeds.push_back({"built-transcription-no-table", seed(0x11 | noTable << 5, 2, sending(0))});
  seeds.push_back({"built-transcription-first-table-only", seed(0x11 | noTable << 5, 2, sending(1))});
  return seeds;
}

std::vector<Seed> receiveSeeds() {
  std::vector<Seed> seeds;
  // The names and bytes are moved out of the receive harness's own list into this file's Seed
  // type.
  for (auto& [name, bytes] : fuzzing::receiveSeeds()) seeds.push_back({name, std::move(bytes)});
  return seeds;
}

}  // namespace

// Initialisation archives: one as the server sends it, one that tries to
// leave its directory.
static std::vector<Seed> workTreeArchiveSeeds() {
  // The first archive has a folder entry and nested files as the comment describes. The second
  // puts a "../" path next to a normal one, so a single archive tests the path check.
  return {{"init.zip", bytesOf(testsupport::makeZip({{"2002/", ""}, {"2002/IVAR.DBF", "ivar"},
                                                    {"2002/A10001/A10001.TAB", "layout"}}))},
          {"escape.zip", bytesOf(testsupport::makeZip({{"2002/IVAR.DBF", "ivar"}, {"../escaped", "x"}}))}};
}

// A whole built result paged by the most rows PAGEROW holds (0xF9 0x86
// 0x9E: five digits, 99999). Not a seed: every input the fuzzer made from
// it would page a hundred thousand rows.
std::vector<std::uint8_t> quelvoraMostRowsInput() {
  // The header is followed by the same 256-byte pattern the built seeds use, so only the header
  // differs from those seeds.
  std::vector<std::uint8_t> input = {0x10, 0xF9, 0x86, 0x9E};
  const auto pattern = builtPattern();
  input.insert(input.end(), pattern.begin(), pattern.end());
  return input;
}

std::vector<Seed> seedsFor(const std::string& target) {
  // Both DBF targets read the same seeds. A name missing from this list gets no seeds.
  if (target == "dbf" || target == "dbf_write") return dbfSeeds();
  if (target == "layout") return layoutSeeds();
  if (target == "definition") return definitionSeeds();
  if (target == "diskette") return disketteSeeds();
  if (target == "formula") return formulaSeeds();
  if (target == "formula_cells") return formulaCellSeeds();
  if (target == "tag_expr") return tagExpressionSeeds();
  if (target == "lzhuf") return lzhufSeeds();
  if (target == "package") return packageSeeds();
  if (target == "work_tree_archive") return workTreeArchiveSeeds();
  if (target == "mw_buffer") return mwBufferSeeds();
  if (target == "receive") return receiveSeeds();
  if (target == "quelvora_answer") return quelvoraAnswerSeeds();
  if (target == "server_lines") return serverLineSeeds();
  return {};
}

}  // namespace fuzzseeds
