// Quelvora's answers over any bytes, taken through what the control does
// with them: the analysis result (REMOTEGETFXDATA: judged, stored as
// Total.dbf, cut into pages, opened by the result browser's kernel, its
// statistics computed) or the transcription tables (GETGUOLUDATA: judged,
// stored as VTTAL.DBF and VMSELE.DBF, opened by the views' kernel, their
// statistics computed).
//
// Input: byte 0 chooses the request (bit 0: transcription), the form of
// the rest and the number of column items (bits 2-3, 1 to 4). The forms:
// bit 1 set, the answer buffer's data as it comes off the line; else bit 4
// set, tables the harness builds from the rest, in the answer form bits 5-7
// choose (see Made): whole, or damaged on purpose in one way (without all
// its tables, the first byte of the rest says how many it sends); neither,
// one or two DBF files laid end to end, put into a well-formed answer. Byte 1
// (with bytes 2 and 3 when it is 0xF0 or more) gives the rows per page:
// for a result any value the browser pages (1 to 99999), for transcription
// tables 1 to 40.
//
// An answer that is refused leaves the earlier files byte for byte; one
// that is taken is exactly what the answer held. Where the harness built
// the answer it knows more: a well-formed answer is taken, its files are
// stored as built and the result's rows keep their values through paging;
// only the damages it made may be refused, and those the checks name must.
#include "analysis/result/result_knl.h"
// (the kernel headers first: they must precede Qt's keyword macros)
#include "analysis/result/build_pages.h"
#include "analysis/run/fx_result_store.h"
#include "analysis/stats/item_statistics.h"
#include "analysis/stats/result_rows.h"
#include "analysis/transcription/guolu_store.h"
#include "data/kernel/cell_range.h"
#include "data/kernel/cur_knl.h"
#include "exchange/buffer/mw_buffer.h"
#include "exchange/requests/get_guolu_data.h"
#include "exchange/requests/remote_get_fx_data.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace req = exchange::requests;

// The earlier files an answer may replace, made once per process: a result
// of columnItems items (1 to 4) with its COL.DBF, and a transcription pair
// of two pages of two rows.
const std::string& masterDir() {
  static const std::string dir = [] {
    const std::string d = fuzzing::scratchRoot() + "/quelvora-master";
    for (int items = 1; items <= 4; ++items) {
      const std::string t = d + "/result" + std::to_string(items);
      fs::create_directories(t);
      std::vector<fuzzing::TableField> fields = {
          {"SA01", 'C', 9}, {"SA02", 'C', 20}, {"LN", 'N', 4}, {"ISDETAIL", 'C', 1}};
      std::vector<std::vector<std::string>> rows = {{"", "total", "1", "0"}, {"", "one", "2", "1"},
                                                    {"", "two", "3", "1"}};
      static const char* const names[] = {"A1", "A2", "A3", "A4"};
      std::vector<std::vector<std::string>> cols;
      for (int i = 0; i < items; ++i) {
        fields.push_back({names[i], 'N', 12, 2});
        for (std::size_t r = 0; r < rows.size(); ++r) rows[r].push_back(std::to_string((r + 1) * (i + 3)) + ".25");
        cols.push_back({names[i], "item", "2", "1"});
      }
      FUZZ_CHECK(fuzzing::makeTable(t + "/Total.dbf", fields, rows));
      FUZZ_CHECK(fuzzing::makeTable(t + "/COL.DBF", {{"CODE", 'C', 6}, {"NAME", 'C', 20}, {"DEC", 'N', 2}, {"TIMES", 'N', 6}},
                                    cols));
    }
    fs::create_directories(d + "/guolu");
    FUZZ_CHECK(fuzzing::makeTable(d + "/guolu/VMSELE.DBF", {{"MA01", 'C', 9}, {"MA02", 'C', 40}},
                                  {{"100000001", "P1"}, {"100000002", "P2"}}));
    FUZZ_CHECK(fuzzing::makeTable(d + "/guolu/VTTAL.DBF",
                                  {{"MA01", 'C', 9}, {"MA02", 'C', 40}, {"LN", 'N', 6}, {"UNIT", 'C', 9}, {"A1", 'N', 10}},
                                  {{"100000001", "U1", "1", "", "5"}, {"100000001", "U2", "2", "", "7"},
                                   {"100000002", "U3", "1", "", "-1"}, {"100000002", "", "", "", ""}}));
    return d;
  }();
  return dir;
}

// A file opened for reading for the life of the scope.
struct OpenedForReading {
  Code4 settings;
  Data4* data = nullptr;
  explicit OpenedForReading(const std::string& path) {
    settings.errOpen = 0;
    settings.errOff = 1;
    settings.readOnly = 1;
    data = d4open(settings, path.c_str());
    FUZZ_CHECK(data != nullptr);
  }
  ~OpenedForReading() { d4close(data); }
  OpenedForReading(const OpenedForReading&) = delete;
  OpenedForReading& operator=(const OpenedForReading&) = delete;
};

bool close(double a, double b) { return std::fabs(a - b) <= 1e-6 * (1 + std::fabs(a) + std::fabs(b)); }

// The statistics of a result file's items, as the statistics window takes
// them: sizes as the rows found, maximum and minimum bounding the mean,
// coefficients between -1 and 1 (where every value is finite).
void checkStatistics(const std::string& path, int items) {
  const OpenedForReading file(path);
  Data4* data = file.data;
  const int found = quelvora::countResultRows(data);
  FUZZ_CHECK(found >= 0 && found <= d4recCount(data));
  for (const bool haveTotal : {false, true}) {
    const quelvora::DataRows rows = quelvora::CountDataRows(data, haveTotal);
    FUZZ_CHECK(rows.count >= 0 && rows.first >= 1);
    FUZZ_CHECK(rows.count == 0 || rows.first + rows.count - 1 <= d4recCount(data));
    const quelvora::ItemValues v = quelvora::readItemValues(data, rows, items);
    FUZZ_CHECK(v.rows == rows.count && v.items == items);
    FUZZ_CHECK(v.cells.size() == static_cast<std::size_t>(rows.count) * items);
    const auto stats = quelvora::computeItemStatistics(v);
    const auto correlation = quelvora::computeCorrelation(v);
    FUZZ_CHECK(stats.size() == (rows.count ? static_cast<std::size_t>(items) : 0));
    FUZZ_CHECK(correlation.size() == (rows.count ? static_cast<std::size_t>(items) * items : 0));
    bool finite = true;
    for (double c : v.cells) finite = finite && std::isfinite(c) && std::fabs(c) < 1e100;
    if (!finite) continue;
    for (const auto& s : stats) {
      FUZZ_CHECK(s.minimum <= s.maximum);
      FUZZ_CHECK(s.mean <= s.maximum || close(s.mean, s.maximum));
      FUZZ_CHECK(s.mean >= s.minimum || close(s.mean, s.minimum));
      FUZZ_CHECK(s.deviation >= 0 || close(s.deviation, 0));
    }
    for (double c : correlation) FUZZ_CHECK(std::isfinite(c) && std::fabs(c) <= 1 + 1e-6);
  }
}

// The kernel over the rows and the pages, walked page by page with every
// page's values read, as the browser shows them.
template <class Kernel>
void browse(Kernel& knl, const std::string& rowsPath, const std::string& pagesPath, const char* key, int rowsPerPage) {
  curKnl = &knl;
  if (knl.open(std::string(), rowsPath, pagesPath, key, rowsPerPage) == 1) {
    knl.makeFieldList();
    int pages = 0;
    for (int rc = knl.top(); rc == 0 && pages < 64; rc = knl.skipUnit(1), ++pages) {
      cellRange range;
      range.firstCol = 5;
      range.lastCol = d4numFields(knl.dataFile);
      range.firstRow = 1;
      range.lastRow = rowsPerPage;
      range.knl = &knl;
      range.sizeValues();
      knl.readBlock(range);
    }
  }
  curKnl = nullptr;
}

// The forms of a built answer (bits 5-7 of byte 0).
enum class Made : std::uint8_t {
  WellFormed,   // status "1", the table(s) as built
  ExtraFields,  // well-formed, with fields of the server's own after the tables
  BadKey,       // result: field 1 not a character field 9 wide; transcription: no MA01
  NoLN,         // no field LN
  BadShape,     // result: too few or a non-numeric column item field; transcription:
                // VTTAL without value fields, VMSELE of one field, or a row count off
  CutShort,     // a table cut off before its end (may be taken or refused)
  Refused,      // a status other than "1", with the server's text
  NoTable,      // status "1" without (all) the tables
};

bool mayBeTaken(Made m) { return m == Made::WellFormed || m == Made::ExtraFields || m == Made::CutShort; }
bool mayBeRefused(Made m) { return m != Made::WellFormed && m != Made::ExtraFields; }

// What a built answer holds and how it must be judged; absent for the
// other forms.
struct Built {
  Made made = Made::WellFormed;
  std::vector<std::string> files;  // the tables, in field order
  std::string refusal;             // the server's text of a refusal
};

// The rest of the input read from its front; past its end every byte is 0.
class InputBytes {
 public:
  explicit InputBytes(std::string_view bytes) : rest_(bytes) {}
  std::uint8_t byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }
  int below(int n) { return byte() % n; }
  std::uint32_t word() {
    const std::uint32_t high = byte();
    return high << 8 | byte();
  }
  std::string text(int most) {
    std::string out(static_cast<std::size_t>(below(most + 1)), ' ');
    for (char& c : out) c = static_cast<char>(byte());
    return out;
  }

 private:
  std::string_view rest_;
};

// A value of a field as the server writes it: text, a number that fits,
// a date, a logical, or nothing.
std::string valueFor(InputBytes& in, const fuzzing::TableField& f) {
  if (in.below(8) == 0) return std::string();
  switch (f.type) {
    case 'N':
    case 'F': {
      const int integerDigits = std::min(6, f.len - (f.dec ? f.dec + 1 : 0) - 1);
      if (integerDigits < 1) return "0";
      long limit = 1;
      for (int i = 0; i < integerDigits; ++i) limit *= 10;
      const long whole = static_cast<long>(in.word()) % limit;
      std::string v = (in.byte() & 1 ? "-" : "") + std::to_string(whole);
      if (f.dec) v += "." + std::to_string(in.below(10));
      return v;
    }
    case 'D':
      return "2002" + std::to_string(10 + in.below(3)) + std::to_string(10 + in.below(19));
    case 'L':
      return in.byte() & 1 ? "T" : "F";
    default:
      return in.text(f.len);
  }
}

// A DBF file of the fields with rows values from the input; records whose
// mark the input sets are marked deleted.
std::string builtTable(InputBytes& in, const std::vector<fuzzing::TableField>& fields, int rows, bool marks,
                       const std::function<void(int, std::vector<std::string>&)>& fix = {}) {
  std::vector<std::vector<std::string>> values(static_cast<std::size_t>(rows));
  std::vector<bool> marked;
  for (int r = 0; r < rows; ++r) {
    for (const auto& f : fields) values[r].push_back(valueFor(in, f));
    if (fix) fix(r, values[r]);
    marked.push_back(marks && in.below(5) == 0);
  }
  const std::string path = fuzzing::freshDirectory("quelvora_built") + "/T.DBF";
  FUZZ_CHECK(fuzzing::makeTable(path, fields, values));
  std::string bytes = fuzzing::readFile(path);
  const std::size_t headerLength = static_cast<std::uint8_t>(bytes[8]) | static_cast<std::uint8_t>(bytes[9]) << 8;
  const std::size_t recordLength = static_cast<std::uint8_t>(bytes[10]) | static_cast<std::uint8_t>(bytes[11]) << 8;
  for (std::size_t r = 0; r < marked.size(); ++r)
    if (marked[r]) bytes[headerLength + r * recordLength] = '*';
  return bytes;
}

void cutShort(InputBytes& in, std::string& bytes) { bytes.resize(in.word() % bytes.size()); }

// The answer for a built form around its tables: status and tables (in the
// form without all of them, the first sentOfNoTable), the extras after
// them, or the refusal.
std::string builtAnswer(InputBytes& in, Built& b, std::size_t sentOfNoTable) {
  exchange::TMWBuffer out;
  out.Rewrite();
  if (b.made == Made::Refused) {
    static const char* const statuses[] = {"0", "2", "-1", "ok"};
    b.refusal = in.text(40);
    out.WriteFields(true, {exchange::MWValue(std::string(statuses[in.below(4)])), exchange::MWValue(b.refusal)});
    return std::string(out.Payload());
  }
  out.WriteFields(true, {exchange::MWValue(std::string("1"))});
  const bool blobs = in.byte() & 1;
  std::size_t sent = b.files.size();
  if (b.made == Made::NoTable) sent = sentOfNoTable;
  for (std::size_t i = 0; i < sent; ++i) {
    if (blobs) out.AppendBinaryField(exchange::mwBlob, b.files[i]);
    else out.AppendFields({exchange::MWValue(b.files[i])});
  }
  if (b.made == Made::ExtraFields)
    for (int i = 0, n = 1 + in.below(2); i < n; ++i) out.AppendBinaryField(exchange::mwBlob, in.text(64));
  return std::string(out.Payload());
}

// A result table of items column items as the form asks: the page key,
// SA02, LN and ISDETAIL in an order of the input's choosing, the item
// fields, and fields of the server's own after them.
std::string builtResult(InputBytes& in, Built& b, int items) {
  static const char* const itemNames[] = {"A1", "A2", "A3", "A4"};
  static const char* const extraNames[] = {"X1", "X2"};
  static const char extraTypes[] = {'C', 'N', 'D', 'L'};
  static const char badItemTypes[] = {'C', 'D', 'L'};
  std::vector<fuzzing::TableField> fields;
  if (b.made == Made::BadKey) {
    switch (in.below(3)) {
      case 0: fields.push_back({"SA01", 'C', 1 + in.below(8)}); break;
      case 1: fields.push_back({"SA01", 'N', 9 + in.below(4)}); break;
      default: fields.push_back({"SA01", 'D', 8}); break;
    }
  } else {
    fields.push_back({"SA01", 'C', 9 + in.below(12)});
  }
  std::vector<fuzzing::TableField> middle = {
      {"SA02", 'C', 1 + in.below(40)}, {b.made == Made::NoLN ? "LM" : "LN", 'N', 4}, {"ISDETAIL", 'C', 1}};
  for (int i = in.below(6); i > 0; --i) std::next_permutation(middle.begin(), middle.end(), [](auto& x, auto& y) {
      return std::string_view(x.name) < std::string_view(y.name);
    });
  fields.insert(fields.end(), middle.begin(), middle.end());
  int itemFields = items, badItem = -1, extras = in.below(3);
  if (b.made == Made::BadShape) {
    if (in.byte() & 1) {
      itemFields = items - 1;
      extras = 0;
    } else {
      badItem = in.below(items);
    }
  }
  for (int i = 0; i < itemFields; ++i) {
    if (i == badItem) {
      const char type = badItemTypes[in.below(3)];
      fields.push_back({itemNames[i], type, type == 'C' ? 1 + in.below(12) : type == 'D' ? 8 : 1});
    } else {
      const int len = 3 + in.below(16);
      fields.push_back({itemNames[i], in.below(4) ? 'N' : 'F', len, in.below(std::min(4, len - 2))});
    }
  }
  for (int i = 0; i < extras; ++i) {
    const char type = extraTypes[in.below(4)];
    fields.push_back({extraNames[i], type, type == 'D' ? 8 : type == 'L' ? 1 : 1 + in.below(12)});
  }
  std::string bytes = builtTable(in, fields, in.below(25), true);
  if (b.made == Made::CutShort) cutShort(in, bytes);
  return bytes;
}

// A transcription pair for pages of rowsPerUnit rows: VTTAL (MA01, MA02,
// LN, UNIT, one to four values) and VMSELE (MA01, MA02), each page's rows
// under its key.
void builtTranscription(InputBytes& in, Built& b, int items, int rowsPerUnit) {
  const int units = in.below(6);
  int records = units * rowsPerUnit;
  std::vector<fuzzing::TableField> rowFields = {{"MA01", 'C', 9}, {"MA02", 'C', 40}, {"LN", 'N', 6}, {"UNIT", 'C', 9}};
  std::vector<fuzzing::TableField> pageFields = {{"MA01", 'C', 9}, {"MA02", 'C', 40}};
  static const char* const valueNames[] = {"V1", "V2", "V3", "V4"};
  bool values = true;
  if (b.made == Made::BadKey) (in.byte() & 1 ? rowFields : pageFields)[0].name = "MB01";
  if (b.made == Made::NoLN) rowFields[2].name = "LM";
  if (b.made == Made::BadShape) {
    switch (in.below(3)) {
      case 0: values = false; break;
      case 1: pageFields.pop_back(); break;
      default: records += records > 0 && (in.byte() & 1) ? -1 : 1; break;
    }
  }
  if (values)
    for (int i = 0; i < items; ++i) rowFields.push_back({valueNames[i], 'N', 4 + in.below(12), in.below(3)});
  const auto key = [](int page) { return quelvora::pageKey(page); };
  b.files.push_back(builtTable(in, rowFields, records, false, [&](int r, std::vector<std::string>& row) {
    row[0] = key(r / rowsPerUnit + 1);
  }));
  b.files.push_back(builtTable(in, pageFields, units, false, [&](int r, std::vector<std::string>& row) {
    row[0] = key(r + 1);
  }));
  if (b.made == Made::CutShort) cutShort(in, b.files[in.below(2)]);
}

// The built answer for the rest of the input. In the form without (all)
// the tables, the first byte of the rest says how many of them are sent,
// fewer than the request's (none or the first of a transcription's two),
// so that a seed can hold each count.
Built buildAnswer(std::uint8_t control, std::string_view rest, bool guolu, int items, int rowsPerPage,
                  std::string& answer) {
  InputBytes in(rest);
  Built b;
  b.made = static_cast<Made>(control >> 5);
  const std::size_t sentOfNoTable = b.made == Made::NoTable ? static_cast<std::size_t>(in.below(guolu ? 2 : 1)) : 0;
  if (guolu) builtTranscription(in, b, items, rowsPerPage);
  else b.files.push_back(builtResult(in, b, items));
  answer = builtAnswer(in, b, sentOfNoTable);
  return b;
}

std::string answerOf(bool raw, std::string_view rest, bool pair) {
  if (raw) return std::string(rest);
  exchange::TMWBuffer b;
  b.Rewrite();
  b.WriteFields(true, std::vector<exchange::MWValue>{exchange::MWValue(std::string("1"))});
  const std::size_t first =
      pair ? fuzzing::tableLength(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size()) : rest.size();
  b.AppendBinaryField(exchange::mwBlob, rest.substr(0, first));
  if (pair) b.AppendBinaryField(exchange::mwBlob, rest.substr(first));
  return std::string(b.Payload());
}

// The judge's verdict as the built form requires it.
void expectVerdict(const Built& b, const req::Verdict& v, const std::vector<std::string>& got) {
  if (b.made == Made::Refused) {
    FUZZ_CHECK(v.kind == req::Verdict::Refused && v.serverText == b.refusal);
  } else if (b.made == Made::NoTable) {
    FUZZ_CHECK(!v.ok());
  } else {
    FUZZ_CHECK(v.ok());
    FUZZ_CHECK(got == b.files);
  }
}

// Every record's bytes (deletion mark included) and the page key's width.
std::vector<std::string> recordsOf(const std::string& path, int& keyWidth) {
  const OpenedForReading file(path);
  keyWidth = d4fieldJ(file.data, 1)->len();
  std::vector<std::string> out;
  for (int rc = d4top(file.data); rc == 0; rc = d4skip(file.data, 1))
    out.emplace_back(d4record(file.data), d4recWidth(file.data));
  return out;
}

void result(const std::string& answerBytes, int items, int rowsPerPage, const Built* built) {
  exchange::TMWBuffer answer;
  try {
    answer.LoadData(answerBytes);
  } catch (const exchange::MWBufferException&) {
    FUZZ_CHECK(!built);
    return;
  }
  std::string total;
  const req::Verdict verdict = req::judgeRemoteGetFxData(answer, total);
  if (built) expectVerdict(*built, verdict, {total});
  if (!verdict.ok()) return;

  const std::string dir = fuzzing::freshDirectory("quelvora_answer") + "/T1";
  fuzzing::copyTree(masterDir() + "/result" + std::to_string(items), dir);
  const auto before = fuzzing::snapshot(dir);
  const QString why = quelvora::storeResultTable(dir, total, items);
  if (!why.isEmpty()) {
    FUZZ_CHECK(!built || mayBeRefused(built->made));
    FUZZ_CHECK(fuzzing::snapshot(dir) == before);
    return;
  }
  FUZZ_CHECK(!built || mayBeTaken(built->made));
  const std::string totalPath = dir + "/Total.dbf";
  const std::string selePath = dir + "/SELE.DBF";
  FUZZ_CHECK(fuzzing::readFile(totalPath) == total);
  FUZZ_CHECK(fuzzing::snapshot(dir).size() == before.size());

  // A built result is paged with every row as it came: each record's bytes
  // after the page key unchanged, then blank rows to a whole page.
  const bool whole = built && built->made != Made::CutShort;
  int keyWidth = 0;
  const std::vector<std::string> rows = whole ? recordsOf(totalPath, keyWidth) : std::vector<std::string>{};

  const auto stored = fuzzing::snapshot(dir);
  QString pagingWhy;
  if (!quelvora::buildResultPages(totalPath, selePath, rowsPerPage, pagingWhy)) {
    FUZZ_CHECK(!whole);
    FUZZ_CHECK(!pagingWhy.isEmpty());
    FUZZ_CHECK(fuzzing::snapshot(dir) == stored);
    return;
  }
  {
    Code4 settings;
    settings.errOpen = 0;
    settings.errOff = 1;
    Data4* paged = d4open(settings, totalPath.c_str());
    Data4* pages = d4open(settings, selePath.c_str());
    FUZZ_CHECK(paged && pages);
    const long records = d4recCount(paged);
    FUZZ_CHECK(records % rowsPerPage == 0);
    FUZZ_CHECK(d4recCount(pages) == records / rowsPerPage);
    long rec = 0;
    for (int rc = d4top(paged); rc == 0; rc = d4skip(paged, 1), ++rec)
      FUZZ_CHECK(text::trim(d4fieldJ(paged, 1)->str()) == quelvora::pageKey(rec / rowsPerPage + 1));
    FUZZ_CHECK(rec == records);
    d4close(paged);
    d4close(pages);
  }
  if (whole) {
    int pagedKeyWidth = 0;
    const std::vector<std::string> paged = recordsOf(totalPath, pagedKeyWidth);
    const std::size_t from = 1 + static_cast<std::size_t>(keyWidth);
    FUZZ_CHECK(pagedKeyWidth == keyWidth);
    FUZZ_CHECK(paged.size() == (rows.size() + rowsPerPage - 1) / rowsPerPage * rowsPerPage);
    for (std::size_t r = 0; r < paged.size(); ++r) {
      FUZZ_CHECK(rows.empty() || paged[r].size() == rows.front().size());
      const std::string after = paged[r].substr(from);
      FUZZ_CHECK(r < rows.size() ? after == rows[r].substr(from) : after == std::string(after.size(), ' '));
    }
  }
  quelvora::ResultKnl knl;
  browse(knl, totalPath, selePath, "SA01", rowsPerPage);
  checkStatistics(totalPath, items);
}

void transcription(const std::string& answerBytes, int rowsPerPage, const Built* built) {
  exchange::TMWBuffer answer;
  try {
    answer.LoadData(answerBytes);
  } catch (const exchange::MWBufferException&) {
    FUZZ_CHECK(!built);
    return;
  }
  std::string vttal, vmsele;
  const req::Verdict verdict = req::judgeGetGuoluData(answer, vttal, vmsele);
  if (built) expectVerdict(*built, verdict, {vttal, vmsele});
  if (!verdict.ok()) return;

  const std::string dir = fuzzing::freshDirectory("quelvora_answer") + "/work";
  fuzzing::copyTree(masterDir() + "/guolu", dir);
  const auto before = fuzzing::snapshot(dir);
  const QString why = quelvora::storeGuoluTables(dir, vttal, vmsele, rowsPerPage);
  if (!why.isEmpty()) {
    FUZZ_CHECK(!built || mayBeRefused(built->made));
    FUZZ_CHECK(fuzzing::snapshot(dir) == before);
    return;
  }
  FUZZ_CHECK(!built || mayBeTaken(built->made));
  const auto after = fuzzing::snapshot(dir);
  FUZZ_CHECK(after.size() == 2 && after.at("VTTAL.DBF") == vttal && after.at("VMSELE.DBF") == vmsele);
  INPUTKnl knl;
  knl.firstDataField = 5;
  browse(knl, dir + "/VTTAL.DBF", dir + "/VMSELE.DBF", "MA01", rowsPerPage);
  const int items = d4numFields(OpenedForReading(dir + "/VTTAL.DBF").data) - 4;
  checkStatistics(dir + "/VTTAL.DBF", items);
}

// The most rows per page the browser pages: PAGEROW holds five digits.
constexpr int kMostStoredPageRows = 99999;

}  // namespace

int fuzzQuelvoraAnswer(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  fuzzing::QuietScope quiet;
  fuzzing::NoFlushScope noFlush;
  const std::uint8_t control = data[0];
  const bool guolu = control & 1;
  const bool raw = control & 2;
  const bool build = !raw && (control & 0x10);
  const int items = 1 + ((control >> 2) & 3);
  // Rows per page: a transcription's as the set-up dialog sends them; a
  // result's from 1 up to what PAGEROW holds. Most inputs take a small
  // number (1 to 240): a page of many thousand rows costs a second.
  std::size_t header = 2;
  int rowsPerPage = guolu ? 1 + data[1] % quelvora::kMaxPageRows : 1 + data[1];
  if (!guolu && data[1] >= 0xF0 && size >= 4) {
    // Bit 0 and bytes 2-3 a number, bits 1-3 its digits (1 to 5).
    const std::uint32_t wide = (data[1] & 1u) << 16 | std::uint32_t{data[2]} << 8 | data[3];
    int most = 9;
    for (int digits = 1 + ((data[1] >> 1) & 7) % 5; digits > 1; --digits) most = most * 10 + 9;
    rowsPerPage = 1 + static_cast<int>(wide % static_cast<std::uint32_t>(std::min(most, kMostStoredPageRows)));
    header = 4;
  }
  const std::string_view rest = fuzzing::bytesOf(data + header, size - header);
  std::string answer;
  Built built;
  if (build) built = buildAnswer(control, rest, guolu, items, rowsPerPage, answer);
  else answer = answerOf(raw, rest, guolu);
  const Built* known = build ? &built : nullptr;
  if (guolu) transcription(answer, rowsPerPage, known);
  else result(answer, items, rowsPerPage, known);
  return 0;
}
